/*
 * Brings an item to a destination in three stages. Move() checks the destination and starts a
 * routine; the routine waits, detaches the item's parent object and starts a position tween; the
 * tween's completion calls land(), which fixes the item in place. Destination and component are
 * held as handles across the waits and tested again before use, since either may be destroyed
 * meanwhile.
 */
#include "interactions/player_hand_item_movement.hpp"

#include <algorithm>

#include "audio_haptics/qz_sound_manager.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/tween.hpp"

namespace game {

namespace {

constexpr double kFlightDelaySeconds = 0.45;

}  // namespace

void PlayerHandItemMovement::describe(fb::TypeBuilder<PlayerHandItemMovement>& t) {
  t.FB_FIELD(cameraLerpPos).FB_FIELD(movementSpeed);
}

void PlayerHandItemMovement::Move(fb::GameObject* parent) {
  if (!parent) {
    engine().log("PlayerHandItemMovement on '" + gameObject().path() +
                 "': no place to fly to (the level's playerParentPosition or itemPosition is not set)");
    return;
  }
  startRoutine(Move_Delay(parent));
}

fb::Routine PlayerHandItemMovement::Move_Delay(fb::Ref<fb::GameObject> parent) {
  co_await fb::WaitRealtime(kFlightDelaySeconds);
  // The holder is detached, not the item, which stays under it until land() attaches it to the
  // destination.
  if (fb::GameObject* holder = gameObject().parent()) holder->setParent(nullptr, true);
  else engine().log("PlayerHandItemMovement on '" + gameObject().path() + "': the item has no parent object");
  if (QZSoundManager* sound = QZSoundManager::Instance.get()) sound->Play(SoundType::Pick);
  if (!parent) co_return;  // the destination went while the item waited
  fb::TweenOptions options;
  options.realtime = true;
  fb::Ref<PlayerHandItemMovement> self(this);
  options.onComplete = [self, parent] {
    if (self && parent) self->land(*parent);
  };
  // The target position is read once, here; a negative duration becomes 0.
  engine().tweens().move(gameObject(), parent->transform().position(), std::max(0.0f, movementSpeed), options);
}

void PlayerHandItemMovement::land(fb::GameObject& parent) {
  if (auto* body = getComponent<fb::Rigidbody>()) body->isKinematic = true;
  if (auto* box = getComponent<fb::BoxCollider>()) box->setEnabled(false);
  gameObject().setParent(&parent, false);
  // These local values are written after the new parent is set, because they are relative to it.
  transform().localPosition = fb::Vec3(0);
  transform().localRotation = fb::identityRotation();
  if (fb::Trace* t = engine().trace()) t->record("itemLanded", {{"object", gameObject().path()}});
}

FB_REGISTER_COMPONENT(PlayerHandItemMovement)

}  // namespace game
