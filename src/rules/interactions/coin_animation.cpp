/*
 * Flies an icon to a target on each activation and hands over to the target on arrival. The
 * tween's completion callback joins the two halves, and deactivating the icon at the end lets the
 * next activation start a new flight.
 */
#include "interactions/coin_animation.hpp"

#include "audio_haptics/qz_vibrations_manager.hpp"
#include "platform/engine.hpp"

namespace game {

void CoinAnimation::describe(fb::TypeBuilder<CoinAnimation>& t) { t.FB_FIELD(target).FB_FIELD(easeType); }

void CoinAnimation::onEnable() {
  if (!target) {
    engine().log("CoinAnimation '" + gameObject().path() + "': target is not set; the icon stays put");
    return;
  }
  // The callback checks this reference because the icon may be gone when the flight ends.
  fb::Ref<CoinAnimation> self = this;
  fb::TweenOptions flight;
  flight.ease = easeType;
  // Real time keeps the icon moving at time scale 0.
  flight.realtime = true;
  flight.onComplete = [self] {
    if (CoinAnimation* icon = self.get()) icon->arrive();
  };
  engine().tweens().move(gameObject(), target->transform().position(), 0.6f, std::move(flight));
}

// Both pops start together, as authored, and both drive the scale while they run.
void CoinAnimation::arrive() {
  if (fb::GameObject* reached = target.get()) {
    reached->setActive(true);
    engine().tweens().scale(*reached, fb::Vec3(1.4f), 0.1f);
    engine().tweens().scale(*reached, fb::Vec3(1), 0.2f);
  }
  if (QZVibrationsManager::Instance) QZVibrationsManager::Instance->MediumImpact();
  gameObject().setActive(false);
}

FB_REGISTER_COMPONENT(CoinAnimation)

}  // namespace game
