#include "camera_input/camera_follow.hpp"

#include "platform/singleton.hpp"

namespace game {

fb::Ref<CameraFollow> CameraFollow::instance;

void CameraFollow::describe(fb::TypeBuilder<CameraFollow>& t) {
  t.FB_FIELD(rotationTarget)
      .FB_FIELD(target)
      .FB_FIELD(speed)
      .FB_FIELD(rotationSpeed)
      .FB_FIELD(GotoNextPoint);
  t.FB_OP(StartCameraMovement);
}

void CameraFollow::onStart() {
  fb::registerIfVacant(instance, *this);
  rotationSpeed = 20;
  StartCameraMovement();
}

void CameraFollow::SetCameraTarget(fb::GameObject* lerpTarget, fb::GameObject* rotationTargetPoint,
                                   bool canGotoNextPoint, float maxSpeed) {
  target = lerpTarget;
  rotationTarget = rotationTargetPoint;
  GotoNextPoint = canGotoNextPoint;
  speed = maxSpeed;
  StartCameraMovement();
}

void CameraFollow::StartCameraMovement() {}

FB_REGISTER_COMPONENT(CameraFollow)

}  // namespace game
