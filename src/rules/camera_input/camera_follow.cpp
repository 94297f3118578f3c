#include "camera_input/camera_follow.hpp"

#include "platform/singleton.hpp"

namespace game {

fb::Ref<CameraFollow> CameraFollow::instance;

void CameraFollow::describe(fb::TypeBuilder<CameraFollow>& t) {
  t.field("rotationTarget", &CameraFollow::rotationTarget)
      .field("target", &CameraFollow::target)
      .field("speed", &CameraFollow::speed)
      .field("rotationSpeed", &CameraFollow::rotationSpeed)
      .field("GotoNextPoint", &CameraFollow::GotoNextPoint);
  t.op("StartCameraMovement", &CameraFollow::StartCameraMovement);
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
