/*
 * Drives the level screen from two directions: button handlers pass the player's taps to the game
 * controller, the task sequencer and the screen manager, while HudView calls from the rules make
 * it slide the text bar or blink the timer. Everything timed is a routine on this component, so
 * deactivating the object ends it, and the state that describes running routines has to be reset
 * at the same moment. Each activation begins with the objective card, and closing that card is
 * what starts the time display.
 */
#include "gameplay/screen_gameplay_hud.hpp"

#include <fmt/format.h>

#include "audio_haptics/button_feedback.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "platform/tween.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

fb::Ref<Screen_GameplayHUD> Screen_GameplayHUD::Instance;

namespace {
constexpr double kTimerRefreshSeconds = 1;
constexpr double kTextBarDelaySeconds = 0.3;
constexpr float kTextBarOutSeconds = 0.3f;
constexpr double kTextBarShownSeconds = 4;
constexpr float kTextBarInSeconds = 0.5f;
constexpr float kTextBarHideSeconds = 0.1f;
constexpr double kOkAdvanceSeconds = 1;
constexpr double kBlinkHalfPeriodSeconds = 0.5;

std::shared_ptr<Level> selectedLevel() {
  return LevelsManager::Instance ? LevelsManager::Instance->currentSelectedLevel : nullptr;
}

fb::AudioSource* alertSound(const fb::Ref<fb::Text>& timerText) {
  return timerText ? timerText->getComponent<fb::AudioSource>() : nullptr;
}
}  // namespace

// Two digits are a minimum, not a limit: index 8 gives "LEVEL: 09" and index 99 gives "LEVEL:
// 100".
std::string levelNumberText(int zeroBasedIndex) { return fmt::format("LEVEL: {:02d}", zeroBasedIndex + 1); }

void Screen_GameplayHUD::describe(fb::TypeBuilder<Screen_GameplayHUD>& t) {
  t.FB_FIELD(text_levelNumber)
      .FB_FIELD(text_levelTimer)
      .FB_FIELD(image_timeFillBar)
      .FB_FIELD(image_FadeIn)
      .FB_FIELD(image_InstructionPanel)
      .FB_FIELD(text_Instructions)
      .FB_FIELD(panel_Objective)
      .FB_FIELD(image_ObjectiveIcon)
      .FB_FIELD(text_ObjectiveText)
      .FB_FIELD(position_Instruction_In)
      .FB_FIELD(position_Instruction_Out)
      .FB_FIELD(canShowInstruction);
  t.FB_OP(Button_ObjectiveCloseClicked)
      .FB_OP(Button_PauseClicked)
      .FB_OP(Button_ShowInstructionClicked)
      .FB_OP(Button_PCOnClicked)
      .FB_OP(Button_OkClicked)
      .FB_OP(ShowTextBar)
      .FB_OP(HideTextBar)
      .FB_OP(StartTimerAlert)
      .FB_OP(StopTimerAlert)
      .FB_OP(Hide_FadeImage);
}

FB_REGISTER_COMPONENT(Screen_GameplayHUD)

// --- Showing and hiding -----------------------------------------------------------------------

void Screen_GameplayHUD::onEnable() {
  fb::registerIfVacant(Instance, *this);
  setTimeScale(engine().time(), TimeScale::Normal);
  if (TopBar::Instance) TopBar::Instance->Hide();
  showObjectiveCard();
  showTimerWhite();
}

void Screen_GameplayHUD::onDisable() {
  // refreshTimer takes a non-empty list to mean that an alert is blinking, so handles of ended
  // routines must not stay in it.
  alertLoops_.clear();  // the routines end with the object
  // The routine that would clear this flag ends with the object; left set, it would make the next
  // activation ignore every OK tap.
  okPending_ = false;
  if (TopBar::Instance) TopBar::Instance->Show();
}

void Screen_GameplayHUD::showObjectiveCard() {
  if (panel_Objective) panel_Objective->gameObject().setActive(true);
  std::shared_ptr<Level> level = selectedLevel();
  // Without a selected level the card still opens, with whatever icon and text it already holds.
  if (!level) return;
  if (image_ObjectiveIcon) {
    image_ObjectiveIcon->sprite = level->objectiveSprite;
    image_ObjectiveIcon->setNativeSize();
  }
  if (text_ObjectiveText) text_ObjectiveText->text = level->levelDescription;
}

