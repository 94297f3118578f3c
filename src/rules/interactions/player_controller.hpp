#pragma once
// The player character's hand and held-item controller.
#include <string>
#include <vector>

#include "platform/animation.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

enum class ITEMS : int { Monitor = 0, LCD = 1, Mobile = 2, Laptop = 3 };

/// Sits on the player character, next to its Animator, its trigger collider and its
/// CharacterController. Trigger zones tagged "PickItem", "DropItem" or "MoveItem" show the
/// shared hand button (`GameManager::button_Hand`) while the character stands in them; the button
/// then picks the zone's item up (it flies to the level's holding point and the task list
/// advances), drops the carried item at the level's item place (the task camera takes over 1.5 s
/// later), or hands the view to the task camera focused on the zone's item (0.5 s later).
///
/// It also walks the character: every frame it sends the CharacterController the way the axes
/// "Horizontal" and "Vertical" point, seen from the third-person camera, at `walkSpeed`, and
/// keeps the animator's bool "Walk" (when declared) true while the character really moves.
class PlayerController : public fb::Component {
  FB_COMPONENT(PlayerController)
 public:
  /// The first PlayerController created; a later one neither replaces it nor is destroyed.
  static fb::Ref<PlayerController> Instance;

  fb::Ref<fb::Animator> playerAnimator;  // the Animator of this object, looked up when created
  ITEMS currentItem = ITEMS::Monitor;    // set by the task sequencer; not read here
  std::vector<fb::Ref<fb::GameObject>> playerHandItemsList;  // hand models: every pick and drop hides them
  float walkSpeed = 3;                   // units a second at a full deflection of the axes

  static void describe(fb::TypeBuilder<PlayerController>& t);

  void onCreate() override;
  void onUpdate() override;
  void onTriggerBegin(fb::GameObject& other) override;
  void onTriggerEnd(fb::GameObject& other) override;

  /// Shows the hand button with no click listener of code left.
  void Enable_Hand();
  /// Hides the hand button; its listener stays.
  void Disabale_Hand();
  /// Show the hand button with exactly one listener: the pick, the drop or the move-to.
  void PickItems();
  void DropItem();
  void MoveItem();
  void PickItem_Method();
  void DropItem_Method();
  void MoveItem_Method();
  /// Waits `animationDelay` s of real time, then sets the animator bool.
  fb::Routine PlayerAnimation_Delay(std::string stateName, bool state, float animationDelay);
  void SetPlayerStateAnimation(const std::string& stateName, bool state);

 private:
  void walkFromAxes();
  void showHandButtonFor(void (PlayerController::*action)());
  void hideHandItems();
  void hideHandButton();
  void turnToFace(const fb::GameObject& zone);
  void recordItem(const char* event, const fb::GameObject& item);

  fb::Ref<fb::GameObject> trigger_PickItem;  // zone of the last pick or move-to contact
  fb::Ref<fb::GameObject> trigger_DropItem;  // zone of the last drop contact
  fb::Ref<fb::GameObject> handItem;          // parent of trigger_PickItem: the item a drop acts on
};

}  // namespace game

FB_ENUM(game::ITEMS, FB_ENUM_VALUE(game::ITEMS, Monitor), FB_ENUM_VALUE(game::ITEMS, LCD),
        FB_ENUM_VALUE(game::ITEMS, Mobile), FB_ENUM_VALUE(game::ITEMS, Laptop))
