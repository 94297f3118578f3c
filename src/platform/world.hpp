#pragma once
// The live object tree: top-level objects, activation hooks, the first-frame and update lists,
// and deferred destruction. Its state is its own: the slot table its objects' Refs resolve in and
// its enabled cameras belong to this world, so two worlds in one process share nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/object.hpp"

namespace fb {

class Camera;
class Engine;
class ObjectTemplate;

class World {
 public:
  explicit World(Engine& engine) : engine_(engine), objects_(ObjectTable::open()) {}
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// A new active object at the end of `parent`'s children (or of the top-level objects).
  GameObject* create(std::string name, GameObject* parent = nullptr);
  /// A deep copy of a template under `parent`; its references point into the copy. Its hooks run
  /// before this returns when it lands active.
  GameObject* instantiate(const ObjectTemplate& source, GameObject* parent = nullptr);
  /// Queues the object (and its subtree) for destruction at the end of the frame.
  void destroy(GameObject* object);
  /// Keeps a top-level object (moved to the top level if needed) across scene loads.
  void keepAcrossLoads(GameObject* object);

  /// The top-level objects in order. While a scene unloads, the hooks that run see an empty slot
  /// where an object already gone stood.
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  /// "Root/Child/Leaf" from the top-level objects.
  GameObject* find(std::string_view path) const;

  // Frame phases.
  void runStarts();
  void runUpdates();
  void flushDestroyed();
  /// Destroys every object not kept across loads, now.
  void unloadScene();
  /// Destroys everything, kept objects too (engine shutdown).
  void unloadAll();
  /// Takes ownership of built top-level objects and activates them in order.
  void attachScene(std::vector<std::unique_ptr<GameObject>> roots);

  std::size_t liveComponentCount() const { return live_.size(); }
  /// The slot table of this world's objects (templates and scenes being built included).
  ObjectTable& objects() { return objects_; }
  /// Enabled cameras of active objects, in the order they were enabled (see Camera::main).
  std::vector<Ref<Camera>>& cameras() { return cameras_; }
  const std::vector<Ref<Camera>>& cameras() const { return cameras_; }

  // Plumbing used by GameObject and Component.
  void activationChanged(GameObject& object, bool nowActive);
  void enableComponent(Component& component);
  void disableComponent(Component& component);
  std::unique_ptr<GameObject> detach(GameObject& object);
  /// Builds a detached tree (scene loading): no hooks run.
  static void appendChild(GameObject& parent, std::unique_ptr<GameObject> child);
  void adopt(std::unique_ptr<GameObject> object, GameObject* parent);

 private:
  void activateTree(GameObject& object);
  void deactivateTree(GameObject& object);
  void destroyTree(GameObject& object);
  void destroyNow(GameObject& object);
  void runDestroyHooks(GameObject& object);
  void unloadRoots(bool keepPersistent, bool lastFirst);
  void markAttached(GameObject& object, bool attached);
  void addUpdating(Component& component);
  void compactLive();

  Engine& engine_;
  ObjectTable& objects_;
  std::vector<Ref<Camera>> cameras_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> live_;  // started, enabled components of active objects that update: the update list
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<GameObject>> destroyQueue_;
  bool liveDirty_ = false;
};

}  // namespace fb
