/*
 * Turns an animation clip's event into a delayed task list advance, run as a routine started on
 * this component.
 */
#include "interactions/animator_envents.hpp"

#include "level_play/level_advance.hpp"

namespace game {

void AnimatorEnvents::describe(fb::TypeBuilder<AnimatorEnvents>& t) {
  t.FB_FIELD(canGotoNext);
  t.FB_OP(Animation_Event);
}

void AnimatorEnvents::Animation_Event(float Delay) {
  if (canGotoNext) startRoutine(advanceAfterRealtime(this, Delay));
}

FB_REGISTER_COMPONENT(AnimatorEnvents)

}  // namespace game
