#include "platform/physics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "platform/engine.hpp"

namespace fb {

// ---------------------------------------------------------------------------------------------
// World-space shapes

namespace {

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

WorldSphere worldSphere(const SphereCollider& sphere) {
  Vec3 scale = glm::abs(sphere.transform().lossyScale());
  float largest = std::max({scale.x, scale.y, scale.z});
  return {sphere.transform().transformPoint(sphere.center), std::abs(sphere.radius) * largest};
}

WorldShape worldShape(const Collider& collider) {
  if (auto* box = componentAs<BoxCollider>(&collider)) return worldBox(*box);
  return worldSphere(static_cast<const SphereCollider&>(collider));
}

Bounds boundsOf(const OrientedBox& box) {
  Vec3 extent(0);
  for (int i = 0; i < 3; ++i) extent += glm::abs(box.axis[i]) * box.half[i];
  return {box.center - extent, box.center + extent};
}

Bounds boundsOf(const WorldSphere& sphere) {
  return {sphere.center - Vec3(sphere.radius), sphere.center + Vec3(sphere.radius)};
}

Bounds boundsOf(const WorldShape& shape) {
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

bool intersects(const OrientedBox& box, const WorldSphere& sphere) {
  Vec3 gap = closestPoint(box, sphere.center) - sphere.center;
  return glm::dot(gap, gap) <= sphere.radius * sphere.radius;
}

bool intersects(const WorldSphere& sphere, const OrientedBox& box) { return intersects(box, sphere); }

bool intersects(const WorldSphere& a, const WorldSphere& b) {
  Vec3 gap = a.center - b.center;
  float reach = a.radius + b.radius;
  return glm::dot(gap, gap) <= reach * reach;
}

bool intersects(const WorldShape& a, const WorldShape& b) {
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

std::optional<float> rayHit(const WorldSphere& sphere, Vec3 origin, Vec3 direction) {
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
  WorldShape shape = worldShape(collider);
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
  const auto slot = static_cast<std::uint32_t>(collider.physicsSlot_);
  if (collider.physicsSlot_ >= 0 && slot < entries_.size() && entries_[slot].collider == &collider) return;
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& entry = entries_[index];
  entry.collider = &collider;
  entry.owner = &collider.gameObject();
  entry.order = nextOrder_++;
  entry.earlier = last_;
  entry.later = kNoSlot;
  entry.eligible = false;  // refreshed at the next trigger phase
  entry.moved = true;
  (last_ == kNoSlot ? first_ : entries_[last_].later) = index;
  last_ = index;
  collider.physicsSlot_ = static_cast<std::int32_t>(index);
  ++registeredCount_;
}

// Ends the collider's contacts now, while both objects still exist, so the other side can still
// look at the object that left. A side that is being destroyed is not told.
void Physics::unregisterCollider(Collider& collider) {
  const auto slot = static_cast<std::uint32_t>(collider.physicsSlot_);
  if (collider.physicsSlot_ < 0 || slot >= entries_.size() || entries_[slot].collider != &collider) return;
  collider.physicsSlot_ = -1;
  std::vector<Contact> ended;
  for (std::uint32_t partner : entries_[slot].partners) {
    auto found = pairs_.find(std::minmax(entries_[slot].order, entries_[partner].order));
    if (found->second.inContact) ended.push_back(found->second.contact);
  }
  releaseSlot(slot);
  std::sort(ended.begin(), ended.end(), [](const Contact& a, const Contact& b) { return a.key < b.key; });
  for (const Contact& contact : ended) reportEnd(contact);
}

// Forgets the slot's pairs without a word and puts the slot up for reuse.
void Physics::releaseSlot(std::uint32_t slot) {
  Entry& entry = entries_[slot];
  for (std::uint32_t partner : entry.partners) {
    pairs_.erase(std::minmax(entry.order, entries_[partner].order));
    std::erase(entries_[partner].partners, slot);
  }
  entry.partners.clear();
  (entry.earlier == kNoSlot ? first_ : entries_[entry.earlier].later) = entry.later;
  (entry.later == kNoSlot ? last_ : entries_[entry.later].earlier) = entry.earlier;
  entry.collider.reset();
  entry.owner = nullptr;
  entry.order = 0;
  freeSlots_.push_back(slot);
  --registeredCount_;
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  std::optional<RaycastHit> nearest;
  float length = glm::length(direction);
  if (length < kParallel) return nearest;
  Vec3 unit = direction / length;
  for (std::uint32_t slot = first_; slot != kNoSlot; slot = entries_[slot].later) {
    Collider* collider = entries_[slot].collider.get();
    if (!collider || !collider->isActiveAndEnabled()) continue;
    std::optional<float> distance = collider->raycast(origin, unit);
    if (!distance || *distance > maxDistance || (nearest && *distance >= nearest->distance)) continue;
    nearest = RaycastHit{collider, *distance, origin + unit * *distance};
  }
  return nearest;
}

// --- Cached shapes ----------------------------------------------------------------------------

const OrientedBox* Physics::worldBox(const BoxCollider& box) {
  const auto slot = static_cast<std::uint32_t>(box.physicsSlot_);
  if (box.physicsSlot_ < 0 || slot >= entries_.size() || entries_[slot].collider != &box) return nullptr;
  refreshShape(entries_[slot]);
  return std::get_if<OrientedBox>(&entries_[slot].shape);
}

bool Physics::chainMatches(const std::vector<Link>& chain, const GameObject& object) {
  std::size_t i = 0;
  for (const GameObject* o = &object; o; o = o->parent(), ++i) {
    if (i == chain.size()) return false;
    const Link& link = chain[i];
    const Transform& t = o->transform();
    if (link.object != o || link.position != t.localPosition || link.rotation != t.localRotation ||
        link.scale != t.localScale)
      return false;
  }
  return i == chain.size();
}

void Physics::recordChain(std::vector<Link>& chain, const GameObject& object) {
  chain.clear();
  for (const GameObject* o = &object; o; o = o->parent()) {
    const Transform& t = o->transform();
    chain.push_back({o, t.localPosition, t.localRotation, t.localScale});
  }
}

// Brings the entry's shape up to date; true (and marked as moved) when anything it depends on
// changed since it was last computed.
bool Physics::refreshShape(Entry& entry) {
  const Collider& collider = *entry.collider;
  const bool eligible = collider.isActiveAndEnabled();
  if (eligible == entry.eligible && collider.isTrigger == entry.trigger && collider.center == entry.center &&
      collider.shapeSize() == entry.size && chainMatches(entry.chain, *entry.owner))
    return false;
  entry.eligible = eligible;
  entry.trigger = collider.isTrigger;
  entry.center = collider.center;
  entry.size = collider.shapeSize();
  recordChain(entry.chain, *entry.owner);
  entry.shape = worldShape(collider);
  entry.bounds = boundsOf(entry.shape);
  entry.moved = true;
  return true;
}

// --- The trigger phase ------------------------------------------------------------------------

void Physics::updateContacts() {
  dropDestroyed();
  refreshAll();
  for (std::uint32_t slot : moved_) retestPartners(slot);
  findNewPairs();
  for (std::uint32_t slot : moved_) entries_[slot].moved = false;
  reportChanges();
}

// Colliders destroyed without their disable hook leave empty refs; the other side of their
// contacts cannot be told which object left, so those contacts are dropped quietly.
void Physics::dropDestroyed() {
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot)
    if (entries_[slot].order != 0 && !entries_[slot].collider) releaseSlot(slot);
}

void Physics::refreshAll() {
  moved_.clear();
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    Entry& entry = entries_[slot];
    if (entry.order == 0) continue;
    refreshShape(entry);
    if (entry.moved) moved_.push_back(slot);
  }
}

// The pairs a moved collider already has: do they still overlap? A pair of two moved colliders
// is tested from its lower slot only.
void Physics::retestPartners(std::uint32_t slot) {
  const Entry& entry = entries_[slot];
  for (std::uint32_t partner : entry.partners) {
    const Entry& other = entries_[partner];
    if (other.moved && partner < slot) continue;
    Pair& pair = pairs_.find(std::minmax(entry.order, other.order))->second;
    const bool now = touching(entries_[pair.slotA], entries_[pair.slotB]);
    if (now == pair.overlapping) continue;
    pair.overlapping = now;
    queue(pair);
  }
}

// Pairs with a moved collider that were apart: a few moved colliders are tested against every
// other one, many are swept together.
void Physics::findNewPairs() {
  if (moved_.empty()) return;
  if (moved_.size() * 8 < registeredCount_) {
    for (std::uint32_t slot : moved_) findNewPairsOf(slot);
  } else {
    sweepForNewPairs();
  }
}

void Physics::findNewPairsOf(std::uint32_t slot) {
  if (!entries_[slot].eligible) return;
  for (std::uint32_t other = 0; other < entries_.size(); ++other) {
    const Entry& entry = entries_[other];
    if (other == slot || entry.order == 0 || !entry.eligible || (entry.moved && other < slot)) continue;
    addPairIfTouching(slot, other);
  }
}

// Sort and sweep on x over the bounds of every eligible collider.
void Physics::sweepForNewPairs() {
  sweep_.clear();
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot)
    if (entries_[slot].order != 0 && entries_[slot].eligible) sweep_.push_back(slot);
  std::sort(sweep_.begin(), sweep_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return entries_[a].bounds.min.x < entries_[b].bounds.min.x;
  });
  for (std::size_t i = 0; i < sweep_.size(); ++i) {
    const Entry& a = entries_[sweep_[i]];
    for (std::size_t j = i + 1; j < sweep_.size() && entries_[sweep_[j]].bounds.min.x <= a.bounds.max.x; ++j)
      if (a.moved || entries_[sweep_[j]].moved) addPairIfTouching(sweep_[i], sweep_[j]);
  }
}

