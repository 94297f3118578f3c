/*
 * Walks the player from the input axes and turns contacts with tagged zones into actions on items.
 * Entering a zone stores it, and for pick and move zones also its parent as `handItem`, then arms
 * the shared hand button with the matching action. The tap runs that action, which hides the zone
 * and the button, turns the player and sets the item or the camera moving. A drop zone brings no
 * item, so a drop acts on whatever the last pick or move contact stored.
 */
#include "interactions/player_controller.hpp"

#include <algorithm>

#include "interactions/player_hand_item_movement.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_advance.hpp"
#include "level_play/level_handler.hpp"
#include "platform/character_controller.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/singleton.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace game {

fb::Ref<PlayerController> PlayerController::Instance;

namespace {

constexpr const char* kPickTag = "PickItem";
constexpr const char* kDropTag = "DropItem";
constexpr const char* kMoveTag = "MoveItem";
constexpr const char* kPickPose = "Pick";
constexpr const char* kWalkPose = "Walk";
constexpr float kTurnSeconds = 0.5f;
constexpr float kDropHandOverSeconds = 1.5f;
constexpr float kMoveHandOverSeconds = 0.5f;
constexpr float kDropPoseSeconds = 0.7f;
constexpr float kWalkingSpeed = 0.05f;  // below this the character counts as standing

bool isZoneTag(const fb::GameObject& object) {
  return object.compareTag(kPickTag) || object.compareTag(kDropTag) || object.compareTag(kMoveTag);
}

// Both name and type must match, so a parameter called "Walk" of another type does not count.
bool declaresBool(const fb::Animator& animator, const std::string& name) {
  return std::any_of(animator.parameters.begin(), animator.parameters.end(), [&](const fb::AnimatorParameter& p) {
    return p.name == name && p.type == fb::AnimatorParameterType::Bool;
  });
}

fb::Button* handButton() {
  GameManager* game = GameManager::Instance.get();
  return game ? game->button_Hand.get() : nullptr;
}

/// Forward and right on the floor as the walking view shows them: the third-person camera's
/// heading while it is active, else the world's axes.
void viewAxes(fb::Vec3& forward, fb::Vec3& right) {
  // This default stays when there is no active camera and when the camera looks almost straight up
  // or down.
  forward = fb::Vec3(0, 0, 1);
  GameManager* game = GameManager::Instance.get();
  if (fb::GameObject* view = game ? game->thirdPersonCamera.get() : nullptr; view && view->activeInHierarchy()) {
    fb::Vec3 look = view->transform().forward();
    // Without its height the heading lies on the floor: a view 45° down, (0, -0.71, 0.71), becomes
    // (0, 0, 0.71) and then (0, 0, 1), so the tilt does not slow the walk.
    look.y = 0;
    // A near-vertical view leaves almost no floor component, and normalizing a zero vector would
    // divide by zero.
    if (glm::length(look) > 1e-4f) forward = glm::normalize(look);
  }
  // Up crossed with forward gives right in this order: forward (0, 0, 1) yields (1, 0, 0).
  // Swapping the operands would mirror the sideways steps.
  right = glm::cross(fb::Vec3(0, 1, 0), forward);
}

}  // namespace

void PlayerController::describe(fb::TypeBuilder<PlayerController>& t) {
  t.FB_FIELD(currentItem).FB_FIELD(playerHandItemsList).FB_FIELD(walkSpeed);
  t.FB_OP(Enable_Hand)
      .FB_OP(Disabale_Hand)
      .FB_OP(PickItems)
      .FB_OP(DropItem)
      .FB_OP(MoveItem)
      .FB_OP(PickItem_Method)
      .FB_OP(DropItem_Method)
      .FB_OP(MoveItem_Method);
}

void PlayerController::onCreate() {
  fb::registerIfVacant(Instance, *this);
  // Looked up once; the walk and pick poses both go through this reference and do nothing when it
  // is empty.
  playerAnimator = getComponent<fb::Animator>();
}

