/*
 * Holds back game input while the pause screen is up and offers resuming, restarting and going
 * home. onEnable and onDisable form a pair: the back button and the input rig that one turns off
 * are turned on again by the other, whichever button ends the screen. Time scale and audio are set
 * back by the resume button alone.
 */
#include "gameplay/screen_pause.hpp"

#include "ads/qz_ads_manager.hpp"
#include "audio_haptics/button_feedback.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_scene_loader.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

namespace {
void requestInterstitial() {
  if (QZAdsManager::Instance) QZAdsManager::Instance->ShowInterstitialAd(false, {});
}

// Takes a pointer to the member instead of the name itself, so the name is read only after
// AppDataManager is known to exist and callers need no check.
void loadScene(const std::string AppDataManager::*scene) {
  if (QZSceneLoader::Instance && AppDataManager::Instance)
    QZSceneLoader::Instance->LoadScene(AppDataManager::Instance.get()->*scene);
}
}  // namespace

void Screen_Pause::describe(fb::TypeBuilder<Screen_Pause>& t) {
  t.FB_FIELD(titleName).FB_FIELD(inputRig);
  t.FB_OP(Button_ResumeClicked)
      .FB_OP(Button_RestartClicked)
      .FB_OP(Button_HomeClicked);
}

FB_REGISTER_COMPONENT(Screen_Pause)

void Screen_Pause::onEnable() {
  requestInterstitial();
  if (TopBar::Instance) {
    if (TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
    TopBar::Instance->HideButtonBack();
  }
  if (inputRig) inputRig->setEnabled(false);
}

void Screen_Pause::onDisable() {
  if (TopBar::Instance) TopBar::Instance->ShowButtonBack();
  if (inputRig) inputRig->setEnabled(true);
}

void Screen_Pause::Button_ResumeClicked() {
  // Input is not touched in this method; onDisable turns it back on when the screen goes.
  if (GUIManager::Instance) GUIManager::Instance->Back();
  if (GameManager::Instance) GameManager::Instance->ResumeGame();
  setTimeScale(engine().time(), TimeScale::Normal);
  engine().audio().setPaused(false);
  buttonFeedback();
}

void Screen_Pause::Button_RestartClicked() {
  loadScene(&AppDataManager::SCENE_GAMEPLAY);
  buttonFeedback();
}

void Screen_Pause::Button_HomeClicked() {
  buttonFeedback();
  requestInterstitial();
  loadScene(&AppDataManager::SCENE_MAIN);
}

}  // namespace game