void Physics::addPairIfTouching(std::uint32_t slotA, std::uint32_t slotB) {
  Entry& a = entries_[slotA];
  Entry& b = entries_[slotB];
  if (!boundsOverlap(a.bounds, b.bounds)) return;
  PairKey key = std::minmax(a.order, b.order);
  if (pairs_.count(key)) return;  // a pair it already had: retested above
  const bool aFirst = a.order < b.order;
  const Entry& first = aFirst ? a : b;
  const Entry& second = aFirst ? b : a;
  if (!touching(first, second)) return;
  Pair pair{aFirst ? slotA : slotB, aFirst ? slotB : slotA};
  pair.overlapping = true;
  pair.contact = Contact{key, first.owner, second.owner};
  queue(pairs_.emplace(key, pair).first->second);
  a.partners.push_back(slotB);
  b.partners.push_back(slotA);
}

// Two colliders of one object never report to themselves; at least one must be a trigger. The
// lower-order shape goes first, so a pair's answer does not depend on how it was found.
bool Physics::touching(const Entry& a, const Entry& b) {
  if (!a.eligible || !b.eligible || a.owner == b.owner || !(a.trigger || b.trigger)) return false;
  return boundsOverlap(a.bounds, b.bounds) && intersects(a.shape, b.shape);
}

