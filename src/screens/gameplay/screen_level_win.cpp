/*
 * Runs the end of a won level: shows and stores the results, pays out the coins and leads on to
 * the next scene. Show is the hub; it writes the texts and records directly, then starts separate
 * routines for the celebration, the stars and the delayed credit. pendingCoins_ joins the ways to
 * pay: Show fills it, and whichever comes first of the delay, another Show or onDisable empties it
 * through creditCoins, so no win is paid twice. The timed waits count real time and so do not
 * depend on the time scale, which ShowMainBg sets back to normal.
 */
#include "gameplay/screen_level_win.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ads/qz_ads_manager.hpp"
#include "audio_haptics/button_feedback.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "platform/world.hpp"
#include "ui_framework/qz_scene_loader.hpp"
#include "ui_framework/top_bar.hpp"
#include "menus/qz_rate_manager.hpp"

namespace game {

namespace {
constexpr double kCoinCreditDelaySeconds = 0.75;
constexpr float kStarScaleSeconds = 0.3f;
constexpr double kStarIntervalSeconds = 0.5;
constexpr double kCoinIntervalSeconds = 0.1;
constexpr int kStarSound = 7;  // a sound number of its own; plays only if the table has it
constexpr int kRatingSession = 2;

// An image that is not wired is passed over, so callers need no test of their own; setText does
// the same for labels.
void setActive(const fb::Ref<fb::Image>& image, bool active) {
  if (image) image->gameObject().setActive(active);
}

void setText(const fb::Ref<fb::Text>& label, std::string text) {
  if (label) label->text = std::move(text);
}
}  // namespace

void Screen_LevelWin::describe(fb::TypeBuilder<Screen_LevelWin>& t) {
  t.FB_FIELD(titleName)
      .FB_FIELD(text_coinsGained)
      .FB_FIELD(image_BackGround)
      .FB_FIELD(image_Mission)
      .FB_FIELD(coinsGained)
      .FB_FIELD(image_starFill)
      .FB_FIELD(image_coinsPrefabList)
      .FB_FIELD(image_coinsPrefabListDouble)
      .FB_FIELD(coinsPrafab)
      .FB_FIELD(text_currentLevel)
      .FB_FIELD(text_bestTime)
      .FB_FIELD(text_currentTime)
      .FB_FIELD(text_coinsDoubled)
      .FB_FIELD(buttonNewRecord)
      .FB_FIELD(buttonDoubleCoins);
  t.FB_OP(Button_RestartClicked)
      .FB_OP(Button_NextLevelClicked)
      .FB_OP(Button_HomeClicked)
      .FB_OP(Button_DoubleCoinsClicked)
      .FB_OP(CoinsAnimation)
      .FB_OP(CoinsAnimation_Double)
      .FB_OP(DestroyCoins)
      .FB_OP(StopCoinsMovement);
}

FB_REGISTER_COMPONENT(Screen_LevelWin)

// --- Showing and hiding -----------------------------------------------------------------------

void Screen_LevelWin::onEnable() {
  if (!TopBar::Instance) return;
  if (TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
  TopBar::Instance->HideButtonBack();
}

void Screen_LevelWin::onDisable() {
  creditCoins();  // the delayed credit ends with the screen; the coins must not
  if (TopBar::Instance) TopBar::Instance->ShowButtonBack();
}

void Screen_LevelWin::Show(std::shared_ptr<Level> level, float levelTime, int coinGained, int achievedStars) {
  creditCoins();  // a second Show must not swallow the first one's coins
  coinsGained = coinGained;
  setText(text_coinsGained, fmt::format("EARNED CASH: {}", coinsGained));
  AppDataManager* appData = AppDataManager::Instance.get();
  // Counted before ShowMainBg is started, because that routine compares the new count with
  // kRatingSession.
  if (appData) appData->SetLEVEL_SESSIONS(appData->LEVEL_SESSIONS() + 1);
  else engine().log("Screen_LevelWin: no AppDataManager; the win is not counted and no coins are credited");
  recordResults(level, levelTime, achievedStars);
  startRoutine(ShowMainBg());
  startRoutine(ShowAchievedStars(achievedStars));
  if (appData) {
    // Set before the routine that pays it out is started, and only when there is a balance to pay
    // into.
    pendingCoins_ = coinsGained;
    startRoutine(AddCoinsAfterDelay());
  }
}

void Screen_LevelWin::recordResults(const std::shared_ptr<Level>& level, float levelTime, int achievedStars) {
  setText(text_currentTime, GameManager::FormatToTimeString(levelTime));
  LevelsManager* levels = LevelsManager::Instance.get();
  if (!levels || !level) {
    engine().log("Screen_LevelWin: no progression store or no level; stars and time are not recorded");
    // With nothing to compare against, this win's own time stands in as the best time and is not
    // marked as a record.
    setText(text_bestTime, GameManager::FormatToTimeString(levelTime));
    if (buttonNewRecord) buttonNewRecord->setActive(false);
    return;
  }
  // With 2 stars stored, a win with 3 stores 3, and a win with 1 leaves the 2.
  if (achievedStars > levels->GetLevelStarsAchieved(level)) levels->SetLevelStarsAchieved(level, achievedStars);
  // The time is what was left on the countdown, so more is better: with 40 s stored, 55 s is a
  // record, while 40 s again is not. The result is kept in a variable because the same comparison
  // would be false once the new time is stored.
  const bool newRecord = levelTime > levels->GetLevelTime(level);
  if (newRecord) levels->SetLevelTime(level, levelTime);
  // Read back after the possible write, so the label shows the new record or the older, better
  // time.
  setText(text_bestTime, GameManager::FormatToTimeString(levels->GetLevelTime(level)));
  if (buttonNewRecord) buttonNewRecord->setActive(newRecord);
}

// --- Celebration ------------------------------------------------------------------------------

fb::Routine Screen_LevelWin::ShowMainBg() {
  // This wait must not run on scaled time: at a time scale of 0 it would never end, and the next
  // line, which lifts the freeze, would not be reached.
  co_await fb::WaitRealtime(0);
  setTimeScale(engine().time(), TimeScale::Normal);
  setActive(image_BackGround, true);
  setActive(image_Mission, false);
  if (GameManager* game = GameManager::Instance.get(); game && game->confitiParticle)
    game->confitiParticle->setActive(true);
  AppDataManager* appData = AppDataManager::Instance.get();
  // Tested for equality, so the rating is asked for at exactly that count and not at later wins.
  if (appData && appData->LEVEL_SESSIONS() == kRatingSession) {
    if (QZRateManager* rate = QZRateManager::Instance.get()) rate->RateGame();
    else engine().log("Screen_LevelWin: no QZRateManager; the rating popup is not shown");
  }
}

fb::Routine Screen_LevelWin::ShowAchievedStars(int achieveStar) {
  // Limits the rating to the images there are: 3 stars with 2 images present 2. A rating of 0 or
  // less presents none.
  const int count = std::min(achieveStar, static_cast<int>(image_starFill.size()));
  for (int i = 0; i < count; ++i) {
    co_await fb::NextFrame();
    if (fb::Image* star = image_starFill[static_cast<std::size_t>(i)].get()) {
      star->gameObject().setActive(true);
      // Only the target scale is given, so a star visibly grows only if the scene holds it at a
      // smaller scale.
      engine().tweens().scale(star->gameObject(), fb::Vec3(1, 1, 1), kStarScaleSeconds);
    }
    // Outside the image test, so a star without an image still has its sound and its interval and
    // the rhythm holds.
    if (QZSoundManager::Instance) QZSoundManager::Instance->Play(kStarSound);
    co_await fb::WaitRealtime(kStarIntervalSeconds);
  }
}

// Both coin animations keep their handle in the same field, so StopCoinsMovement acts on the one
// started last.
void Screen_LevelWin::CoinsAnimation() { stopCoinsAnimation = startRoutine(CoinsAnimationOver(image_coinsPrefabList)); }

void Screen_LevelWin::CoinsAnimation_Double() {
  stopCoinsAnimation = startRoutine(CoinsAnimationOver(image_coinsPrefabListDouble));
}

// The list is taken by value because a coroutine keeps its parameters across its waits; a change
// to the screen's field meanwhile does not disturb the loop.
fb::Routine Screen_LevelWin::CoinsAnimationOver(std::vector<fb::Ref<fb::Image>> images) {
  for (const fb::Ref<fb::Image>& image : images) {
    co_await fb::NextFrame();
    setActive(image, true);
    co_await fb::WaitRealtime(kCoinIntervalSeconds);
  }
}

void Screen_LevelWin::DestroyCoins() {
  if (coinsPrafab) engine().world().destroy(&coinsPrafab->gameObject());
}

void Screen_LevelWin::StopCoinsMovement() {
  if (stopCoinsAnimation) stopRoutine(stopCoinsAnimation);
  // Emptying the handle turns a second call into a no-op.
  stopCoinsAnimation = {};
}

// --- Coins ------------------------------------------------------------------------------------

fb::Routine Screen_LevelWin::AddCoinsAfterDelay() {
  co_await fb::WaitRealtime(kCoinCreditDelaySeconds);
  // Pays whatever is pending at this moment. After two quick Shows, the first routine may pay the
  // second win's coins early; the second routine then finds 0.
  creditCoins();
}

void Screen_LevelWin::creditCoins() {
  if (pendingCoins_ == 0) return;
  const int coins = pendingCoins_;
  // Reset before the balance is written, so that a call coming back here during SetCOINS finds
  // nothing left to pay. With 200 in the balance and 50 pending, the balance becomes 250 and the
  // pending amount 0.
  pendingCoins_ = 0;
  if (AppDataManager* appData = AppDataManager::Instance.get()) appData->SetCOINS(appData->COINS() + coins);
}

// --- Buttons ----------------------------------------------------------------------------------

void Screen_LevelWin::Button_RestartClicked() {
  // Goes straight to the loader because LoadScene would request an interstitial. The selected
  // level is left alone, which is what makes the same level come up again.
  if (QZSceneLoader::Instance && AppDataManager::Instance)
    QZSceneLoader::Instance->LoadScene(AppDataManager::Instance->SCENE_GAMEPLAY);
  buttonFeedback();
}

void Screen_LevelWin::Button_NextLevelClicked() {
  // A click can come before ShowMainBg has got past its wait, so the scale is restored here too.
  setTimeScale(engine().time(), TimeScale::Normal);
  LevelsManager* levels = LevelsManager::Instance.get();
  AppDataManager* appData = AppDataManager::Instance.get();
  if (levels && appData) {
    // The selection changes only when there is a next level, and it has to change before the load
    // below.
    if (std::shared_ptr<Level> next = levels->GetNextLevel(appData->currentGameMode))
      levels->currentSelectedLevel = std::move(next);
    else
      engine().log(fmt::format("Screen_LevelWin: the {} mode has no levels; the selected level is played again",
                               levelTypeName(appData->currentGameMode)));
  }
  if (appData) LoadScene(appData->SCENE_GAMEPLAY);
  buttonFeedback();
}

void Screen_LevelWin::Button_HomeClicked() {
  setTimeScale(engine().time(), TimeScale::Normal);
  if (AppDataManager::Instance) LoadScene(AppDataManager::Instance->SCENE_MAIN);
  buttonFeedback();
}

void Screen_LevelWin::Button_DoubleCoinsClicked() {}

void Screen_LevelWin::LoadScene(const std::string& sceneName) {
  // The load below is requested whether or not there is an ads manager to ask.
  if (QZAdsManager::Instance) QZAdsManager::Instance->ShowInterstitialAd(false, {});
  if (QZSceneLoader::Instance) QZSceneLoader::Instance->LoadScene(sceneName);
  else engine().log("Screen_LevelWin: no QZSceneLoader; " + sceneName + " is not loaded");
}

}  // namespace game
