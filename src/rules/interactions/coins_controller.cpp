/*
 * Collects a coin in two steps joined by a tween: a vehicle's contact starts the rise, and the end
 * of the rise counts the pickup and hides the coin. The flying flag spans both steps, so a coin
 * counts once per flight.
 */
#include "interactions/coins_controller.hpp"

#include "audio_haptics/qz_sound_manager.hpp"
#include "level_play/game_manager.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

void CoinsController::describe(fb::TypeBuilder<CoinsController>& t) { t.FB_OP(OnCompleteDestination); }

void CoinsController::onTriggerBegin(fb::GameObject& other) {
  if (!other.compareTag("Vehicle") || flying_) return;
  flying_ = true;
  if (QZSoundManager::Instance) QZSoundManager::Instance->Play(SoundType::Fail);
  fb::Ref<CoinsController> self = this;
  fb::TweenOptions rise;
  rise.ease = fb::Ease::Linear;
  rise.onComplete = [self] {
    if (CoinsController* coin = self.get()) coin->OnCompleteDestination();
  };
  engine().tweens().moveY(gameObject(), 400, 4, std::move(rise));
}

void CoinsController::OnCompleteDestination() {
  // Lowered so that a coin activated again can be collected again.
  flying_ = false;
  GameManager* game = GameManager::Instance.get();
  if (game) game->CoinsPicked();
  // The count is read after the pickup was added; without a game manager it is recorded as 0.
  if (fb::Trace* t = engine().trace())
    t->record("coinPicked", {{"object", gameObject().path()},
                             {"collected", static_cast<std::int64_t>(game ? game->collectedCoin : 0)}});
  gameObject().setActive(false);
}

FB_REGISTER_COMPONENT(CoinsController)

}  // namespace game