void Physics::queue(Pair& pair) {
  if (pair.queued) return;
  pair.queued = true;
  queued_.push_back(pair.contact.key);
}

// A pair neither overlapping nor in contact is forgotten.
void Physics::forgetPair(Pair& pair) {
  if (pair.overlapping || pair.inContact || pair.queued) return;
  const PairKey key = pair.contact.key;
  const std::uint32_t a = pair.slotA, b = pair.slotB;
  pairs_.erase(key);
  std::erase(entries_[a].partners, b);
  std::erase(entries_[b].partners, a);
}

// Ends first, then begins, each in key order. A handler may disable a collider (ending its
// contacts at once) or start one, so each report first checks that its pair is still in the
// state it reports.
void Physics::reportChanges() {
  if (queued_.empty()) return;
  std::sort(queued_.begin(), queued_.end());
  ending_.clear();
  beginning_.clear();
  for (const PairKey& key : queued_) {
    auto found = pairs_.find(key);
    if (found == pairs_.end()) continue;
    Pair& pair = found->second;
    pair.queued = false;
    if (pair.inContact && !pair.overlapping) ending_.push_back(key);
    else if (pair.overlapping && !pair.inContact) beginning_.push_back(key);
    else forgetPair(pair);
  }
  queued_.clear();
  for (const PairKey& key : ending_) endContact(key);
  for (const PairKey& key : beginning_) beginContact(key);
}

void Physics::endContact(PairKey key) {
  auto found = pairs_.find(key);
  if (found == pairs_.end() || !found->second.inContact) return;
  Contact contact = found->second.contact;
  found->second.inContact = false;
  forgetPair(found->second);
  reportEnd(contact);
}

// A begin that cannot go out (a side is no longer active and enabled) waits for the next phase.
void Physics::beginContact(PairKey key) {
  auto found = pairs_.find(key);
  if (found == pairs_.end() || found->second.inContact || !found->second.overlapping) return;
  Pair& pair = found->second;
  if (!stillEligible(pair)) {
    queue(pair);
    return;
  }
  pair.inContact = true;
  pair.contact.toldA = pair.contact.toldB = false;
  reportBegin(key);
}

bool Physics::stillEligible(const Pair& pair) const {
  auto eligible = [&](std::uint32_t slot) {
    const Collider* collider = entries_[slot].collider.get();
    return collider && collider->isActiveAndEnabled();
  };
  return eligible(pair.slotA) && eligible(pair.slotB);
}

// A handler of the first side may end the contact (by disabling a collider); the second side
// then hears of neither the begin nor the end.
void Physics::reportBegin(PairKey key) {
  for (bool first : {true, false}) {
    auto found = pairs_.find(key);
    if (found == pairs_.end() || !found->second.inContact) return;
    Contact& contact = found->second.contact;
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
