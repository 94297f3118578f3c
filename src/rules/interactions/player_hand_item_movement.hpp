#pragma once
// An item the player can carry, or walk up to: its flight to where it is put.
#include "platform/handle.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

/// Sits on every carriable item (which also carries a Rigidbody and a BoxCollider, and always
/// stands under a parent object). `Move(parent)`: 0.45 s of real time later the item's parent
/// object becomes a top-level object (keeping its place), the pick sound plays and the item
/// flies to `parent` in `movementSpeed` s of real time; on landing it turns kinematic, its box
/// collider goes off, and it sits under `parent` at local zero with no rotation of its own.
class PlayerHandItemMovement : public fb::Component {
  FB_COMPONENT(PlayerHandItemMovement)
 public:
  fb::Ref<fb::GameObject> cameraLerpPos;  // where the task camera travels when this item is dropped or moved to
  float movementSpeed = 0.15f;            // the flight's duration in seconds (not a speed)

  static void describe(fb::TypeBuilder<PlayerHandItemMovement>& t);

  void Move(fb::GameObject* parent);

 private:
  fb::Routine Move_Delay(fb::Ref<fb::GameObject> parent);
  void land(fb::GameObject& parent);
};

}  // namespace game