// --- Walking ----------------------------------------------------------------------------------

void PlayerController::onUpdate() { walkFromAxes(); }

void PlayerController::walkFromAxes() {
  auto* body = getComponent<fb::CharacterController>();
  if (!body) return;
  const fb::Input& input = engine().input();
  fb::Vec2 stick(input.axis("Horizontal"), input.axis("Vertical"));
  // Both axes at full give a length of 1.41, cut here to 1 so that diagonals are no faster.
  // Shorter input keeps its length: a half-pushed stick walks at half of `walkSpeed`.
  if (glm::length(stick) > 1) stick = glm::normalize(stick);
  fb::Vec3 forward, right;
  viewAxes(forward, right);
  body->setDesiredVelocity((right * stick.x + forward * stick.y) * walkSpeed);
  // The pose follows the speed the body reports, not the stick. An animator without a Walk bool is
  // left alone.
  if (fb::Animator* animator = playerAnimator.get(); animator && declaresBool(*animator, kWalkPose))
    animator->setBool(kWalkPose, body->speed() > kWalkingSpeed);
}

// --- Zone contacts ----------------------------------------------------------------------------

void PlayerController::onTriggerBegin(fb::GameObject& other) {
  if (other.compareTag(kPickTag)) {
    trigger_PickItem = &other;
    // The item is the zone's parent, so hiding the zone later leaves the item itself active.
    handItem = other.parent();
    PickItems();
  } else if (other.compareTag(kDropTag)) {
    // `handItem` is left as it is: it still holds the item to be dropped.
    trigger_DropItem = &other;
    DropItem();
  } else if (other.compareTag(kMoveTag)) {
    // Move zones share `trigger_PickItem` and `handItem` with pick zones, so the latest contact of
    // either kind replaces the one before.
    trigger_PickItem = &other;
    handItem = other.parent();
    MoveItem();
  }
}

void PlayerController::onTriggerEnd(fb::GameObject& other) {
  // The tag check keeps contacts with unrelated triggers from taking the button away.
  if (isZoneTag(other)) Disabale_Hand();
}

// --- The hand button --------------------------------------------------------------------------

void PlayerController::Enable_Hand() {
  fb::Button* button = handButton();
  if (!button) {
    engine().log("PlayerController: GameManager.button_Hand is not set; the hand button cannot be shown");
    return;
  }
  button->gameObject().setActive(true);
  // Old listeners go before a new one is added; otherwise one tap would also run the actions of
  // zones entered earlier.
  button->onClick.removeAllListeners();
}

void PlayerController::Disabale_Hand() { hideHandButton(); }

void PlayerController::hideHandButton() {
  if (fb::Button* button = handButton()) button->gameObject().setActive(false);
}

void PlayerController::PickItems() { showHandButtonFor(&PlayerController::PickItem_Method); }
void PlayerController::DropItem() { showHandButtonFor(&PlayerController::DropItem_Method); }
void PlayerController::MoveItem() { showHandButtonFor(&PlayerController::MoveItem_Method); }

void PlayerController::showHandButtonFor(void (PlayerController::*action)()) {
  Enable_Hand();
  fb::Button* button = handButton();
  // `Enable_Hand` has logged the missing button by now, so this return is silent.
  if (!button) return;
  fb::Ref<PlayerController> self(this);
  button->onClick.addListener([self, action] {
    if (PlayerController* player = self.get()) (player->*action)();
  });
}

// --- The three actions ------------------------------------------------------------------------

