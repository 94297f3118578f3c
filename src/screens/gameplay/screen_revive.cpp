/*
 * Runs the offer between a level that ran out of time and its fail screen: pay coins, watch a
 * rewarded video, decline or restart. The coin path checks balance and level state itself before
 * it changes anything, while the video path hands the revive to the ads manager as a callback.
 * Showing and hiding the screen hide and restore the top bar's back button as a pair.
 */
#include "gameplay/screen_revive.hpp"

#include <string>

#include "ads/qz_ads_manager.hpp"
#include "audio_haptics/button_feedback.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_advance.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_scene_loader.hpp"
#include "ui_framework/top_bar.hpp"
#include "gameplay/screen_level_failed.hpp"

namespace game {

namespace {
constexpr double kNoThanksDelaySeconds = 1;
}  // namespace

void Screen_Revive::describe(fb::TypeBuilder<Screen_Revive>& t) {
  t.FB_FIELD(titleName)
      .FB_FIELD(button_noThanks)
      .FB_FIELD(text_reviveCurrencyCost);
  t.FB_OP(Button_ReviveFromCurrencyClicked)
      .FB_OP(Button_ReviveFromVideoAdClicked)
      .FB_OP(Button_NoThanksClicked)
      .FB_OP(Button_RestartClicked)
      .FB_OP(EnableNoThanksButton);
}

FB_REGISTER_COMPONENT(Screen_Revive)

void Screen_Revive::onEnable() {
  if (button_noThanks) {
    // Switching off first gives a button that is already active a real change from inactive to
    // active.
    button_noThanks->setActive(false);
    button_noThanks->setActive(true);
  }
  if (text_reviveCurrencyCost && AppDataManager::Instance)
    text_reviveCurrencyCost->text = std::to_string(AppDataManager::Instance->reviveCurrencyCost);
  if (TopBar::Instance && TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
  // Back would uncover the HUD of a level whose time ran out.
  if (TopBar::Instance) TopBar::Instance->HideButtonBack();
}

void Screen_Revive::onDisable() {
  if (TopBar::Instance) TopBar::Instance->ShowButtonBack();
}

void Screen_Revive::Button_ReviveFromCurrencyClicked() {
  AppDataManager* appData = AppDataManager::Instance.get();
  // A balance equal to the price is enough: at a price of 100, 100 coins pass and leave 0, while
  // 99 skip the block and only get the button feedback.
  if (appData && appData->COINS() >= appData->reviveCurrencyCost) {
    if (levelAwaitsRevive()) {
      setTimeScale(engine().time(), TimeScale::Normal);
      appData->SetCOINS(appData->COINS() - appData->reviveCurrencyCost);
      GameManager::Instance->ReviveGame();  // its Back closes this screen
    } else {
      // Nothing to revive: the offer closes without taking the price.
      engine().log("Screen_Revive: no failed level to revive; no coins taken");
      if (GUIManager::Instance) GUIManager::Instance->Back();
    }
  }
  buttonFeedback();
}

void Screen_Revive::Button_ReviveFromVideoAdClicked() {
  if (QZAdsManager::Instance) QZAdsManager::Instance->ShowVideoAd(reviveCurrentGame, {});
  buttonFeedback();
}

void Screen_Revive::Button_NoThanksClicked() {
  if (GUIManager* gui = GUIManager::Instance.get()) {
    // Back must come first: it closes the screen on top, so in the other order it would close the
    // fail screen just opened.
    gui->Back();
    gui->OpenScreenExplicitly(QZScreenName::Lose);
  }
  buttonFeedback();
}

void Screen_Revive::Button_RestartClicked() {
  setTimeScale(engine().time(), TimeScale::Normal);
  buttonFeedback();
  if (QZSceneLoader::Instance && AppDataManager::Instance)
    QZSceneLoader::Instance->LoadScene(AppDataManager::Instance->SCENE_GAMEPLAY);
}

void Screen_Revive::EnableNoThanksButton() { startRoutine(EnableNoThanksButtonAfterDelay()); }

// Waits in real time, so a stopped or slowed time scale does not stretch the delay. The button is
// tested after the wait because it may be gone by then.
fb::Routine Screen_Revive::EnableNoThanksButtonAfterDelay() {
  co_await fb::WaitRealtime(kNoThanksDelaySeconds);
  if (button_noThanks) button_noThanks->setActive(true);
}

}  // namespace game