// --- Buttons ----------------------------------------------------------------------------------

void Screen_GameplayHUD::Button_ObjectiveCloseClicked() {
  if (panel_Objective) panel_Objective->gameObject().setActive(false);
  // The loop has no exit of its own and ends with the object, so the time display stands still
  // after each activation until the card is closed again.
  startRoutine(PrintTimer());
  writeLevelNumber();
  // ShowTextBar_Delay reads this flag after its wait, so a bar requested up to 0.3 s before the
  // card closes still slides out; an earlier request leaves only its text.
  canShowInstruction = true;
  showCurrentTaskObjective();
  buttonFeedback();
}

void Screen_GameplayHUD::Button_PauseClicked() {
  if (GameManager::Instance) GameManager::Instance->PauseGame();
  if (GUIManager::Instance) GUIManager::Instance->OpenScreenExplicitly(QZScreenName::Pause);
  buttonFeedback();
}

void Screen_GameplayHUD::Button_ShowInstructionClicked() {
  if (LevelHandler::Instance) LevelHandler::Instance->Enable_TopInstruction();
  showCurrentInstructionAgain();
  buttonFeedback();
}

void Screen_GameplayHUD::Button_PCOnClicked() {
  if (LevelHandler::Instance) LevelHandler::Instance->GotoNextPoint();
  buttonFeedback();
}

void Screen_GameplayHUD::Button_OkClicked() {
  // The feedback comes before the test, so a tap that is ignored still gets its response.
  buttonFeedback();
  LevelHandler* level = LevelHandler::Instance.get();
  if (okPending_ || !level) return;
  okPending_ = true;
  // The index is captured at the tap, so the routine can tell later whether the task list has
  // moved on.
  startRoutine(LevelNext_Delay(level->arrayIndex));
}

void Screen_GameplayHUD::Hide_FadeImage() {
  if (image_FadeIn) image_FadeIn->gameObject().setActive(false);
}

void Screen_GameplayHUD::writeLevelNumber() {
  std::shared_ptr<Level> level = selectedLevel();
  if (!text_levelNumber || !level) return;
  // A non-null level can only have come through LevelsManager::Instance, so the manager needs no
  // test of its own here.
  text_levelNumber->text = levelNumberText(LevelsManager::Instance->GetLevelIndex(level));
}

// The sequencer's current task is the one before its next index; before its first advance there
// is none and the bar keeps its text.
void Screen_GameplayHUD::showCurrentTaskObjective() {
  if (!LevelHandler::Instance) return;
  if (const Tasks* task = LevelHandler::Instance->CurrentTask()) ShowTextBar(task->taskObjective);
}

// The text bar hides 4 s after it slid out; this brings the current task's instruction back for
// another 4 s. A task without one (the completing step) leaves the bar tucked away.
void Screen_GameplayHUD::showCurrentInstructionAgain() {
  const Tasks* task = LevelHandler::Instance ? LevelHandler::Instance->CurrentTask() : nullptr;
  if (canShowInstruction && task && !task->taskObjective.empty()) ShowTextBar(task->taskObjective);
}

fb::Routine Screen_GameplayHUD::LevelNext_Delay(int taskAtTap) {
  co_await fb::WaitRealtime(kOkAdvanceSeconds);
  // Cleared ahead of both early exits, so OK works again whether or not this tap advances the
  // list.
  okPending_ = false;
  // Looked up again after the wait, because the handler seen at the tap may be gone by now.
  LevelHandler* level = LevelHandler::Instance.get();
  if (!level) co_return;
  // Example: a tap at index 3 finds index 4 a second later because the task was finished
  // meanwhile. Advancing again would skip a task the player has not done.
  if (level->arrayIndex != taskAtTap) {
    engine().log("HUD: the OK tap's task is over; the level does not advance again");
    co_return;
  }
  level->GotoNextPoint();
}

// --- Time display -----------------------------------------------------------------------------

