/*
 * Collects touch and wheel input into a turn angle and applies that angle to a target object. Each
 * frame runs the wheel, one-finger, pinch and two-finger steps in turn, all adding to shared
 * fields, and then writes the target's rotation from x alone. StartUp runs beside this as a
 * routine and replaces x after its wait. The rotation is set outright and not added to, so x is
 * the full state of the turn.
 */
#include "camera_input/move_camera.hpp"

#include "level_play/level_advance.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"

namespace game {

fb::Ref<MoveCamera> MoveCamera::instance;

void MoveCamera::describe(fb::TypeBuilder<MoveCamera>& t) {
  t.FB_FIELD(target)
      .FB_FIELD(distance)
      .FB_FIELD(cameraSpeed)
      .FB_FIELD(xSpeed)
      .FB_FIELD(ySpeed)
      .FB_FIELD(pinchSpeed)
      .FB_FIELD(lastDist)
      .FB_FIELD(curDist)
      .FB_FIELD(yMinLimit)
      .FB_FIELD(yMaxLimit)
      .FB_FIELD(xLimMin)
      .FB_FIELD(xLimMax)
      .FB_FIELD(minDistance)
      .FB_FIELD(maxDistance)
      .FB_FIELD(x)
      .FB_FIELD(y)
      .FB_FIELD(canDrag)
      .FB_FIELD(isGarage)
      .FB_FIELD(newXValue)
      .FB_FIELD(isFirstTime)
      .FB_FIELD(yOffset);
}

float MoveCamera::ClampAngle(float angle, float min, float max) {
  // One turn at most is taken off: with limits 10 to 80, -370 becomes -10 and then 10, while 800
  // becomes 440 and then 80.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return glm::clamp(angle, min, max);
}

void MoveCamera::onStart() {
  logAuthoringProblems(*this);
  startRoutine(StartUp());
}

void MoveCamera::authoringProblems(std::vector<fb::AuthoringProblem>& out) const {
  if (!getComponent<fb::Camera>()) out.push_back({"components", "its object has no Camera; dragging turns nothing"});
}

fb::Routine MoveCamera::StartUp() {
  const fb::Vec3 angles = transform().eulerAngles();
  x = angles.y;
  y = angles.x;
  if (fb::Rigidbody* body = getComponent<fb::Rigidbody>()) body->freezeRotation = true;
  co_await fb::WaitSeconds(0.3);
  // Outside the garage this discards any turn collected during the wait.
  if (!isGarage) x = newXValue;
  instance = this;
}

void MoveCamera::onUpdate() {
  // While dragging is off the target's rotation is not written at all, so other code may set it.
  if (!canDrag || !target || !getComponent<fb::Camera>()) return;
  const fb::Input& input = engine().input();
  zoomByWheel(input);
  turnByOneFinger(input);
  zoomByPinch(input);
  turnByTwoFingers(input);
  y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
  target->transform().setRotation(fb::quatFromEulerDegrees(fb::Vec3(0, -x, 0)));
}

void MoveCamera::zoomByWheel(const fb::Input& input) {
  // The step is proportional to the distance: an axis of 0.1 takes 1.0 to 1.1. The clamp runs even
  // without wheel movement, which brings back a distance that the last frame's pinch pushed past
  // the limits.
  distance = glm::clamp(distance + input.axis("Mouse ScrollWheel") * distance, minDistance, maxDistance);
}

void MoveCamera::turnByOneFinger(const fb::Input& input) {
  // Requiring exactly one touch keeps this from adding to x in the same frame as the two-finger
  // turn.
  if (input.touchCount() != 1 || input.touch(0).phase != fb::TouchPhase::Moved) return;
  touch = input.touch(0);
  x += touch.deltaPosition.x * xSpeed * 0.02f;
  y -= touch.deltaPosition.y * ySpeed * 0.02f;
}

void MoveCamera::zoomByPinch(const fb::Input& input) {
  if (input.touchCount() < 2) return;
  const fb::Touch& a = input.touch(0);
  const fb::Touch& b = input.touch(1);
  if (a.phase != fb::TouchPhase::Moved && b.phase != fb::TouchPhase::Moved) return;
  curDist = glm::distance(a.position, b.position);
  const float step = glm::distance(a.deltaPosition, b.deltaPosition) * pinchSpeed / 10;
  // The spread of the fingers only decides the direction; an unchanged spread counts as closing.
  // The size comes from how differently they moved: a difference of 4 at pinchSpeed 5 gives 2.
  distance += curDist > lastDist ? step : -step;
  lastDist = curDist;
}

void MoveCamera::turnByTwoFingers(const fb::Input& input) {
  if (input.touchCount() != 2) return;
  x += input.axis("Mouse X") * xSpeed * 0.005f;
  y -= input.axis("Mouse Y") * ySpeed * 0.005f;
}

FB_REGISTER_COMPONENT(MoveCamera)

}  // namespace game
