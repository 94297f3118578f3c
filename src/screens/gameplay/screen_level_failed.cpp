/*
 * Presents a lost level and offers the ways out of it. Activation titles the top bar, hides its
 * back button, asks for an interstitial and starts a routine that sets up the background and
 * restores normal time. From there the player can watch a video to revive the game, or load the
 * gameplay or main scene through the scene loader.
 */
#include "gameplay/screen_level_failed.hpp"

#include "ads/qz_ads_manager.hpp"
#include "audio_haptics/button_feedback.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "ui_framework/qz_scene_loader.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

namespace {
void setActive(const fb::Ref<fb::Image>& image, bool active) {
  if (image) image->gameObject().setActive(active);
}

// The member pointer picks which scene name to read from AppDataManager, so restart and home share
// one path. Time scale and button feedback are handled even when no loader or app data exists and
// nothing is loaded.
void loadScene(const fb::Component& from, const std::string AppDataManager::*scene) {
  setTimeScale(from.engine().time(), TimeScale::Normal);
  if (QZSceneLoader::Instance && AppDataManager::Instance)
    QZSceneLoader::Instance->LoadScene(AppDataManager::Instance.get()->*scene);
  buttonFeedback();
}
}  // namespace

void reviveCurrentGame() {
  // The video may end after the player has left the level; then there is nothing to revive.
  if (GameManager* game = GameManager::Instance.get()) game->ReviveGame();
}

void Screen_LevelFailed::describe(fb::TypeBuilder<Screen_LevelFailed>& t) {
  t.FB_FIELD(titleName)
      .FB_FIELD(image_BackGround)
      .FB_FIELD(image_Mission)
      .FB_FIELD(text_levelNumber)
      .FB_FIELD(text_bestTime)
      .FB_FIELD(text_currentTime)
      .FB_FIELD(text_coinsGained);
  t.FB_OP(Button_WatchVideoClicked)
      .FB_OP(Button_RestartClicked)
      .FB_OP(Button_HomeClicked);
}

FB_REGISTER_COMPONENT(Screen_LevelFailed)

void Screen_LevelFailed::onEnable() {
  startRoutine(ShowMainBg());
  if (TopBar::Instance) {
    if (TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
    TopBar::Instance->HideButtonBack();
  }
  if (QZAdsManager::Instance) QZAdsManager::Instance->ShowInterstitialAd(false, {});
}

void Screen_LevelFailed::onDisable() {
  // Undoes the HideButtonBack of onEnable; without it the next screen would have a top bar with no
  // back button.
  if (TopBar::Instance) TopBar::Instance->ShowButtonBack();
}

// The wait counts real time, so the routine continues even while game time is stopped.
fb::Routine Screen_LevelFailed::ShowMainBg() {
  co_await fb::WaitRealtime(0);  // after the game controller has frozen the scene
  setTimeScale(engine().time(), TimeScale::Normal);
  setActive(image_BackGround, true);
  setActive(image_Mission, false);
  if (QZSoundManager::Instance) QZSoundManager::Instance->Play(SoundType::Pick);
}

void Screen_LevelFailed::Button_WatchVideoClicked() {
  // The callback is a free function that holds no pointer to this screen, so it can run after the
  // screen is gone.
  if (QZAdsManager::Instance) QZAdsManager::Instance->ShowVideoAd(reviveCurrentGame, {});
}

void Screen_LevelFailed::Button_RestartClicked() { loadScene(*this, &AppDataManager::SCENE_GAMEPLAY); }

void Screen_LevelFailed::Button_HomeClicked() { loadScene(*this, &AppDataManager::SCENE_MAIN); }

}  // namespace game
