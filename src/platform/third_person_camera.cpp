/*
 * Eases a camera toward a point offset from its target on each update, or jumps there when that
 * point is too far off, then turns it to the target.
 */
#include "platform/third_person_camera.hpp"

#include <cmath>

#include "platform/engine.hpp"

namespace fb {

void ThirdPersonCamera::describe(TypeBuilder<ThirdPersonCamera>& t) {
  t.FB_FIELD(target).FB_FIELD(offset).FB_FIELD(lookHeight).FB_FIELD(followSharpness).FB_FIELD(snapDistance);
}

Vec3 ThirdPersonCamera::restingPosition() const {
  return target ? target->transform().position() + offset : transform().position();
}

void ThirdPersonCamera::onStart() {
  if (!target) engine().log("ThirdPersonCamera on '" + gameObject().path() + "' has no target to follow");
  snap();
}

void ThirdPersonCamera::onUpdate() {
  if (!target) return;
  Vec3 resting = restingPosition();
  Vec3 at = transform().position();
  if (glm::length(resting - at) > snapDistance) {
    snap();
    return;
  }
  // At sharpness 6 a 0.1 s frame closes 1 - e^-0.6, about 45% of the gap, and two 0.05 s frames
  // close the same.
  float share = 1 - std::exp(-followSharpness * engine().time().deltaTime());
  transform().setPosition(glm::mix(at, resting, share));
  lookAtTarget();
}

void ThirdPersonCamera::snap() {
  if (!target) return;
  transform().setPosition(restingPosition());
  lookAtTarget();
}

void ThirdPersonCamera::lookAtTarget() {
  Vec3 toTarget = target->transform().position() + Vec3(0, lookHeight, 0) - transform().position();
  // A near-zero vector gives no direction, so the old rotation stays.
  if (glm::length(toTarget) > 1e-5f) transform().setRotation(lookRotation(toTarget));
}

FB_REGISTER_COMPONENT(ThirdPersonCamera)

}  // namespace fb
