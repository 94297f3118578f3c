#pragma once
// The task camera of the repair phase.
//
// Minimal for now: it holds its targets and registers itself; the travel and the look-at turn
// are not built yet (StartCameraMovement does nothing).
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

class CameraFollow : public fb::Component {
  FB_COMPONENT(CameraFollow)
 public:
  /// The live task camera; set on its first frame.
  static fb::Ref<CameraFollow> instance;

  fb::Ref<fb::GameObject> rotationTarget;  // the point the camera keeps turning to look at
  fb::Ref<fb::GameObject> target;          // the point the next travel goes to
  float speed = 5;                         // a travel lasts speed × 0.5 s
  float rotationSpeed = 20;
  bool GotoNextPoint = true;               // whether the end of a travel advances the task list

  static void describe(fb::TypeBuilder<CameraFollow>& t);

  void onStart() override;

  /// Sets target, rotationTarget, GotoNextPoint and speed in this order, then starts a travel.
  void SetCameraTarget(fb::GameObject* lerpTarget, fb::GameObject* rotationTargetPoint, bool canGotoNextPoint,
                       float maxSpeed);
  /// Starts a travel to `target` (not built yet: does nothing).
  void StartCameraMovement();
};

}  // namespace game
