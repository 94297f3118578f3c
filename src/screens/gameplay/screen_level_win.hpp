#pragma once
// The screen of a completed level.
#include <memory>
#include <string>
#include <vector>

#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"
#include "ui_framework/screen_views.hpp"

namespace game {

/// The win screen (screen name Win), on the screen's root object. The game controller opens it
/// and then calls `Show` with the level's results. The screen shows the cash earned, credits it
/// to the balance once (0.75 s of real time later), presents the stars, records the level's
/// best stars and best time (the most time left) in the progression store, plays the
/// celebration and asks for a store rating on the second win of the installation. Every button
/// leaves the scene through the scene loader.
class Screen_LevelWin : public fb::Component, public LevelWinView {
  FB_COMPONENT(Screen_LevelWin)
 public:
  std::string titleName;  // written into the top bar when shown
  fb::Ref<fb::Text> text_coinsGained;
  fb::Ref<fb::Image> image_BackGround;  // shown by the celebration
  fb::Ref<fb::Image> image_Mission;     // hidden by the celebration
  int coinsGained = 0;                  // the coins of the last Show

  std::vector<fb::Ref<fb::Image>> image_starFill;  // one per star, first star first
  std::vector<fb::Ref<fb::Image>> image_coinsPrefabList;
  std::vector<fb::Ref<fb::Image>> image_coinsPrefabListDouble;
  fb::Ref<fb::Image> coinsPrafab;  // nothing assigns it but scene data
  fb::Ref<fb::Text> text_currentLevel;
  fb::Ref<fb::Text> text_bestTime;     // the best time left, "HH:MM:SS"
  fb::Ref<fb::Text> text_currentTime;  // the time left of this win, "HH:MM:SS"
  fb::Ref<fb::Text> text_coinsDoubled;
  fb::Ref<fb::GameObject> buttonNewRecord;  // active exactly when this win improved the best time
  fb::Ref<fb::GameObject> buttonDoubleCoins;

  static void describe(fb::TypeBuilder<Screen_LevelWin>& t);

  /// Title into the top bar; hides the top bar's back button.
  void onEnable() override;
  /// Shows the top bar's back button again; credits coins still waiting for their delay, so a
  /// screen covered or torn down early loses none.
  void onDisable() override;

  /// `level` is the completed catalogue record, `levelTime` the countdown left at completion
  /// (seconds), `coinGained` the reward and `achievedStars` the rating from 1 to 3. Writes
  /// "EARNED CASH: <coins>", counts the win in LEVEL_SESSIONS, records stars (highest kept) and
  /// time (largest kept), shows both times and the new-record marker, and starts the
  /// celebration, the star presentation and the delayed coin credit.
  void Show(std::shared_ptr<Level> level, float levelTime, int coinGained, int achievedStars) override;

  /// The same level again, without an interstitial.
  void Button_RestartClicked();
  /// The mode's stored next level, after an interstitial request.
  void Button_NextLevelClicked();
  /// The menu scene, after an interstitial request.
  void Button_HomeClicked();
  /// Doubled coins are not offered: the button does nothing.
  void Button_DoubleCoinsClicked();

  // Reachable from the screen's own scene data (animation events).
  void CoinsAnimation();         // activates image_coinsPrefabList one by one, 0.1 s apart
  void CoinsAnimation_Double();  // the same over image_coinsPrefabListDouble
  void DestroyCoins();           // destroys coinsPrafab's object
  void StopCoinsMovement();      // stops the routine held in stopCoinsAnimation

 private:
  void LoadScene(const std::string& sceneName);
  void recordResults(const std::shared_ptr<Level>& level, float levelTime, int achievedStars);
  void creditCoins();

  fb::Routine ShowMainBg();
  fb::Routine ShowAchievedStars(int achieveStar);
  fb::Routine CoinsAnimationOver(std::vector<fb::Ref<fb::Image>> images);
  fb::Routine AddCoinsAfterDelay();

  fb::RoutineHandle stopCoinsAnimation;
  int pendingCoins_ = 0;  // coins of the last Show not yet added to COINS
};

}  // namespace game
