#pragma once
// Lets an animation clip advance the task list through an animation event.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Sits on an animated object; a clip's event calls `Animation_Event(delay)`.
class AnimatorEnvents : public fb::Component {
  FB_COMPONENT(AnimatorEnvents)
 public:
  bool canGotoNext = false;  // whether the animation event advances the task list

  static void describe(fb::TypeBuilder<AnimatorEnvents>& t);

  /// With `canGotoNext`, advances the task list `Delay` s of real time later (a delay of 0: the
  /// next frame); the advance is dropped if this object becomes inactive first. Otherwise ignored.
  void Animation_Event(float Delay);
};

}  // namespace game
