#pragma once
// Scene objects, their transform, and the component base class.
//
// A GameObject owns its children and its components. Its own active flag and those of its
// ancestors decide whether it is active in the hierarchy; components receive their hooks as
// that changes (see docs/architecture.md for the order).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component_pool.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/routine.hpp"

namespace fb {

class Component;
class Engine;
class GameObject;
class TypeInfo;

template <class T>
T* componentAs(Component* c);
template <class T>
const T* componentAs(const Component* c);

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition{0, 0, 0};
  Quat localRotation = identityRotation();
  Vec3 localScale{1, 1, 1};

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return eulerDegreesFromQuat(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(quatFromEulerDegrees(degrees)); }
  Vec3 localEulerAngles() const { return eulerDegreesFromQuat(localRotation); }
  void setLocalEulerAngles(Vec3 degrees) { localRotation = quatFromEulerDegrees(degrees); }
  Vec3 lossyScale() const;

  Mat4 localMatrix() const;
  Mat4 localToWorld() const;
  Vec3 transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

  GameObject& gameObject() const { return owner_; }

 private:
  GameObject& owner_;
};

class GameObject final : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  /// Changes the own flag; hooks of the subtree run before this returns.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  /// Moves the object under `parent` (nullptr: a top-level object of its scene), after its
  /// current children. With `keepWorld` its world placement stays as it was.
  void setParent(GameObject* parent, bool keepWorld = true);
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const { return children_[index].get(); }
  GameObject* findChild(std::string_view name) const;
  /// "a/b/c": a descendant by names, one level a step.
  GameObject* findPath(std::string_view path) const;
  /// "Canvas/HUD/Timer" style path from the top-level object down.
  std::string path() const;

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  /// This object's component of type T, else the first one found depth first below it.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (auto* t = getComponent<T>(); t && (includeInactive || activeInHierarchy())) return t;
    for (auto& child : children_)
      if (includeInactive || child->activeSelf())
        if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  Component* getComponent(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    attach(std::move(owned));
    return raw;
  }
  /// Adds a component; Refs to it resolve from here on. If the object is active its creation and
  /// enable hooks run now.
  Component* attach(std::unique_ptr<Component> component);

  Engine& engine() const { return engine_; }
  bool isDestroyQueued() const { return destroyQueued_; }
  bool persistent() const { return persistent_; }

 private:
  friend class World;
  friend class Component;
  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool persistent_ = false;
  bool destroyQueued_ = false;
  bool attached_ = false;  // part of the live world (not a template or a scene still being built)
  Transform transform_{*this};
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Something wrong in a component's authored data: the field (as scene data names it) and what is
/// wrong and what would be right.
struct AuthoringProblem {
  std::string field;
  std::string message;
};

/// Base of every behaviour. One class per behaviour; fields and bindable operations are
/// declared once in the class's `describe` (see platform/reflect.hpp).
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  static void* operator new(std::size_t size) { return allocateComponent(size); }
  static void operator delete(void* block, std::size_t size) noexcept { freeComponent(block, size); }

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  Engine& engine() const { return owner_->engine(); }

  bool enabled() const { return enabled_; }
  /// Runs the enable/disable hook now when the object is active.
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

  template <class T>
  T* getComponent() const { return owner_->getComponent<T>(); }

  /// Starts a routine: it runs at once up to its first wait, then resumes on the main loop.
  /// It ends when this object becomes inactive or is destroyed.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  virtual const TypeInfo& type() const = 0;

  /// What is wrong with its authored data that its own fields and object tell without playing.
  /// One rule for both users: the content checker reports each, and the component logs each
  /// when it is created.
  virtual void authoringProblems(std::vector<AuthoringProblem>& out) const { (void)out; }

  // Hooks, in the order they can occur over a component's life.
  virtual void onCreate() {}   // first time the object is active (or when added to an active object)
  virtual void onEnable() {}   // each time it becomes active and enabled
  virtual void onStart() {}    // once, on its first frame, before its first update
  virtual void onUpdate() {}   // every frame while active and enabled
  virtual void onDisable() {}  // each time it stops being active and enabled
  virtual void onDestroy() {}  // when destroyed, if it was ever created
  virtual void onTriggerBegin(GameObject& /*other*/) {}
  virtual void onTriggerEnd(GameObject& /*other*/) {}
  virtual void onPointerDown() {}
  virtual void onPointerDrag() {}
  virtual void onPointerUp() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;     // onEnable ran without a matching onDisable
  bool startQueued_ = false;
  bool started_ = false;  // onStart ran
  int liveIndex_ = -1;
};

/// `c` as a T, or null. A final T is told by its type alone, so a miss costs no search of the
/// class hierarchy (lookups made every frame, of colliders and rectangles, would pay it).
template <class T>
T* componentAs(Component* c) {
  if constexpr (std::is_final_v<T>)
    return c && &c->type() == &std::remove_cv_t<T>::staticType() ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}
template <class T>
const T* componentAs(const Component* c) {
  return componentAs<const T>(const_cast<Component*>(c));
}

}  // namespace fb
