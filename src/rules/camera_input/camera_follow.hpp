#pragma once
// The task camera of the repair phase.
#include <string>

#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Sits on the task camera (`GameManager::camera_Moving`), disabled until the game controller
/// hands the view over. Two motions, independent of each other:
/// - a travel: one position tween to where `target` stands when it starts, lasting speed × 0.5 s
///   of scaled time with the default ease; at its end, if `GotoNextPoint` is set then, the task
///   list advances. Its first frame starts the first travel. Travels started while one runs run
///   alongside it, and each end tests `GotoNextPoint`.
/// - a turn: every frame the rotation moves towards looking at `rotationTarget` by the share
///   4 × the scaled frame time, so it stands still while the scene is frozen.
class CameraFollow : public fb::Component {
  FB_COMPONENT(CameraFollow)
 public:
  /// The live task camera; set on its first frame.
  static fb::Ref<CameraFollow> instance;

  fb::Ref<fb::GameObject> rotationTarget;  // the point the camera keeps turning to look at
  fb::Ref<fb::GameObject> target;          // the point the next travel goes to
  float speed = 5;                         // a travel lasts speed × 0.5 s
  float rotationSpeed = 20;                // set to 20 on the first frame; the turn does not use it
  bool GotoNextPoint = true;               // whether the end of a travel advances the task list

  static void describe(fb::TypeBuilder<CameraFollow>& t);

  fb::GameObject* CameraLerpTarget() const { return target.get(); }
  void CameraLerpTarget(fb::GameObject* value) { target = value; }
  fb::GameObject* CameraRotationTarget() const { return rotationTarget.get(); }
  void CameraRotationTarget(fb::GameObject* value) { rotationTarget = value; }

  void onStart() override;
  void onUpdate() override;

  /// Sets target, rotationTarget, GotoNextPoint and speed in this order, then starts a travel.
  void SetCameraTarget(fb::GameObject* lerpTarget, fb::GameObject* rotationTargetPoint, bool canGotoNextPoint,
                       float maxSpeed);
  /// Starts a travel to where `target` stands now; logged and skipped without a target.
  void StartCameraMovement();

 private:
  void travelEnded(const std::string& destination);
};

}  // namespace game
