#include "platform/world.hpp"

#include <algorithm>

#include "platform/content.hpp"
#include "platform/engine.hpp"
#include "platform/reflect.hpp"

namespace fb {

namespace {
template <class T>
std::vector<Ref<T>> snapshot(const std::vector<std::unique_ptr<T>>& items) {
  std::vector<Ref<T>> out;
  out.reserve(items.size());
  for (auto& item : items) out.emplace_back(item.get());
  return out;
}
}  // namespace

World::~World() {
  roots_.clear();
  objects_.close();
}

// --- Building the tree ------------------------------------------------------------------------

GameObject* World::create(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(engine_, std::move(name));
  GameObject* raw = object.get();
  adopt(std::move(object), parent);
  return raw;
}

GameObject* World::instantiate(const ObjectTemplate& source, GameObject* parent) {
  std::unique_ptr<GameObject> copy = engine_.content().buildTemplate(source);
  GameObject* raw = copy.get();
  adopt(std::move(copy), parent);
  if (raw->activeInHierarchy()) activateTree(*raw);
  return raw;
}

void World::adopt(std::unique_ptr<GameObject> object, GameObject* parent) {
  GameObject& o = *object;
  o.parent_ = parent;
  if (parent) parent->children_.push_back(std::move(object));
  else roots_.push_back(std::move(object));
  markAttached(o, parent ? parent->attached_ : true);
}

std::unique_ptr<GameObject> World::detach(GameObject& object) {
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &object; });
  std::unique_ptr<GameObject> owned = std::move(*it);
  siblings.erase(it);
  object.parent_ = nullptr;
  return owned;
}

void World::markAttached(GameObject& object, bool attached) {
  object.attached_ = attached;
  for (auto& child : object.children_) markAttached(*child, attached);
}

void World::keepAcrossLoads(GameObject* object) {
  if (!object) return;
  if (object->parent_) object->setParent(nullptr, true);
  object->persistent_ = true;
}

GameObject* World::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (auto& root : roots_) {
    if (!root || root->name() != rootName) continue;
    return slash == std::string_view::npos ? root.get() : root->findPath(path.substr(slash + 1));
  }
  return nullptr;
}

// --- Activation -------------------------------------------------------------------------------
// Becoming active runs, object by object from the top down, each component's creation hook (the
// first time) and enable hook. Becoming inactive runs the children first, last child first, then
// the object's own components in reverse, and ends their routines.

void World::activationChanged(GameObject& object, bool nowActive) {
  if (Trace* trace = engine_.trace())
    trace->record(nowActive ? "activated" : "deactivated", {{"object", object.path()}});
  if (nowActive) activateTree(object);
  else deactivateTree(object);
}

void World::activateTree(GameObject& object) {
  for (Ref<Component>& ref : snapshot(object.components_)) {
    if (!object.activeInHierarchy()) return;  // a hook turned the object off again
    if (Component* c = ref.get()) enableComponent(*c);
  }
  for (Ref<GameObject>& ref : snapshot(object.children_)) {
    GameObject* child = ref.get();
    if (!object.activeInHierarchy()) return;
    if (child && child->parent_ == &object && child->activeSelf_) activateTree(*child);
  }
}

void World::deactivateTree(GameObject& object) {
  auto children = snapshot(object.children_);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    GameObject* child = it->get();
    if (child && child->parent_ == &object && child->activeSelf_) deactivateTree(*child);
  }
  auto components = snapshot(object.components_);
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    Component* c = it->get();
    if (!c) continue;
    disableComponent(*c);
    engine_.routines().stopAll(*c);
  }
}

void World::enableComponent(Component& c) {
  if (!c.created_) {
    c.created_ = true;
    c.onCreate();
  }
  if (!c.enabled_ || c.live_ || !c.owner_->activeInHierarchy()) return;
  c.live_ = true;
  if (c.started_) addUpdating(c);
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
  }
  c.onEnable();
}

void World::disableComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  if (c.liveIndex_ >= 0) {
    live_[static_cast<std::size_t>(c.liveIndex_)] = nullptr;
    c.liveIndex_ = -1;
    liveDirty_ = true;
  }
  c.onDisable();
}

// --- Frame phases -----------------------------------------------------------------------------

