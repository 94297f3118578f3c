#pragma once
// Drag to turn: a one-finger sideways swipe turns a target object about the vertical axis.
#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

/// On a camera. While `canDrag` is set and `target` exists, each frame a single moving touch
/// adds delta.x × `xSpeed` × 0.02 to the turn angle `x` (two fingers add "Mouse X" × `xSpeed` ×
/// 0.005) and `target` takes the world rotation of −`x` degrees about the vertical axis. A swipe
/// of 100 pixels to the right at the initial `xSpeed` turns it by −350 degrees; the turn has no
/// limits. The start-up takes `x` and `y` from the camera's own yaw and pitch and, 0.3 s of
/// scaled time later, sets `x` to `newXValue` unless `isGarage`.
///
/// Zoom (`distance`, by wheel and pinch) and pitch (`y`, clamped to the limits) are tracked but
/// move nothing.
class MoveCamera : public fb::Component {
  FB_COMPONENT(MoveCamera)
 public:
  /// The last control that finished its start-up; nothing reads it.
  static fb::Ref<MoveCamera> instance;

  fb::Ref<fb::GameObject> target;
  float distance = 1.5f;
  int cameraSpeed = 5;  // authored, not read at run time
  float xSpeed = 175;
  float ySpeed = 75;
  float pinchSpeed = 0;
  float lastDist = 0;
  float curDist = 0;
  int yMinLimit = 10;
  int yMaxLimit = 80;
  int xLimMin = -90;  // authored, not read at run time
  int xLimMax = 140;  // authored, not read at run time
  float minDistance = 0.5f;
  float maxDistance = 1.5f;
  float x = 0;
  float y = 0;
  fb::Touch touch;  // the last one-finger moving touch
  bool canDrag = false;
  bool isGarage = false;
  float newXValue = -15;
  bool isFirstTime = true;  // authored, not read at run time
  float yOffset = 0;        // authored, not read at run time

  static void describe(fb::TypeBuilder<MoveCamera>& t);

  /// Brings an angle below −360 or above 360 back by one turn, then clamps it to [min, max].
  static float ClampAngle(float angle, float min, float max);

  void onStart() override;
  void authoringProblems(std::vector<fb::AuthoringProblem>& out) const override;
  void onUpdate() override;

 private:
  fb::Routine StartUp();
  void zoomByWheel(const fb::Input& input);
  void turnByOneFinger(const fb::Input& input);
  void zoomByPinch(const fb::Input& input);
  void turnByTwoFingers(const fb::Input& input);
};

}  // namespace game
