#pragma once
// A label that shows the player's coin balance.
#include <string>

#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// Writes `prefix` and `AppDataManager.COINS` in decimal into the text label on its object:
/// when it is shown and on every frame the balance differs from what it last wrote, so a win's
/// credit or a revive's price shows within a frame. Without a game data store it writes nothing.
class CoinBalance : public fb::Component {
  FB_COMPONENT(CoinBalance)
 public:
  std::string prefix;  // scene data: the words before the number, if any

  static void describe(fb::TypeBuilder<CoinBalance>& t);

  void onEnable() override;
  void onUpdate() override;

 private:
  void refresh(bool force);
  int shown_ = 0;
};

}  // namespace game
