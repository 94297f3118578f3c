#pragma once
// Scene changes behind a transition.
#include <string>

#include "platform/animation.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

/// The first live loader is `Instance`; a later one in the same scene stays but is not
/// registered. It does not survive scene loads itself: each scene brings its own.
class QZSceneLoader : public fb::Component {
  FB_COMPONENT(QZSceneLoader)
 public:
  static fb::Ref<QZSceneLoader> Instance;

  /// The transition overlay's animator, on the loader's own object; its trigger "start" plays
  /// the covering animation.
  fb::Ref<fb::Animator> transition;

  static void describe(fb::TypeBuilder<QZSceneLoader>& t);

  void onCreate() override;

  /// Sets "start" on the transition and loads `sceneName` 2 s of real time later (so also at
  /// time scale 0). Each call starts its own wait; the first to finish loads its scene.
  void LoadScene(const std::string& sceneName);

 private:
  fb::Routine LoadSceneWorker(std::string sceneName);
};

}  // namespace game
