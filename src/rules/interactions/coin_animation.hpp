#pragma once
// A coin icon that flies to its target.
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/tween.hpp"

namespace game {

/// Each time it becomes active the icon flies to `target`'s world position in 0.6 s of real
/// time with `easeType`. On arrival `target` appears and pops (to 1.4 in 0.1 s and back to 1 in
/// 0.2 s, both started together), a medium haptic plays and the icon goes inactive.
class CoinAnimation : public fb::Component {
  FB_COMPONENT(CoinAnimation)
 public:
  fb::Ref<fb::GameObject> target;
  fb::Ease easeType = fb::Ease::Default;

  static void describe(fb::TypeBuilder<CoinAnimation>& t);
  void onEnable() override;

 private:
  void arrive();
};

}  // namespace game
