// The game controller: the level start, the countdown with its low-time alert, fail, revive,
// and the win with its stars and coin reward.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "gameplay/screen_gameplay_hud.hpp"
#include "level_play_support.hpp"

namespace game {
namespace {

using test::countOf;
using test::traceEvents;

// The levels of LP_Play: PC 4 s, 90 s, 61 s; LAPTOP 60 s, 25 s, 0 s; MOBILE 4 s, 19 s.
class GameControllerTest : public fb::test::EngineTest {
 protected:
  /// Loads the gameplay scene with `index` of `mode` selected and runs the controller's first frame.
  void play(LevelType mode, int index) {
    loadFixtureScene("LP_Play");
    AppDataManager::Instance->currentGameMode = mode;
    LevelsManager::Instance->currentSelectedLevel = LevelsManager::Instance->levelsOf(mode)->at(index);
    step();
    ASSERT_TRUE(GameManager::Instance);
  }
  GameManager& game() { return *GameManager::Instance; }
  QZScreenName topScreen() { return GUIManager::Instance->CURRENTSCREENNAME(); }
  float timeScale() { return time().scale(); }
  /// Steps until the countdown has come down to `seconds`.
  void runUntilTimer(float seconds) {
    for (int frame = 0; frame < 200 * 60 && game().timer > seconds; ++frame) step();
    ASSERT_EQ(game().timer, seconds);
  }
  /// Starts the level's completing task, as the interaction finishing the last step would.
  void finishLastStep() {
    ASSERT_TRUE(LevelHandler::Instance) << "the level has not started";
    LevelHandler::Instance->GotoNextPoint();
  }
  int haptics(const std::string& kind) { return countOf(traceEvents(trace()), "haptic " + kind); }
};

TEST_F(GameControllerTest, FirstFrameActivatesTheSelectedLevelOfTheCurrentModeAndStartsTheCountdown) {
  struct Row {
    LevelType mode;
    int index;
    const char* levelObject;
    float timerAfterFirstFrame;
  };
  const Row rows[] = {{LevelType::LAPTOP, 1, "LevelObjects/LAPTOP1", 24},
                      {LevelType::MOBILE, 0, "LevelObjects/MOBILE0", 3},
                      {LevelType::PC, 2, "LevelObjects/PC2", 60}};
  const char* all[] = {"PC0", "PC1", "PC2", "LAPTOP0", "LAPTOP1", "LAPTOP2", "MOBILE0", "MOBILE1"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.levelObject);
    restart(fixturesDir());
    play(row.mode, row.index);
    for (const char* name : all) {
      const std::string path = std::string("LevelObjects/") + name;
      EXPECT_EQ(world().find(path)->activeSelf(), path == row.levelObject) << path;
    }
    EXPECT_EQ(game().selectedLevel, LevelsManager::Instance->levelsOf(row.mode)->at(row.index)) << "same record";
    EXPECT_EQ(game().currentLevelIndex, row.index);
    EXPECT_EQ(game().timer, row.timerAfterFirstFrame) << "the first tick runs at once";
    EXPECT_EQ(timeScale(), 1);
  }
}

// Winning a mode's last level moves the current mode on; the win screen's restart then loaded a
// level object of the new mode at the old index, and the game stayed without a screen.
TEST_F(GameControllerTest, TheSelectedLevelsOwnModeChoosesTheLevelObjectWhateverTheCurrentMode) {
  loadFixtureScene("LP_Play");
  AppDataManager::Instance->currentGameMode = LevelType::MOBILE;
  LevelsManager::Instance->currentSelectedLevel = LevelsManager::Instance->levelsOf(LevelType::PC)->at(2);
  step();
  EXPECT_TRUE(world().find("LevelObjects/PC2")->activeSelf());
  EXPECT_EQ(game().timer, 60);
  step();
  EXPECT_EQ(topScreen(), QZScreenName::Hud) << "the level's sequencer opened the HUD";
}

TEST_F(GameControllerTest, CountdownFailsTheLevelAndOpensTheFailScreenInSlowMotion) {
  play(LevelType::LAPTOP, 0);  // 60 s
  EXPECT_EQ(game().timer, 59);
  for (int frame = 0; frame < 59 * 60 - 1; ++frame) step();
  EXPECT_EQ(game().timer, 1);
  EXPECT_FALSE(game().isLevelFailed);
  step();  // 59 s of real time after the start
  EXPECT_EQ(game().timer, 0);
  EXPECT_TRUE(game().isLevelFailed);
  EXPECT_TRUE(game().isPaused);
  EXPECT_FLOAT_EQ(timeScale(), 0.1f);

  for (int frame = 0; frame < 5; ++frame) step();
  EXPECT_EQ(topScreen(), QZScreenName::Hud);
  EXPECT_EQ(haptics("Failure"), 0);
  step();  // 0.1 s after the failure
  EXPECT_EQ(topScreen(), QZScreenName::Lose);
  EXPECT_EQ(haptics("Failure"), 1);
  EXPECT_EQ(timeScale(), 0);
}

TEST_F(GameControllerTest, PauseHoldsTheCountdownInItsLastSecondUntilResumed) {
  play(LevelType::PC, 0);  // 4 s
  stepSeconds(2.5);
  ASSERT_EQ(game().timer, 1);
  game().PauseGame();
  stepSeconds(5);
  EXPECT_EQ(game().timer, 1);
  EXPECT_FALSE(game().isLevelFailed);
  game().ResumeGame();
  stepSeconds(1);
  EXPECT_TRUE(game().isLevelFailed);
}

// A revive within a second of the failure finds the failed countdown still waiting for its last
// tick; if that countdown went on, the time would fall two seconds a second.
TEST_F(GameControllerTest, ReviveSoonAfterTheFailureRestoresFullTimeWithExactlyOneCountdown) {
  play(LevelType::LAPTOP, 0);  // 60 s
  game().ReviveGame();
  EXPECT_EQ(game().timer, 59) << "a revive while playing is ignored";

  for (int frame = 0; frame < 59 * 60; ++frame) step();
  ASSERT_TRUE(game().isLevelFailed);
  stepSeconds(0.5);
  ASSERT_EQ(topScreen(), QZScreenName::Lose);

  game().ReviveGame();
  EXPECT_FALSE(game().isLevelFailed);
  EXPECT_FALSE(game().isPaused);
  EXPECT_EQ(game().timer, 59) << "full time, and the first tick at once";
  EXPECT_EQ(topScreen(), QZScreenName::Hud) << "the fail screen is closed";
  EXPECT_EQ(timeScale(), 1);

  stepSeconds(0.6);  // past the moment the failed countdown would have ticked again
  EXPECT_EQ(game().timer, 59);
  stepSeconds(3);
  EXPECT_EQ(game().timer, 56);
}

// A level time of 0: the first tick at once takes the countdown below zero, so the level fails on
// its first frame with the time held at 0; the HUD's fill bar would read 0 / 0 without its guard.
TEST_F(GameControllerTest, LevelTimeOfZeroFailsOnTheFirstFrameAndShowsNoTimeLeft) {
  play(LevelType::LAPTOP, 2);  // 0 s
  EXPECT_TRUE(game().isLevelFailed);
  EXPECT_TRUE(game().isPaused);
  EXPECT_EQ(game().timer, 0) << "held at 0, never below";
  EXPECT_FLOAT_EQ(timeScale(), 0.1f);

  step();  // the level's sequencer opens the HUD on its first frame
  world().find("Canvas/HUD")->getComponent<Screen_GameplayHUD>()->Button_ObjectiveCloseClicked();
  EXPECT_EQ(world().find("Canvas/HUD/Timer")->getComponent<fb::Text>()->text, "00:00:00");
  EXPECT_EQ(world().find("Canvas/HUD/TimeFill")->getComponent<fb::Image>()->fillAmount(), 0);

  stepSeconds(0.1);
  EXPECT_EQ(topScreen(), QZScreenName::Lose);
  EXPECT_EQ(haptics("Failure"), 1);

  game().ReviveGame();  // the full time is 0 again: its first tick fails the level once more
  EXPECT_TRUE(game().isLevelFailed);
  EXPECT_EQ(game().timer, 0);
  EXPECT_EQ(topScreen(), QZScreenName::Hud) << "the revive closed the fail screen";
  stepSeconds(0.1);
  EXPECT_EQ(topScreen(), QZScreenName::Lose);
  EXPECT_EQ(haptics("Failure"), 2);
}

TEST_F(GameControllerTest, LowTimeAlertStartsWhenTheCountdownPassesNineteenAndStopsAtZero) {
  auto timerColor = [&] { return world().find("Canvas/HUD/Timer")->getComponent<fb::Text>()->color; };
  auto isWhite = [](fb::Color c) { return c.r == 1 && c.g == 1 && c.b == 1; };

  play(LevelType::LAPTOP, 1);  // 25 s: the tick 5 s after the start lowers the timer to 19
  for (int frame = 0; frame < 5 * 60 - 1; ++frame) {
    step();
    ASSERT_TRUE(isWhite(timerColor())) << "alert before the countdown reached 19 s, at " << game().timer;
  }
  step();
  ASSERT_EQ(game().timer, 19);
  stepSeconds(0.5);
  EXPECT_FALSE(isWhite(timerColor())) << "the alert blinks 0.5 s after it starts";

  stepSeconds(20);
  ASSERT_TRUE(game().isLevelFailed);
  const fb::Color atZero = timerColor();
  stepSeconds(2);
  EXPECT_EQ(timerColor(), atZero) << "the alert stops with the countdown at zero";

  // A level shorter than 20 s never reaches the alert.
  restart(fixturesDir());
  play(LevelType::MOBILE, 1);  // 19 s
  while (!game().isLevelFailed) {
    step();
    ASSERT_TRUE(isWhite(timerColor())) << "alert at " << game().timer;
  }
}

TEST_F(GameControllerTest, WinRatesTheTimeLeftWithTruncatedThresholdsAndRewardsCoins) {
  struct Row {
    int pcIndex;
    float timeLeft;
    int stars;
  };
  // pcLevels[1] has 90 s (thresholds 72 and 45); pcLevels[2] has 61 s (48.8 and 30.5, truncated).
  const Row rows[] = {{1, 72, 3}, {1, 71, 2}, {1, 45, 2}, {1, 44, 1},
                      {2, 48, 3}, {2, 47, 2}, {2, 30, 2}, {2, 29, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "level " << row.pcIndex << ", " << row.timeLeft << " s left");
    restart(fixturesDir());
    play(LevelType::PC, row.pcIndex);
    runUntilTimer(row.timeLeft);
    finishLastStep();
    step();  // the completing task's delay of 0 s ends
    ASSERT_TRUE(game().isLevelComplete);
    EXPECT_FLOAT_EQ(timeScale(), 0.1f);
    for (int frame = 0; frame < 11; ++frame) step();
    EXPECT_NE(topScreen(), QZScreenName::Win);
    step();  // 0.2 s after the completion
    EXPECT_EQ(topScreen(), QZScreenName::Win);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(haptics("Success"), 1);
    EXPECT_EQ(game().earnStars, row.stars);
    const int base = 100 * (row.pcIndex + 1);
    EXPECT_GE(game().earnCoins, base + 10 * row.stars);
    EXPECT_LE(game().earnCoins, base + 49 * row.stars);
    EXPECT_EQ(engine().store().getInt("PCLevel" + std::to_string(row.pcIndex + 1) + "Unlocked", 0), 1)
        << "the progression store recorded the win";

    stepSeconds(2);
    EXPECT_EQ(game().timer, row.timeLeft) << "a complete level's countdown stands still";
    game().LevelCompleted();
    game().LevelFailed();
    stepSeconds(0.5);
    EXPECT_EQ(haptics("Success"), 1) << "a second completion is ignored";
    EXPECT_FALSE(game().isLevelFailed) << "a complete level cannot fail";
  }
}

TEST_F(GameControllerTest, FirstLevelRewardWithOneStarStaysInItsRangeOverManyDraws) {
  struct Row {
    LevelType mode;
    int lowest, highest;
  };
  for (const Row row : {Row{LevelType::PC, 110, 149}, Row{LevelType::MOBILE, 160, 199}}) {
    SCOPED_TRACE(levelTypeName(row.mode));
    std::set<int> seen;
    for (int win = 0; win < 40; ++win) {
      play(row.mode, 0);  // 4 s: one star with 1 s left
      runUntilTimer(1);
      finishLastStep();
      stepSeconds(0.3);
      ASSERT_EQ(topScreen(), QZScreenName::Win);
      ASSERT_EQ(game().earnStars, 1);
      ASSERT_GE(game().earnCoins, row.lowest);
      ASSERT_LE(game().earnCoins, row.highest);
      seen.insert(game().earnCoins);
    }
    EXPECT_GT(seen.size(), 10u) << "the bonus is drawn afresh for every win";
  }
}

TEST(GameControllerTimeText, ShowsHoursMinutesAndWholeSeconds) {
  struct Row {
    float seconds;
    const char* text;
  };
  for (const Row row : {Row{95, "00:01:35"}, Row{59.9f, "00:00:59"}, Row{3600, "01:00:00"}, Row{65, "00:01:05"},
                        Row{0, "00:00:00"}, Row{59.9996f, "00:01:00"}})
    EXPECT_EQ(GameManager::FormatToTimeString(row.seconds), row.text) << row.seconds;
}

TEST_F(GameControllerTest, ConnectivityWatchOpensTheConnectivityScreenEveryFiveSecondsWithoutNetwork) {
  loadFixtureScene("LP_Play");  // no level selected: only the screens run
  step();
  ASSERT_EQ(topScreen(), QZScreenName::Loader);
  engine().app().setReachability(fb::NetworkReachability::NotReachable);
  AppDataManager& appData = *AppDataManager::Instance;
  appData.startRoutine(appData.CheckInternetConnection());
  for (int frame = 0; frame < 5 * 60 - 1; ++frame) step();
  EXPECT_EQ(topScreen(), QZScreenName::Loader);
  step();
  EXPECT_EQ(topScreen(), QZScreenName::InternetCheck);

  engine().app().setReachability(fb::NetworkReachability::ReachableViaLocalAreaNetwork);
  GUIManager::Instance->Back();
  stepSeconds(5);
  EXPECT_EQ(topScreen(), QZScreenName::Loader);
}

}  // namespace
}  // namespace game
