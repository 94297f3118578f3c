#pragma once
// The screen shown while a level is played.
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"
#include "ui_framework/screen_views.hpp"

namespace game {

/// The HUD screen (screen name Hud), on the screen's root object. Each activation shows the
/// level's objective card again; closing the card starts the time display (refreshed at once and
/// then every real second), writes "LEVEL: NN" and lets the instruction text bar slide out. The
/// countdown belongs to the game controller and the task list to the task sequencer; the HUD
/// only shows the one and asks the other to advance. All its waits run in real time.
class Screen_GameplayHUD : public fb::Component, public HudView {
  FB_COMPONENT(Screen_GameplayHUD)
 public:
  /// The live HUD, registered the first time one becomes active.
  static fb::Ref<Screen_GameplayHUD> Instance;

  fb::Ref<fb::Text> text_levelNumber;
  fb::Ref<fb::Text> text_levelTimer;  // its object also carries the alert's AudioSource
  fb::Ref<fb::Image> image_timeFillBar;
  fb::Ref<fb::Image> image_FadeIn;
  fb::Ref<fb::Image> image_InstructionPanel;  // the text bar that slides in and out
  fb::Ref<fb::Text> text_Instructions;
  fb::Ref<fb::Image> panel_Objective;  // its object is the objective card
  fb::Ref<fb::Image> image_ObjectiveIcon;
  fb::Ref<fb::Text> text_ObjectiveText;
  fb::Vec3 position_Instruction_In{0, 0, 0};   // local position of the tucked-away text bar
  fb::Vec3 position_Instruction_Out{0, 0, 0};  // local position of the shown text bar
  bool canShowInstruction = false;  // set when the objective card is closed, never reset

  static void describe(fb::TypeBuilder<Screen_GameplayHUD>& t);

  /// Registers, sets the time scale to 1, hides the top bar, shows the objective card of the
  /// selected level and the time in white (no blink loop outlives a hiding).
  void onEnable() override;
  /// Shows the top bar again (the routines end with the object).
  void onDisable() override;

  void Button_ObjectiveCloseClicked();
  void Button_PauseClicked();            // pauses the countdown and opens the pause screen
  /// The sequencer's instruction bar, and the current task's instruction slid out again on the
  /// HUD's text bar (once the objective card is closed).
  void Button_ShowInstructionClicked();
  void Button_PCOnClicked();             // advances the task list at once
  void Button_OkClicked();               // advances the task list 1 s of real time later

  /// Sets the bar's text; 0.3 s later, once the objective card has been closed, plays the Drag
  /// sound, slides the bar out over 0.3 s and back in 4 s later over 0.5 s. Calls are never
  /// cancelled: each runs to its end.
  void ShowTextBar(std::string string_Instructions) override;
  /// Slides the bar in over 0.1 s.
  void HideTextBar() override;
  /// Plays the alert sound when sound is on and starts one more blink loop (red and white every
  /// 0.5 s of real time).
  void StartTimerAlert() override;
  /// Stops the alert sound and every blink loop; the text keeps its current colour.
  void StopTimerAlert() override;
  void Hide_FadeImage();

 private:
  fb::Routine PrintTimer();
  fb::Routine ShowTextBar_Delay();
  /// Advances one second after an OK tap, only if the task that was current at the tap still is.
  fb::Routine LevelNext_Delay(int taskAtTap);
  fb::Routine TimeAlert_Delay();

  void showObjectiveCard();
  /// Time text and fill bar from the countdown; while no alert blinks and time is left, the
  /// text is white, so a revive's fresh countdown never keeps the red of the last blink.
  void refreshTimer();
  void showTimerWhite();
  void writeLevelNumber();
  void showCurrentTaskObjective();
  void showCurrentInstructionAgain();
  void slideTextBar(fb::Vec3 localTarget, float seconds);

  std::vector<fb::RoutineHandle> alertLoops_;
  bool okPending_ = false;  // an OK tap waits for its advance; more taps on that task do nothing
};

/// "LEVEL: " and the one-based level number with at least two digits ("LEVEL: 01").
std::string levelNumberText(int zeroBasedIndex);

}  // namespace game
