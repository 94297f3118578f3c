/*
 * Maintains the scene tree: placement, activation, lookup, and the tie between components and
 * their object. World placement is not cached; getters climb the parent chain, and setters convert
 * a world value into the parent's space. An object is active only while it is attached and no own
 * flag from it up to the root is off; setActive and setParent tell the World when that result
 * flips. Components reach the World and the routines through their owner, so without one they
 * start nothing.
 */
#include "platform/object.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.hpp"
#include "platform/reflect.hpp"

namespace fb {

// --- Transform --------------------------------------------------------------------------------

Mat4 Transform::localMatrix() const {
  // Scale applies first, then rotation, then translation: with position (1, 0, 0), no rotation and
  // scale 2, the point (1, 0, 0) lands at (3, 0, 0).
  Mat4 m = glm::translate(Mat4(1), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

Mat4 Transform::localToWorld() const {
  const GameObject* parent = owner_.parent();
  return parent ? parent->transform().localToWorld() * localMatrix() : localMatrix();
}

Vec3 Transform::position() const {
  const GameObject* parent = owner_.parent();
  return parent ? parent->transform().transformPoint(localPosition) : localPosition;
}

void Transform::setPosition(Vec3 world) {
  const GameObject* parent = owner_.parent();
  // Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
  localPosition = parent ? Vec3(glm::inverse(parent->transform().localToWorld()) * Vec4(world, 1)) : world;
}

Quat Transform::rotation() const {
  const GameObject* parent = owner_.parent();
  return parent ? parent->transform().rotation() * localRotation : localRotation;
}

void Transform::setRotation(Quat world) {
  const GameObject* parent = owner_.parent();
  localRotation = parent ? glm::normalize(glm::inverse(parent->transform().rotation()) * world) : world;
}

Vec3 Transform::lossyScale() const {
  const GameObject* parent = owner_.parent();
  // Multiplies per axis and ignores rotation: under a parent scaled (2, 1, 1), a child turned 90
  // degrees about Z still reports 2 on x, though the stretch falls on its y.
  return parent ? parent->transform().lossyScale() * localScale : localScale;
}

// --- GameObject -------------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {
  registerIn(engine.world().objects());
}

GameObject::~GameObject() {
  // Components go first, so a component's destructor may still look at its children.
  components_.clear();
  children_.clear();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return attached_;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  // Under an inactive ancestor both results are false, so only the flag is stored.
  if (was != now) engine_.world().activationChanged(*this, now);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the move, because these getters depend on the current parent.
  Vec3 position = transform_.position();
  Quat rotation = transform_.rotation();
  Vec3 scale = transform_.lossyScale();
  bool was = activeInHierarchy();

  World& world = engine_.world();
  world.adopt(world.detach(*this), parent);

  if (keepWorld) {
    transform_.setPosition(position);
    transform_.setRotation(rotation);
    Vec3 parentScale = parent ? parent->transform().lossyScale() : Vec3(1);
    transform_.localScale = scale / glm::max(parentScale, Vec3(1e-6f));
  }
  bool now = activeInHierarchy();
  // Comes after the placement is restored, so code run by the change sees the object where it ends
  // up.
  if (was != now) world.activationChanged(*this, now);
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

GameObject* GameObject::findPath(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // An empty part stays on the same object, so "/a//b" finds what "a/b" does, and an empty path
    // returns this object.
    at = part.empty() ? at : at->findChild(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

Component* GameObject::getComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (type.isInstance(*c)) return c.get();
  return nullptr;
}

Component* GameObject::attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->owner_ = this;
  raw->registerIn(engine_.world().objects());
  components_.push_back(std::move(component));
  // Owner, registration and list entry are set by now, so hooks can already use them.
  if (activeInHierarchy()) engine_.world().enableComponent(*raw);
  return raw;
}

// --- Component --------------------------------------------------------------------------------

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // While the object is inactive only the flag changes.
  if (!owner_ || !owner_->activeInHierarchy()) return;
  if (enabled) owner_->engine().world().enableComponent(*this);
  else owner_->engine().world().disableComponent(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
  // Tests the object and not enabled_, so a disabled component on an active object can still start
  // a routine.
  if (!owner_ || !owner_->activeInHierarchy()) {
    if (owner_) engine().log("ROUTINE: '" + owner_->path() + "' is inactive; the routine does not start");
    return {};
  }
  return engine().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
  if (owner_) engine().routines().stop(handle);
}

void Component::stopAllRoutines() {
  if (owner_) engine().routines().stopAll(*this);
}

}  // namespace fb
