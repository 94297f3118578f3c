#pragma once
// The screwdriver: flies to the current task's screw, is tapped, spins, and goes on to the next.
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

/// Sits on the screwdriver's scene object with a box collider (the tap's target) and an
/// `ObjectRotator` (the spin). Made a top-level object on every activation.
///
/// Cycle: waiting for a tap (collider on, `canvas` shown) → driving (collider off, `canvas`
/// hidden; 0.5 s still, then 1.5 s spinning at `speed`, real time) → advance, then `Move()` to the
/// newly started task's `screwDriverTarget`. From the cycle that drives screw `totalScrewNumber`
/// on it shrinks to nothing over 0.5 s. An advance that falls due while the level has failed
/// waits for the revive.
class Screw_Driver : public fb::Component {
  FB_COMPONENT(Screw_Driver)
 public:
  fb::Ref<fb::GameObject> canvas;  // hidden while driving
  int totalScrewNumber = 4;
  float speed = 50;  // rotator speed while driving

  static void describe(fb::TypeBuilder<Screw_Driver>& t);

  void onCreate() override;
  void authoringProblems(std::vector<fb::AuthoringProblem>& out) const override;
  void onEnable() override;
  void onStart() override;
  void onPointerDown() override;

  /// Back to the first-frame rotation, then a 0.5 s flight to the current task's
  /// `screwDriverTarget` that enables the collider on arrival; a task naming none leaves it put.
  void Move();

  int screwsDriven() const { return screwNumber; }

 private:
  void Start_Screw();
  fb::Routine StartScrew();
  void setColliderEnabled(bool enabled);
  void setSpin(float rotatorSpeed);

  int screwNumber = 0;
  fb::Quat objectRotation = fb::identityRotation();
};

}  // namespace game
