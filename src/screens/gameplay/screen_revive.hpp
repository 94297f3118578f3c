#pragma once
// The revive offer shown when the countdown runs out.
#include <string>

#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// The revive offer (screen name Revive). The game controller opens it instead of the fail
/// screen when the player can pay its price or a rewarded video is loaded. Both revives go
/// through `GameManager::ReviveGame()`, whose Back closes this screen; declining leads to the
/// fail screen.
class Screen_Revive : public fb::Component {
  FB_COMPONENT(Screen_Revive)
 public:
  std::string titleName;  // written into the top bar when shown
  fb::Ref<fb::GameObject> button_noThanks;
  fb::Ref<fb::Text> text_reviveCurrencyCost;

  static void describe(fb::TypeBuilder<Screen_Revive>& t);

  /// Shows the decline button at once (restarting its own activation behaviour), the price and
  /// the title, so the bar never keeps the title of the screen shown before, and hides the top
  /// bar's back button, as the fail screen does.
  void onEnable() override;
  /// Shows the top bar's back button again.
  void onDisable() override;

  /// With at least the price in coins: time scale 1, the price taken, the level revived.
  /// With less nothing changes. Button sound and medium haptic either way.
  void Button_ReviveFromCurrencyClicked();
  /// A rewarded video; the level is revived only when it is watched to the end.
  void Button_ReviveFromVideoAdClicked();
  /// Closes the offer and opens the fail screen.
  void Button_NoThanksClicked();
  void Button_RestartClicked();  // the same level again
  /// For the screen's own scene data: shows the decline button 1 s of real time later.
  void EnableNoThanksButton();

 private:
  fb::Routine EnableNoThanksButtonAfterDelay();
};

}  // namespace game
