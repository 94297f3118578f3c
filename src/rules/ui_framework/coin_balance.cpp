#include "ui_framework/coin_balance.hpp"

#include <string>

#include "level_play/app_data_manager.hpp"

namespace game {

void CoinBalance::describe(fb::TypeBuilder<CoinBalance>& t) { t.FB_FIELD(prefix); }

FB_REGISTER_COMPONENT(CoinBalance)

void CoinBalance::onEnable() { refresh(true); }

void CoinBalance::onUpdate() { refresh(false); }

// The balance is read from the store every frame, a lookup (the store front keeps its values in
// memory); the label's text is only replaced when the number changed, so a steady balance does
// not reshape it.
void CoinBalance::refresh(bool force) {
  const AppDataManager* appData = AppDataManager::Instance.get();
  fb::Text* label = getComponent<fb::Text>();
  if (!appData || !label) return;
  const int coins = appData->COINS();
  if (!force && coins == shown_) return;
  shown_ = coins;
  label->text = prefix + std::to_string(coins);
}

}  // namespace game
