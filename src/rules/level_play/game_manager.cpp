/*
 * Runs one play of a level from start to win, failure or revive. onStart() takes the selected
 * level, activates its scene object and starts the countdown; Timer() then takes off a second per
 * step and calls LevelFailed() at zero, while LevelCompleted() leads to the win screen. Both
 * endings set their flags at once and leave the screens to a delayed routine. The flags isPaused,
 * isLevelComplete and isLevelFailed tie these paths together. Waits use real time, so they also
 * end while game time is slowed or frozen.
 */
#include "level_play/game_manager.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ads/qz_ads_manager.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "audio_haptics/qz_vibrations_manager.hpp"
#include "camera_input/camera_follow.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "platform/input.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_screen.hpp"
#include "ui_framework/screen_views.hpp"

namespace game {

fb::Ref<GameManager> GameManager::Instance;

void GameManager::describe(fb::TypeBuilder<GameManager>& t) {
  // selectedLevel is taken from the progression store at run time, by identity.
  t.FB_FIELD(pc_LevelPrefabs)
      .FB_FIELD(laptop_LevelPrefabs)
      .FB_FIELD(mobile_LevelPrefabs)
      .FB_FIELD(isLevelComplete)
      .FB_FIELD(level)
      .FB_FIELD(currentPosition)
      .FB_FIELD(collectedCoin)
      .FB_FIELD(timer)
      .FB_FIELD(isPaused)
      .FB_FIELD(mainPlayer)
      .FB_FIELD(thirdPersonCamera)
      .FB_FIELD(camera_Moving)
      .FB_FIELD(confitiParticle)
      .FB_FIELD(parent_HandButton)
      .FB_FIELD(mainHud)
      .FB_FIELD(repairingHud)
      .FB_FIELD(canvasRig)
      .FB_FIELD(swipeButtons)
      .FB_FIELD(swipeButtonParents)
      .FB_FIELD(instantiatedSwipeButton)
      .FB_FIELD(instructionText)
      .FB_FIELD(button_Hand)
      .FB_FIELD(button_Hand2)
      .FB_FIELD(isTesting)
      .FB_FIELD(testLevelNumber)
      .FB_FIELD(earnCoins)
      .FB_FIELD(earnStars)
      .FB_FIELD(currentLevelPrefab)
      .FB_FIELD(isLevelFailed)
      .FB_FIELD(currentLevelIndex);
  t.FB_OP(LevelCompleted)
      .FB_OP(PauseGame)
      .FB_OP(ResumeGame)
      .FB_OP(ReviveGame)
      .FB_OP(CoinsPicked)
      .FB_OP(Show_RepairHud)
      .FB_OP(Show_SwipeButton)
      .FB_OP(Enable_HandButton)
      .FB_OP(RemoveListner_HandButton);
}

// --- Start of a play --------------------------------------------------------------------------

// Every new controller, a duplicate too, lets time and audio run; a duplicate then goes without
// a first frame.
void GameManager::onCreate() {
  fb::claimSingleton(Instance, *this);
  setTimeScale(engine().time(), TimeScale::Normal);
  engine().audio().setPaused(false);
}

void GameManager::onStart() {
  setTimeScale(engine().time(), TimeScale::Normal);
  if (GameManager* registered = Instance.get()) registered->isPaused = false;
  startRoutine(EnableTimeScale());
  LevelsManager* levels = LevelsManager::Instance.get();
  if (!levels || !levels->currentSelectedLevel) {
    engine().log("GameManager: no level is selected in the LevelsManager; nothing to play");
    return;
  }
  // The level and its index are set first, because activateLevelObject() reads both.
  selectedLevel = levels->currentSelectedLevel;
  currentLevelIndex = levels->GetLevelIndex(selectedLevel);
  activateLevelObject();
  // Filled before the countdown starts, because the routine's first step runs inside the start
  // call and takes a second off: a 60 s level stands at 59 right away.
  timer = selectedLevel->levelTime;
  startCountdown();
}

// The level object of the selected level's own mode: winning a mode's last level moves the current
// mode on, and a restart from the win screen must still find the level just played.
void GameManager::activateLevelObject() {
  int index = currentLevelIndex;
  LevelType mode = selectedLevel->type;
  // A test run picks from the PC list whatever mode is selected; selectedLevel still supplies the
  // time and the rewards.
  if (isTesting) {
    index = testLevelNumber;
    mode = LevelType::PC;
  }
  const std::vector<fb::Ref<fb::GameObject>>& objects = levelObjectsOf(mode);
  // An index below zero or past the end gives null, which is logged instead of read out of bounds.
  fb::GameObject* levelObject =
      index >= 0 && index < static_cast<int>(objects.size()) ? objects[static_cast<std::size_t>(index)].get() : nullptr;
  if (!levelObject) {
    engine().log(fmt::format("GameManager: no {} level object at index {} ({} authored)", levelTypeName(mode), index,
                             objects.size()));
    return;
  }
  levelObject->setActive(true);
}

const std::vector<fb::Ref<fb::GameObject>>& GameManager::levelObjectsOf(LevelType mode) const {
  switch (mode) {
    case LevelType::LAPTOP: return laptop_LevelPrefabs;
    case LevelType::MOBILE: return mobile_LevelPrefabs;
    case LevelType::PC: break;
  }
  return pc_LevelPrefabs;
}

// Repeats the normal time scale at about 0.1, 0.2, 0.3 and 0.4 s after the start, so a slower
// scale set by other code within that time does not last.
fb::Routine GameManager::EnableTimeScale() {
  co_await fb::WaitRealtime(0.1);
  for (int i = 0; i < 4; ++i) {
    setTimeScale(engine().time(), TimeScale::Normal);
    co_await fb::WaitRealtime(0.1);
  }
}

// --- Countdown --------------------------------------------------------------------------------

void GameManager::startCountdown() {
  // One countdown at a time: a revive within a second of the failure finds the failed countdown
  // still waiting for its last tick, and it must not tick on beside the new one.
  if (countdown_) stopRoutine(countdown_);
  countdown_ = startRoutine(Timer());
}

namespace {
// Counts a routine from its first step until its frame goes, whether it returns or is stopped.
struct RunningCount {
  explicit RunningCount(int& count) : count_(count) { ++count_; }
  ~RunningCount() { --count_; }
  // Copying is barred because a copy would lower the count a second time for a single raise.
  RunningCount(const RunningCount&) = delete;
  RunningCount& operator=(const RunningCount&) = delete;
  int& count_;
};
}  // namespace

fb::Routine GameManager::Timer() {
  const RunningCount running(countdownsRunning_);
  for (;;) {
    // A pause skips only the subtraction; the loop keeps turning, so the countdown goes on by
    // itself once the flag is cleared.
    if (!isPaused && !isLevelComplete) timer -= 1;
    HudView* hud = GUIManager::Instance ? GUIManager::Instance->findScreen<HudView>() : nullptr;
    // The window is one second wide, so steps of one second land in it exactly once on the way
    // down, fractions included: 60 reaches 19, and 60.5 reaches 19.5.
    if (timer >= 19 && timer < 20 && hud) hud->StartTimerAlert();
    if (timer <= 0) {
      LevelFailed();
      // Removes an overshoot: from 0.5 the last step gives -0.5, which becomes 0.
      timer = 0;
      if (hud) hud->StopTimerAlert();
    }
    co_await fb::WaitRealtime(1);
    if (isLevelFailed) co_return;
  }
}

// Only the flag changes, not the time scale; Timer() and the swipe buttons read it.
void GameManager::PauseGame() { isPaused = true; }

void GameManager::ResumeGame() { isPaused = false; }

// --- Win --------------------------------------------------------------------------------------

void GameManager::LevelCompleted() {
  if (isLevelComplete) return;
  // Besides blocking a second win, this flag stops the subtraction in Timer(), so the remaining
  // time holds still for the stars, and makes LevelFailed() return early.
  isLevelComplete = true;
  startRoutine(OpenLevelWinScreen());
  if (QZSoundManager* sound = QZSoundManager::Instance.get()) sound->Play(SoundType::Win);
  setTimeScale(engine().time(), TimeScale::SlowMotion);
}

fb::Routine GameManager::OpenLevelWinScreen() {
  co_await fb::WaitRealtime(0.2);
  setTimeScale(engine().time(), TimeScale::Normal);
  // LevelsManager can move its current mode on here; the rewards below still use selectedLevel,
  // the level just played.
  if (LevelsManager* levels = LevelsManager::Instance.get()) levels->LevelCompleted();
  GUIManager* gui = GUIManager::Instance.get();
  if (gui) gui->OpenScreenExplicitly(QZScreenName::Win);
  const float timeLeft = timer;
  const int coins = EarnCoins();
  const int stars = AchievedStars();
  // The results go to the panel on top, so the Win screen has to be opened first.
  if (LevelWinView* win = gui ? gui->currentPanelAs<LevelWinView>() : nullptr)
    win->Show(selectedLevel, timeLeft, coins, stars);
  else
    engine().log("GameManager: the screen on top after opening Win shows no level results");
  if (QZVibrationsManager* vibrations = QZVibrationsManager::Instance.get()) vibrations->Success();
}

int GameManager::AchievedStars() {
  const float left = timer;
  const float levelTime = selectedLevel ? selectedLevel->levelTime : 0;
  // The limits are 80 and 50 percent of the level time, cut to whole seconds. For 99 s they are 79
  // (from 79.2) and 49 (from 49.5): 79 s left earns 3 stars, 49 s earns 2 and 48 s earns 1.
  if (left >= std::trunc(levelTime * 80 / 100)) earnStars = 3;
  else if (left >= std::trunc(levelTime * 50 / 100)) earnStars = 2;
  else earnStars = 1;
  return earnStars;
}

int GameManager::EarnCoins() {
  // No selected level counts as PC.
  const bool pc = !selectedLevel || selectedLevel->type == LevelType::PC;
  const int base = pc ? 100 : 150;
  LevelsManager* levels = LevelsManager::Instance.get();
  const int index = levels ? levels->GetLevelIndex(selectedLevel) : currentLevelIndex;
  const int r = engine().random().range(10, 50);
  // The index starts at 0, hence the + 1. The second laptop level with r = 20 and 3 stars gives
  // 150 * 2 + 20 * 3 = 360 coins.
  earnCoins = base * (index + 1) + r * AchievedStars();
  return earnCoins;
}

// --- Fail and revive --------------------------------------------------------------------------

bool reviveOfferApplies() {
  AppDataManager* appData = AppDataManager::Instance.get();
  // Owning exactly the cost is enough: 2000 coins cover a cost of 2000.
  const bool affordable = appData && appData->COINS() >= appData->reviveCurrencyCost;
  const bool video = QZAdsManager::Instance && QZAdsManager::Instance->IsVideoAdAvailable();
  return affordable || video;
}

void GameManager::LevelFailed() {
  // A level already won cannot fail any more, even if the countdown stands at zero.
  if (isLevelComplete) return;
  startRoutine(FailDelay());
  // Pausing here also makes swipe buttons ignore input; ReviveGame() clears both flags again.
  isPaused = true;
  isLevelFailed = true;
  setTimeScale(engine().time(), TimeScale::SlowMotion);
}

fb::Routine GameManager::FailDelay() {
  co_await fb::WaitRealtime(0.1);
  if (GUIManager* gui = GUIManager::Instance.get()) {
    // The revive offer comes first when the player can take it; a scene without one fails.
    if (reviveOfferApplies()) gui->OpenScreenExplicitly(QZScreenName::Revive);
    // The screen actually on top decides, so Lose opens both when no offer applies and when the
    // Revive screen did not come up.
    if (gui->CURRENTSCREENNAME() != QZScreenName::Revive) gui->OpenScreenExplicitly(QZScreenName::Lose);
  }
  if (QZVibrationsManager* vibrations = QZVibrationsManager::Instance.get()) vibrations->Failure();
  // Slow motion lasts until here, and the freeze then holds until something sets another scale, as
  // ReviveGame() does.
  setTimeScale(engine().time(), TimeScale::Frozen);
}

void GameManager::ReviveGame() {
  // Outside the failed state a revive would close whatever screen is on top (the win screen
  // after a late completion) and hand out a fresh countdown.
  if (!awaitsRevive()) {
    engine().log("GameManager: revive ignored; the level has not failed");
    return;
  }
  isLevelFailed = false;
  isPaused = false;
  // Flags and time are restored before startCountdown(), whose first step runs at once: with the
  // timer still at 0 it would fail the level again.
  if (selectedLevel) timer = selectedLevel->levelTime;
  startCountdown();
  if (GUIManager* gui = GUIManager::Instance.get()) gui->Back();
  setTimeScale(engine().time(), TimeScale::Normal);
}

// --- Display ----------------------------------------------------------------------------------

std::string GameManager::FormatToTimeString(float timer) {
  // Hours, minutes and seconds components of the time span, rounded to the millisecond.
  const long long ms = std::llround(std::max(0.0, static_cast<double>(timer)) * 1000.0);
  // Each part is cut from the whole: 3725.4 s is 3725400 ms and gives 01:02:05. Rounding can carry
  // over, so 59.9996 s shows as 00:01:00; hours wrap at 24, and negative times show as zero.
  const long long seconds = ms / 1000 % 60;
  const long long minutes = ms / 60000 % 60;
  const long long hours = ms / 3600000 % 24;
  return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

void GameManager::CoinsPicked() { collectedCoin += 10; }

// --- Scene services ---------------------------------------------------------------------------

void GameManager::Show_RepairHud() {
  if (mainHud) mainHud->setActive(false);
  // Each object is optional, and an unset one just skips its step. The touch rig only loses its
  // component, while the HUD and the player object are deactivated whole.
  if (fb::TouchControlRig* rig = canvasRig ? canvasRig->getComponent<fb::TouchControlRig>() : nullptr)
    rig->setEnabled(false);
  if (repairingHud) repairingHud->setActive(true);
  if (mainPlayer) mainPlayer->setActive(false);
}

void GameManager::Show_SwipeButton(int currentSwipe) {
  const auto index = static_cast<std::size_t>(currentSwipe);
  // A negative number turns into a huge index in the cast above, so the sign is tested separately;
  // the lookups below run only for an index that fits both lists.
  const bool known = currentSwipe >= 0 && index < swipeButtons.size() && index < swipeButtonParents.size();
  if (!known || !swipeButtons[index] || !swipeButtonParents[index]) {
    engine().log(fmt::format("GameManager: no swipe button template and parent for swipe {}", currentSwipe));
    return;
  }
  instantiatedSwipeButton = engine().world().instantiate(*swipeButtons[index], swipeButtonParents[index].get());
}

void GameManager::CameraMovement(fb::GameObject* rotationTarget, fb::GameObject* lerpTarget, float moveDelay) {
  startRoutine(CameraMovement_Delay(rotationTarget, lerpTarget, moveDelay));
}

// The targets are taken as handles because the routine outlives the call and they may be destroyed
// during the delay.
fb::Routine GameManager::CameraMovement_Delay(fb::Ref<fb::GameObject> rotationTarget,
                                              fb::Ref<fb::GameObject> lerpTarget, float moveDelay) {
  co_await fb::WaitRealtime(moveDelay);
  if (thirdPersonCamera) thirdPersonCamera->setActive(false);
  fb::Camera* camera = camera_Moving.get();
  if (!camera) {
    engine().log("GameManager: camera_Moving is not set; the task camera cannot take over");
    co_return;
  }
  fb::GameObject& cameraObject = camera->gameObject();
  // Detached with its place kept, so the view starts where the camera stood and no former parent
  // moves it or switches it off.
  cameraObject.setParent(nullptr, true);
  camera->setEnabled(true);
  CameraFollow* follow = cameraObject.getComponent<CameraFollow>();
  if (follow) follow->setEnabled(true);
  if (fb::AudioListener* listener = cameraObject.getComponent<fb::AudioListener>()) listener->setEnabled(true);
  if (follow) {
    // Either target may be null by now; the handles are passed on as they are.
    follow->rotationTarget = rotationTarget;
    follow->target = lerpTarget;
  }
}

void GameManager::Enable_HandButton() {
  if (parent_HandButton) parent_HandButton->setActive(true);
}

void GameManager::RemoveListner_HandButton() {
  fb::GameObject* parent = parent_HandButton.get();
  if (!parent) return;
  // Looks at the first two children at most, and copes with fewer or with a child that has no
  // Button.
  for (std::size_t i = 0; i < 2 && i < parent->childCount(); ++i)
    if (fb::Button* button = parent->child(i)->getComponent<fb::Button>()) button->onClick.removeAllListeners();
}

FB_REGISTER_COMPONENT(GameManager)

}  // namespace game
