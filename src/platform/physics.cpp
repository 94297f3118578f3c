#include "platform/physics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "platform/engine.hpp"

namespace fb {

// ---------------------------------------------------------------------------------------------
// World-space shapes

namespace {

struct OrientedBox {
  Vec3 center;
  Vec3 axis[3];  // unit axes
  Vec3 half;     // half extents along the axes
};

struct Sphere {
  Vec3 center;
  float radius;
};

using Shape = std::variant<OrientedBox, Sphere>;

struct Bounds {
  Vec3 min, max;
};

constexpr float kParallel = 1e-6f;

OrientedBox worldBox(const BoxCollider& box) {
  Mat4 m = box.transform().localToWorld();
  OrientedBox out;
  out.center = Vec3(m * Vec4(box.center, 1));
  for (int i = 0; i < 3; ++i) {
    Vec3 column(m[i]);
    float length = glm::length(column);
    out.axis[i] = length > kParallel ? column / length : Vec3(i == 0, i == 1, i == 2);
    out.half[i] = std::abs(box.size[i]) * 0.5f * length;
  }
  return out;
}

Sphere worldSphere(const SphereCollider& sphere) {
  Vec3 scale = glm::abs(sphere.transform().lossyScale());
  float largest = std::max({scale.x, scale.y, scale.z});
  return {sphere.transform().transformPoint(sphere.center), std::abs(sphere.radius) * largest};
}

Shape worldShape(const Collider& collider) {
  if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) return worldBox(*box);
  return worldSphere(static_cast<const SphereCollider&>(collider));
}

Bounds boundsOf(const OrientedBox& box) {
  Vec3 extent(0);
  for (int i = 0; i < 3; ++i) extent += glm::abs(box.axis[i]) * box.half[i];
  return {box.center - extent, box.center + extent};
}

Bounds boundsOf(const Sphere& sphere) {
  return {sphere.center - Vec3(sphere.radius), sphere.center + Vec3(sphere.radius)};
}

Bounds boundsOf(const Shape& shape) {
  return std::visit([](const auto& s) { return boundsOf(s); }, shape);
}

bool boundsOverlap(const Bounds& a, const Bounds& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// Separating axes: the 3 face normals of each box and the 9 edge cross products. Touching
// counts as overlapping.
bool intersects(const OrientedBox& a, const OrientedBox& b) {
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axis[i], b.axis[j]);
      absR[i][j] = std::abs(r[i][j]) + kParallel;  // keeps near-parallel edge axes from vanishing
    }
  Vec3 d = b.center - a.center;
  float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
  for (int i = 0; i < 3; ++i) {
    float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
    if (std::abs(t[i]) > a.half[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
    if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + b.half[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
      float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

Vec3 closestPoint(const OrientedBox& box, Vec3 point) {
  Vec3 d = point - box.center;
  Vec3 out = box.center;
  for (int i = 0; i < 3; ++i) out += box.axis[i] * std::clamp(glm::dot(d, box.axis[i]), -box.half[i], box.half[i]);
  return out;
}

bool intersects(const OrientedBox& box, const Sphere& sphere) {
  Vec3 gap = closestPoint(box, sphere.center) - sphere.center;
  return glm::dot(gap, gap) <= sphere.radius * sphere.radius;
}

bool intersects(const Sphere& sphere, const OrientedBox& box) { return intersects(box, sphere); }

bool intersects(const Sphere& a, const Sphere& b) {
  Vec3 gap = a.center - b.center;
  float reach = a.radius + b.radius;
  return glm::dot(gap, gap) <= reach * reach;
}

bool intersects(const Shape& a, const Shape& b) {
  return std::visit([](const auto& x, const auto& y) { return intersects(x, y); }, a, b);
}

// A ray that starts inside a shape does not hit it, so a large volume around the camera does not
// swallow every pick. `direction` is a unit vector.
std::optional<float> rayHit(const OrientedBox& box, Vec3 origin, Vec3 direction) {
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  Vec3 toCenter = box.center - origin;
  for (int i = 0; i < 3; ++i) {
    float e = glm::dot(box.axis[i], toCenter);
    float f = glm::dot(box.axis[i], direction);
    if (std::abs(f) < kParallel) {
      if (std::abs(e) > box.half[i]) return std::nullopt;
      continue;
    }
    float t1 = (e - box.half[i]) / f, t2 = (e + box.half[i]) / f;
    enter = std::max(enter, std::min(t1, t2));
    exit = std::min(exit, std::max(t1, t2));
    if (enter > exit) return std::nullopt;
  }
  if (enter < 0) return std::nullopt;
  return enter;
}

std::optional<float> rayHit(const Sphere& sphere, Vec3 origin, Vec3 direction) {
  Vec3 fromCenter = origin - sphere.center;
  float b = glm::dot(fromCenter, direction);
  float c = glm::dot(fromCenter, fromCenter) - sphere.radius * sphere.radius;
  float discriminant = b * b - c;
  if (c < 0 || discriminant < 0) return std::nullopt;
  float t = -b - std::sqrt(discriminant);
  if (t < 0) return std::nullopt;
  return t;
}

std::optional<float> rayHit(const Collider& collider, Vec3 origin, Vec3 direction) {
  float length = glm::length(direction);
  if (length < kParallel) return std::nullopt;
  Shape shape = worldShape(collider);
  return std::visit([&](const auto& s) { return rayHit(s, origin, direction / length); }, shape);
}

bool beingDestroyed(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (o->isDestroyQueued()) return true;
  return false;
}

// Handlers may deactivate or destroy objects, so the component list is snapshotted and every
// call checks that both the component and the other object still exist.
void notify(GameObject& recipient, GameObject& other, bool began) {
  std::vector<Ref<Component>> components;
  for (auto& c : recipient.components()) components.emplace_back(c.get());
  Ref<GameObject> otherRef(&other);
  for (auto& component : components) {
    if (!component || !otherRef) continue;
    if (began) component->onTriggerBegin(other);
    else component->onTriggerEnd(other);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Components

void Collider::onEnable() { engine().physics().registerCollider(*this); }
void Collider::onDisable() { engine().physics().unregisterCollider(*this); }

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  t.FB_FIELD(isTrigger).FB_FIELD(center).FB_FIELD(size);
}

std::optional<float> BoxCollider::raycast(Vec3 origin, Vec3 direction) const {
  return rayHit(*this, origin, direction);
}

bool BoxCollider::overlaps(const Collider& other) const { return intersects(worldShape(*this), worldShape(other)); }

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  t.FB_FIELD(isTrigger)
      .FB_FIELD(center)
      .FB_FIELD(radius);
}

std::optional<float> SphereCollider::raycast(Vec3 origin, Vec3 direction) const {
  return rayHit(*this, origin, direction);
}

bool SphereCollider::overlaps(const Collider& other) const {
  return intersects(worldShape(*this), worldShape(other));
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
  t.FB_FIELD(isKinematic).FB_FIELD(freezeRotation);
}

FB_REGISTER_COMPONENT(BoxCollider)
FB_REGISTER_COMPONENT(SphereCollider)
FB_REGISTER_COMPONENT(Rigidbody)

// ---------------------------------------------------------------------------------------------
// Physics

void Physics::registerCollider(Collider& collider) {
  if (collider.physicsOrder_ != 0) return;
  collider.physicsOrder_ = nextOrder_++;
  colliders_.push_back({&collider, &collider.gameObject(), collider.physicsOrder_});
}

std::size_t Physics::indexOf(std::uint64_t order) const {
  auto found = std::lower_bound(colliders_.begin(), colliders_.end(), order,
                                [](const Registered& entry, std::uint64_t o) { return entry.order < o; });
  return found != colliders_.end() && found->order == order ? static_cast<std::size_t>(found - colliders_.begin())
                                                            : colliders_.size();
}

std::size_t Physics::colliderCount() const {
  return static_cast<std::size_t>(
      std::count_if(colliders_.begin(), colliders_.end(), [](const Registered& entry) { return entry.collider; }));
}

// Ends the collider's contacts now, while both objects still exist, so the other side can still
// look at the object that left. A side that is being destroyed is not told.
void Physics::unregisterCollider(Collider& collider) {
  const std::uint64_t order = std::exchange(collider.physicsOrder_, 0);
  if (order == 0) return;
  if (std::size_t i = indexOf(order); i < colliders_.size()) colliders_[i].collider = nullptr;
  std::vector<Contact> ended;
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    if (it->first.first == order || it->first.second == order) {
      ended.push_back(it->second);
      it = contacts_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Contact& contact : ended) reportEnd(contact);
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  std::optional<RaycastHit> nearest;
  float length = glm::length(direction);
  if (length < kParallel) return nearest;
  Vec3 unit = direction / length;
  for (const Registered& entry : colliders_) {
    Collider* collider = entry.collider.get();
    if (!collider || !collider->isActiveAndEnabled()) continue;
    std::optional<float> distance = collider->raycast(origin, unit);
    if (!distance || *distance > maxDistance || (nearest && *distance >= nearest->distance)) continue;
    nearest = RaycastHit{collider, *distance, origin + unit * *distance};
  }
  return nearest;
}

std::vector<Collider*> Physics::activeColliders() const {
  std::vector<Collider*> out;
  for (const Registered& entry : colliders_)
    if (Collider* collider = entry.collider.get(); collider && collider->isActiveAndEnabled()) out.push_back(collider);
  return out;
}

void Physics::updateContacts() {
  pruneDestroyed();
  std::map<PairKey, Contact> overlapping = findOverlaps();
  std::vector<Contact> ended, began;
  for (auto& [key, contact] : contacts_)
    if (!overlapping.count(key)) ended.push_back(contact);
  for (auto& [key, contact] : overlapping)
    if (!contacts_.count(key)) began.push_back(contact);
  // A handler may disable a collider (ending its contacts at once) or start one, so each report
  // first checks that its contact is still in the state it reports.
  for (const Contact& contact : ended)
    if (contacts_.erase(contact.key)) reportEnd(contact);
  for (const Contact& contact : began)
    if (stillEligible(contact) && contacts_.emplace(contact.key, contact).second) reportBegin(contact.key);
}

// Sort and sweep on x over world bounds, then the exact shape test.
std::map<Physics::PairKey, Physics::Contact> Physics::findOverlaps() const {
  struct Candidate {
    const Registered* entry;
    Shape shape;
    Bounds bounds;
  };
  std::vector<Candidate> candidates;
  for (const Registered& entry : colliders_) {
    Collider* collider = entry.collider.get();
    if (!collider || !collider->isActiveAndEnabled()) continue;
    Shape shape = worldShape(*collider);
    candidates.push_back({&entry, shape, boundsOf(shape)});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.bounds.min.x < b.bounds.min.x; });
  std::map<PairKey, Contact> out;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    for (std::size_t j = i + 1; j < candidates.size() && candidates[j].bounds.min.x <= candidates[i].bounds.max.x; ++j)
      if (mayTouch(*candidates[i].entry, *candidates[j].entry) && boundsOverlap(candidates[i].bounds, candidates[j].bounds) &&
          intersects(candidates[i].shape, candidates[j].shape)) {
        Contact contact = makeContact(*candidates[i].entry, *candidates[j].entry);
        out.emplace(contact.key, contact);
      }
  return out;
}

// Two colliders of one object never report to themselves; at least one must be a trigger.
bool Physics::mayTouch(const Registered& a, const Registered& b) {
  if (a.object == b.object) return false;
  return a.collider->isTrigger || b.collider->isTrigger;
}

Physics::Contact Physics::makeContact(const Registered& a, const Registered& b) {
  const Registered& first = a.order < b.order ? a : b;
  const Registered& second = a.order < b.order ? b : a;
  return Contact{{first.order, second.order}, first.object, second.object};
}

bool Physics::stillEligible(const Contact& contact) const {
  auto registered = [&](std::uint64_t order) {
    const std::size_t i = indexOf(order);
    return i < colliders_.size() && colliders_[i].collider && colliders_[i].collider->isActiveAndEnabled();
  };
  return registered(contact.key.first) && registered(contact.key.second);
}

// Colliders destroyed without their disable hook leave empty refs; the other side of their
// contacts cannot be told which object left, so those contacts are dropped quietly.
void Physics::pruneDestroyed() {
  std::erase_if(colliders_, [](const Registered& entry) { return !entry.collider || !entry.object; });
  std::erase_if(contacts_, [](const auto& item) { return !item.second.objectA || !item.second.objectB; });
}

// A handler of the first side may end the contact (by disabling a collider); the second side
// then hears of neither the begin nor the end.
void Physics::reportBegin(PairKey key) {
  for (bool first : {true, false}) {
    auto found = contacts_.find(key);
    if (found == contacts_.end()) return;
    Contact& contact = found->second;
    if (!contact.objectA || !contact.objectB) return;
    (first ? contact.toldA : contact.toldB) = true;
    GameObject& recipient = first ? *contact.objectA : *contact.objectB;
    GameObject& other = first ? *contact.objectB : *contact.objectA;
    notify(recipient, other, true);
  }
}

void Physics::reportEnd(const Contact& contact) {
  GameObject* a = contact.objectA.get();
  GameObject* b = contact.objectB.get();
  if (!a || !b) return;
  if (contact.toldA && !beingDestroyed(*a)) notify(*a, *b, false);
  if (contact.toldB && contact.objectA && contact.objectB && !beingDestroyed(*b)) notify(*b, *a, false);
}

}  // namespace fb
