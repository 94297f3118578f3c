/*
 * Swaps scenes in two ways: a requested name waits until applyPendingLoad() takes it, while
 * loadSceneNow() switches at once. Either way a ContentError from building leaves the old scene
 * and current_ untouched.
 */
#include "platform/scene.hpp"

#include "platform/content.hpp"
#include "platform/data.hpp"
#include "platform/engine.hpp"

namespace fb {

std::string SceneManager::loadSceneNow(const std::string& name) {
  std::vector<std::unique_ptr<GameObject>> roots;
  try {
    roots = engine_.content().buildScene(name);  // checked whole before the old scene goes
  } catch (const ContentError& e) {
    return e.what();
  }
  engine_.world().unloadScene();
  current_ = name;
  if (Trace* trace = engine_.trace()) trace->record("sceneLoaded", {{"scene", name}});
  engine_.world().attachScene(std::move(roots));
  return {};
}

void SceneManager::applyPendingLoad() {
  if (!pending_) return;
  std::string name = std::move(*pending_);
  // Cleared before loading, so a loadScene() call made during the load stays pending for the next
  // round.
  pending_.reset();
  std::string error = loadSceneNow(name);
  if (!error.empty()) engine_.log("SCENE: '" + name + "' was not loaded: " + error);
}

}  // namespace fb