fb::Routine Screen_GameplayHUD::PrintTimer() {
  for (;;) {
    refreshTimer();
    co_await fb::WaitRealtime(kTimerRefreshSeconds);
  }
}

void Screen_GameplayHUD::refreshTimer() {
  if (!GameManager::Instance) return;
  float timer = GameManager::Instance->timer;
  if (text_levelTimer) text_levelTimer->text = GameManager::FormatToTimeString(timer);
  // During an alert the blink loops own the colour, and at zero the last colour stays.
  if (alertLoops_.empty() && timer > 0) showTimerWhite();
  std::shared_ptr<Level> level = selectedLevel();
  // The bar shows the share of time left: 15 s of a 60 s level fills 0.25. A level time of zero or
  // less gives an empty bar instead of a division by zero.
  if (image_timeFillBar && level)
    image_timeFillBar->setFillAmount(level->levelTime > 0 ? timer / level->levelTime : 0.0f);
}

void Screen_GameplayHUD::showTimerWhite() {
  if (text_levelTimer) text_levelTimer->color = fb::Color::white();
}

// --- Instruction text bar ---------------------------------------------------------------------

void Screen_GameplayHUD::ShowTextBar(std::string string_Instructions) {
  if (text_Instructions) text_Instructions->text = std::move(string_Instructions);
  // On an inactive HUD the text is still stored, but no slide is started.
  if (isActiveAndEnabled()) startRoutine(ShowTextBar_Delay());
}

// This does not stop a ShowTextBar routine that is still waiting; that one slides the bar out
// afterwards.
void Screen_GameplayHUD::HideTextBar() { slideTextBar(position_Instruction_In, kTextBarHideSeconds); }

// Traced from a call at 0 s: the bar moves out from 0.3 to 0.6 s, starts back at 4.3 s and is
// tucked away at 4.8 s. The 4 s therefore include the slide out. The flag is tested once, after
// the first wait.
fb::Routine Screen_GameplayHUD::ShowTextBar_Delay() {
  co_await fb::WaitRealtime(kTextBarDelaySeconds);
  if (!canShowInstruction) co_return;
  if (QZSoundManager::Instance) QZSoundManager::Instance->Play(static_cast<int>(SoundType::Drag));
  slideTextBar(position_Instruction_Out, kTextBarOutSeconds);
  co_await fb::WaitRealtime(kTextBarShownSeconds);
  slideTextBar(position_Instruction_In, kTextBarInSeconds);
}

void Screen_GameplayHUD::slideTextBar(fb::Vec3 localTarget, float seconds) {
  if (image_InstructionPanel) engine().tweens().moveLocal(image_InstructionPanel->gameObject(), localTarget, seconds);
}

// --- Low-time alert ---------------------------------------------------------------------------

void Screen_GameplayHUD::StartTimerAlert() {
  if (QZSoundManager::Instance && QZSoundManager::Instance->IsSoundEnabled())
    if (fb::AudioSource* sound = alertSound(text_levelTimer)) sound->play();
  // The handle is kept because StopTimerAlert can only stop the loops it finds in this list.
  if (isActiveAndEnabled()) alertLoops_.push_back(startRoutine(TimeAlert_Delay()));
}

void Screen_GameplayHUD::StopTimerAlert() {
  // Stopped without asking whether sound is enabled, since the setting may have changed after the
  // alert began.
  if (fb::AudioSource* sound = alertSound(text_levelTimer)) sound->stop();
  for (fb::RoutineHandle loop : alertLoops_) stopRoutine(loop);
  alertLoops_.clear();
}

// Waits before the first change, so the text turns red 0.5 s after the start, white at 1 s and red
// again at 1.5 s. Stopping the loop between those steps can leave it red; refreshTimer whitens it
// while time remains.
fb::Routine Screen_GameplayHUD::TimeAlert_Delay() {
  for (;;) {
    co_await fb::WaitRealtime(kBlinkHalfPeriodSeconds);
    if (text_levelTimer) text_levelTimer->color = fb::Color::red();
    co_await fb::WaitRealtime(kBlinkHalfPeriodSeconds);
    if (text_levelTimer) text_levelTimer->color = fb::Color::white();
  }
}

}  // namespace game