void World::runStarts() {
  std::vector<Ref<Component>> due;
  due.swap(startQueue_);
  for (Ref<Component>& ref : due) {
    Component* c = ref.get();
    if (!c) continue;
    c->startQueued_ = false;
    if (!c->live_) continue;  // disabled again before its first frame: starts when it comes back
    c->started_ = true;
    c->onStart();
    if (c->live_ && c->liveIndex_ < 0) addUpdating(*c);  // updates from this frame on
  }
}

void World::runUpdates() {
  const std::size_t count = live_.size();  // components made live during the phase wait a frame
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = live_[i]) c->onUpdate();
  compactLive();
}

void World::addUpdating(Component& c) {
  if (!c.type().updates) return;
  c.liveIndex_ = static_cast<int>(live_.size());
  live_.push_back(&c);
}

void World::compactLive() {
  if (!liveDirty_) return;
  std::erase(live_, nullptr);
  for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->liveIndex_ = static_cast<int>(i);
  liveDirty_ = false;
}

// --- Destruction ------------------------------------------------------------------------------

void World::destroy(GameObject* object) {
  if (!object || object->destroyQueued_) return;
  object->destroyQueued_ = true;
  destroyQueue_.emplace_back(object);
}

void World::flushDestroyed() {
  while (!destroyQueue_.empty()) {
    std::vector<Ref<GameObject>> due;
    due.swap(destroyQueue_);
    for (Ref<GameObject>& ref : due)
      if (GameObject* o = ref.get()) destroyNow(*o);
  }
  compactLive();
}

void World::destroyNow(GameObject& object) {
  runDestroyHooks(object);
  std::unique_ptr<GameObject> owned = detach(object);
  owned.reset();  // every Ref to the subtree reads as empty from here on
}

void World::runDestroyHooks(GameObject& object) {
  object.destroyQueued_ = true;  // hooks that look can tell the object is going
  if (object.activeInHierarchy()) {
    object.attached_ = false;  // reads as inactive while its hooks run
    deactivateTree(object);
  }
  destroyTree(object);
}

void World::destroyTree(GameObject& object) {
  markAttached(object, false);
  auto children = snapshot(object.children_);
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (GameObject* child = it->get()) destroyTree(*child);
  for (Ref<Component>& ref : snapshot(object.components_)) {
    Component* c = ref.get();
    if (!c) continue;
    disableComponent(*c);
    engine_.routines().stopAll(*c);
    if (c->created_) c->onDestroy();
  }
}

// Top-level objects go one by one as destroyNow has them go (hooks, then every Ref to the object
// reads as empty), but each leaves an empty slot that one pass closes at the end: taking each out
// of the list on its own moved every later one, which made a big scene's unload quadratic.
void World::unloadRoots(bool keepPersistent, bool lastFirst) {
  std::vector<Ref<GameObject>> roots = snapshot(roots_);
  if (lastFirst) std::reverse(roots.begin(), roots.end());
  for (std::size_t n = 0; n < roots.size(); ++n) {
    GameObject* root = roots[n].get();
    if (!root || (keepPersistent && root->persistent_)) continue;
    runDestroyHooks(*root);
    const std::size_t slot = lastFirst ? roots.size() - 1 - n : n;
    if (slot < roots_.size() && roots_[slot].get() == root) roots_[slot].reset();
    else detach(*root).reset();  // a hook moved it
  }
  std::erase_if(roots_, [](const std::unique_ptr<GameObject>& root) { return !root; });
  compactLive();
}

void World::unloadScene() { unloadRoots(/*keepPersistent=*/true, /*lastFirst=*/false); }

void World::unloadAll() { unloadRoots(/*keepPersistent=*/false, /*lastFirst=*/true); }

void World::attachScene(std::vector<std::unique_ptr<GameObject>> roots) {
  std::vector<Ref<GameObject>> added;
  for (auto& root : roots) {
    added.emplace_back(root.get());
    adopt(std::move(root), nullptr);
  }
  for (Ref<GameObject>& ref : added)
    if (GameObject* root = ref.get(); root && root->activeSelf_) activateTree(*root);
}

void World::appendChild(GameObject& parent, std::unique_ptr<GameObject> child) {
  child->parent_ = &parent;
  child->attached_ = parent.attached_;
  parent.children_.push_back(std::move(child));
}

}  // namespace fb
