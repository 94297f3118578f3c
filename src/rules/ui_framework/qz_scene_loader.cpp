/*
 * Covers a scene change with a transition: the load is requested by a routine on the loader after
 * a fixed real-time wait.
 */
#include "ui_framework/qz_scene_loader.hpp"

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/singleton.hpp"

namespace game {

fb::Ref<QZSceneLoader> QZSceneLoader::Instance;

void QZSceneLoader::describe(fb::TypeBuilder<QZSceneLoader>& t) { t.FB_OP(LoadScene); }

FB_REGISTER_COMPONENT(QZSceneLoader)

void QZSceneLoader::onCreate() {
  fb::registerIfVacant(Instance, *this);
  transition = getComponent<fb::Animator>();
}

void QZSceneLoader::LoadScene(const std::string& sceneName) { startRoutine(LoadSceneWorker(sceneName)); }

// The name is taken by value because the routine outlives LoadScene's call, and a reference could
// dangle by the end of the wait.
fb::Routine QZSceneLoader::LoadSceneWorker(std::string sceneName) {
  if (transition) transition->setTrigger("start");
  co_await fb::WaitRealtime(2);
  // Two waits ending on one frame: the first keeps its scene.
  if (!engine().scenes().loadPending()) engine().scenes().loadScene(sceneName);
}

}  // namespace game