void PlayerController::PickItem_Method() {
  hideHandItems();
  // The pick turns the Pick bool on, and it stays on until a drop turns it off.
  startRoutine(PlayerAnimation_Delay(kPickPose, true, 0));
  // Zone and item are held in locals, so the turn at the end still uses this pick's zone if the
  // advance changes the fields.
  fb::GameObject* zone = trigger_PickItem.get();
  fb::GameObject* item = handItem.get();
  LevelHandler* level = LevelHandler::Instance.get();
  if (auto* mover = item ? item->getComponent<PlayerHandItemMovement>() : nullptr)
    mover->Move(level ? level->playerParentPosition.get() : nullptr);
  else
    engine().log("PlayerController: the item of the pick zone has no PlayerHandItemMovement");
  if (item) recordItem("itemPicked", *item);
  if (zone) zone->setActive(false);
  // Hidden before the advance, so a next task that arms the same button leaves it shown.
  hideHandButton();
  advanceTaskList(*this);
  if (zone) turnToFace(*zone);
}

void PlayerController::DropItem_Method() {
  hideHandItems();
  fb::GameObject* zone = trigger_DropItem.get();
  if (zone) zone->setActive(false);
  // The item sets off at once, while the Pick pose ends 0.7 s of real time later.
  startRoutine(PlayerAnimation_Delay(kPickPose, false, kDropPoseSeconds));
  hideHandButton();
  fb::GameObject* item = handItem.get();
  auto* mover = item ? item->getComponent<PlayerHandItemMovement>() : nullptr;
  if (mover) {
    LevelHandler* level = LevelHandler::Instance.get();
    mover->Move(level ? level->itemPosition.get() : nullptr);
    recordItem("itemDropped", *item);
    // Unlike the pick, a drop does not call `advanceTaskList` itself; it passes the item, the
    // camera position and 1.5 s to the game manager.
    if (GameManager* game = GameManager::Instance.get())
      game->CameraMovement(item, mover->cameraLerpPos.get(), kDropHandOverSeconds);
  } else {
    engine().log("PlayerController: a drop with no picked item that carries a PlayerHandItemMovement");
  }
  if (zone) turnToFace(*zone);
}

void PlayerController::MoveItem_Method() {
  fb::GameObject* zone = trigger_PickItem.get();
  if (zone) zone->setActive(false);
  hideHandButton();
  fb::GameObject* item = handItem.get();
  auto* mover = item ? item->getComponent<PlayerHandItemMovement>() : nullptr;
  if (!mover) engine().log("PlayerController: the item of the move-to zone has no PlayerHandItemMovement");
  GameManager* game = GameManager::Instance.get();
  // The mover only supplies the camera position here: the item is not told to move, and without a
  // mover the call still goes out with a null position.
  if (game && item) game->CameraMovement(item, mover ? mover->cameraLerpPos.get() : nullptr, kMoveHandOverSeconds);
  if (zone) turnToFace(*zone);
}

void PlayerController::hideHandItems() {
  // List entries may be empty references, which are skipped.
  for (auto& model : playerHandItemsList)
    if (model) model->setActive(false);
}

void PlayerController::turnToFace(const fb::GameObject& zone) {
  fb::TweenOptions options;
  options.fastRotation = true;
  // The target is the zone's own orientation, not the direction towards it, so the way the zone is
  // rotated in the scene decides where the player ends up facing.
  engine().tweens().rotate(gameObject(), zone.transform().eulerAngles(), kTurnSeconds, options);
}

void PlayerController::recordItem(const char* event, const fb::GameObject& item) {
  if (fb::Trace* t = engine().trace()) t->record(event, {{"object", item.path()}});
}

// --- The pose ---------------------------------------------------------------------------------

fb::Routine PlayerController::PlayerAnimation_Delay(std::string stateName, bool state, float animationDelay) {
  // The routine owns its copy of `stateName`, since the caller has moved on by the time the wait
  // ends.
  co_await fb::WaitRealtime(animationDelay);
  SetPlayerStateAnimation(stateName, state);
}

void PlayerController::SetPlayerStateAnimation(const std::string& stateName, bool state) {
  if (fb::Animator* animator = playerAnimator.get()) animator->setBool(stateName, state);
}

FB_REGISTER_COMPONENT(PlayerController)

}  // namespace game
