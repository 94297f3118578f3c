#pragma once
// The game controller: one play of one level in the gameplay scene.
#include <memory>
#include <string>
#include <vector>

#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// Activates the selected level's object, runs the countdown (real time, one tick at once and
/// then one a second), rates and rewards a win, opens the win or fail screen and revives a failed
/// level. Also offers the scene services tasks use: repair controls, swipe buttons and the
/// hand-over from the third-person camera to the task camera.
///
/// States: playing; paused (`isPaused`: only the countdown stands still); failed (`isLevelFailed`
/// and `isPaused`, left by `ReviveGame()`); complete (`isLevelComplete`, final). Exactly one
/// countdown runs at any time, also after a revive within a second of the failure.
class GameManager : public fb::Component {
  FB_COMPONENT(GameManager)
 public:
  static fb::Ref<GameManager> Instance;

  // Level objects per mode, authored inactive; element i belongs to catalogue entry i.
  std::vector<fb::Ref<fb::GameObject>> pc_LevelPrefabs;
  std::vector<fb::Ref<fb::GameObject>> laptop_LevelPrefabs;
  std::vector<fb::Ref<fb::GameObject>> mobile_LevelPrefabs;
  bool isLevelComplete = false;
  std::shared_ptr<Level> selectedLevel;  // the catalogue's own record (shared by identity)
  LevelsList level;                      // authored, not read at run time
  fb::Ref<fb::GameObject> currentPosition;  // authored, not read at run time
  int collectedCoin = 0;
  float timer = 0;  // countdown: seconds left
  bool isPaused = false;
  fb::Ref<fb::GameObject> mainPlayer;
  fb::Ref<fb::GameObject> thirdPersonCamera;
  fb::Ref<fb::Camera> camera_Moving;  // its object also carries CameraFollow and an AudioListener
  fb::Ref<fb::GameObject> confitiParticle;
  fb::Ref<fb::GameObject> parent_HandButton;
  fb::Ref<fb::GameObject> mainHud;
  fb::Ref<fb::GameObject> repairingHud;
  fb::Ref<fb::GameObject> canvasRig;  // carries the walking phase's TouchControlRig
  std::vector<std::shared_ptr<const fb::ObjectTemplate>> swipeButtons;  // index = SwipeType
  std::vector<fb::Ref<fb::GameObject>> swipeButtonParents;              // same index
  fb::Ref<fb::GameObject> instantiatedSwipeButton;
  fb::Ref<fb::Text> instructionText;  // its parent object is the animated instruction bar
  fb::Ref<fb::Button> button_Hand;
  fb::Ref<fb::Button> button_Hand2;  // authored, not read at run time
  bool isTesting = false;            // play pc_LevelPrefabs[testLevelNumber] whatever is selected
  int testLevelNumber = 0;
  int earnCoins = 0;  // the coin reward computed last
  int earnStars = 0;  // the star rating computed last
  fb::Ref<fb::GameObject> currentLevelPrefab;  // authored, not read at run time
  bool isLevelFailed = false;
  int currentLevelIndex = 0;

  static void describe(fb::TypeBuilder<GameManager>& t);

  void onCreate() override;
  void onStart() override;

  /// Ends the play as won: slow motion, then 0.2 s of real time later the win screen.
  /// Ignored once the level is complete.
  void LevelCompleted();
  /// Ends the play as failed: slow motion, then 0.1 s later the fail screen and time scale 0.
  /// Ignored once the level is complete.
  void LevelFailed();
  void PauseGame();
  void ResumeGame();
  /// The countdown ran out and no revive has happened yet: the level takes no advance then.
  bool awaitsRevive() const { return isLevelFailed && !isLevelComplete; }
  /// Full time again, a fresh countdown (the one the failure ended stays ended), fail screen
  /// closed, time scale 1.
  void ReviveGame();
  /// "HH:MM:SS" of whole seconds: 95 gives "00:01:35", 59.9 gives "00:00:59".
  static std::string FormatToTimeString(float timer);
  /// One coin pickup: 10 coins.
  void CoinsPicked();
  /// Walking controls off, repair controls on, player character hidden.
  void Show_RepairHud();
  /// Creates the swipe button of `SwipeType` number `currentSwipe` under its parent.
  void Show_SwipeButton(int currentSwipe);
  /// After `moveDelay` s of real time hands the view to the task camera, looking at
  /// `rotationTarget` and travelling to `lerpTarget`.
  void CameraMovement(fb::GameObject* rotationTarget, fb::GameObject* lerpTarget, float moveDelay);
  void Enable_HandButton();
  void RemoveListner_HandButton();
  /// How many countdown routines are running now: at most one, by the rule above.
  int countdownsRunning() const { return countdownsRunning_; }

 private:
  /// Coin reward of the win: base × (index + 1) + r × stars, r drawn from 10..49.
  int EarnCoins();
  /// 3 stars from 80 % of the level time left, 2 from 50 %, else 1 (thresholds truncated).
  int AchievedStars();

  void activateLevelObject();
  const std::vector<fb::Ref<fb::GameObject>>& levelObjectsOf(LevelType mode) const;
  void startCountdown();

  fb::Routine EnableTimeScale();
  fb::Routine Timer();
  fb::Routine OpenLevelWinScreen();
  fb::Routine FailDelay();
  fb::Routine CameraMovement_Delay(fb::Ref<fb::GameObject> rotationTarget, fb::Ref<fb::GameObject> lerpTarget,
                                   float moveDelay);

  fb::RoutineHandle countdown_;
  int countdownsRunning_ = 0;  // counted by the countdown routine itself, from its start to its end
};

/// Whether the revive offer applies when the countdown runs out: the player has at least the
/// revive price in coins, or a rewarded video is loaded.
bool reviveOfferApplies();

}  // namespace game
