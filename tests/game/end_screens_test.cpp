// The end of a level: the win screen with its coins, stars, times and rating request, the fail
// screen's time scale and video revive, and the revive offer that comes before it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ads/qz_ads_manager.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {
namespace {

using ::testing::ElementsAre;

constexpr const char* kInterstitial = "Interstitial_Android";
constexpr const char* kRewarded = "Rewarded_Android";
constexpr int kFreshCoins = 500;

// END_Play: PC levels 0 and 1, one LAPTOP and one MOBILE level, all 100 s but MOBILE (3 s).
// Its gameplay scene name is END_Play itself, so restart and next level reload it.
class EndScreensTest : public fb::test::EngineTest {
 protected:
  GUIManager& gui() { return *GUIManager::Instance; }
  GameManager& game() { return *GameManager::Instance; }
  AppDataManager& appData() { return *AppDataManager::Instance; }
  LevelsManager& levels() { return *LevelsManager::Instance; }
  QZScreenName top() { return gui().CURRENTSCREENNAME(); }
  std::vector<std::string> stack() {
    std::vector<std::string> out;
    for (auto& panel : gui().navPanel) out.push_back(panel ? panel->name() : "<gone>");
    return out;
  }

  /// Loads the gameplay scene with `index` of `mode` selected, as the level select screen
  /// leaves it, and runs until the level has started.
  void play(LevelType mode, int index) {
    loadFixtureScene("END_Play");
    appData().currentGameMode = mode;
    levels().currentSelectedLevel = levels().levelsOf(mode)->at(index);
    startLoadedLevel();
  }
  /// The controller's and then the level's first frame.
  void startLoadedLevel() {
    step();
    step();
    ASSERT_TRUE(LevelHandler::Instance) << "the level did not start";
  }
  /// Lets `seconds` of the countdown pass, finishes the last step and runs until the win screen
  /// has been shown.
  void winAfter(double seconds) {
    stepSeconds(seconds);
    LevelHandler::Instance->GotoNextPoint();
    runUntilOnTop(QZScreenName::Win);
  }
  void runUntilOnTop(QZScreenName screen) {
    for (int frame = 0; frame < 600 && top() != screen; ++frame) step();
    ASSERT_EQ(top(), screen);
  }
  /// Lets the countdown of the loaded 3 s level run out, up to the screen the failure opens.
  void failTo(QZScreenName screen) {
    for (int frame = 0; frame < 600 && !game().isLevelFailed; ++frame) step();
    ASSERT_TRUE(game().isLevelFailed);
    runUntilOnTop(screen);
  }
  /// Scripts a rewarded video that loads, and runs until the ads manager holds it.
  void loadVideo() {
    sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Loaded);
    for (int frame = 0; frame < 180 && !QZAdsManager::Instance->IsVideoAdAvailable(); ++frame) step();
    ASSERT_TRUE(QZAdsManager::Instance->IsVideoAdAvailable());
  }
  /// Presses restart on the win screen and runs through the loader's transition into the
  /// reloaded gameplay scene, up to the level's start.
  void replay() {
    click("Canvas/Win/Restart");
    stepSeconds(2.05);
    startLoadedLevel();
  }
};

// --- Win --------------------------------------------------------------------------------------

TEST_F(EndScreensTest, WinShowsTheCashAndCreditsItOnceThreeQuartersOfARealSecondLater) {
  play(LevelType::PC, 0);
  winAfter(0);
  const int earned = game().earnCoins;
  ASSERT_GT(earned, 0);
  EXPECT_EQ(text("Canvas/Win/Coins"), "EARNED CASH: " + std::to_string(earned));
  EXPECT_EQ(text("Bars/TopBar/Title"), "LEVEL COMPLETE");
  EXPECT_FALSE(active("Bars/TopBar/Back"));
  EXPECT_EQ(appData().LEVEL_SESSIONS(), 1);

  for (int frame = 0; frame < 44; ++frame) step();
  EXPECT_EQ(appData().COINS(), kFreshCoins) << "credited before 0.75 s";
  step();
  step();
  EXPECT_EQ(appData().COINS(), kFreshCoins + earned);
  stepSeconds(3);
  EXPECT_EQ(appData().COINS(), kFreshCoins + earned) << "credited more than once";
}

TEST_F(EndScreensTest, AWinScreenCoveredBeforeTheCreditStillCreditsOnce) {
  play(LevelType::PC, 0);
  winAfter(0);
  const int earned = game().earnCoins;
  gui().OpenScreenExplicitly(QZScreenName::Lose);  // a full-screen screen over the win screen
  ASSERT_FALSE(active("Canvas/Win"));
  EXPECT_EQ(appData().COINS(), kFreshCoins + earned);
  gui().Back();  // the win screen shows again
  stepSeconds(2);
  EXPECT_EQ(appData().COINS(), kFreshCoins + earned);
}

TEST_F(EndScreensTest, WinCelebratesAndPresentsTheAchievedStarsOneByOne) {
  play(LevelType::PC, 0);
  winAfter(30);  // 69 s of 100 left: 2 stars
  EXPECT_FALSE(active("Canvas/Win/Background")) << "the celebration starts a frame later";
  step();
  EXPECT_EQ(time().scale(), 1);
  EXPECT_TRUE(active("Canvas/Win/Background"));
  EXPECT_FALSE(active("Canvas/Win/Mission"));
  EXPECT_TRUE(active("Confetti"));
  EXPECT_TRUE(active("Canvas/Win/Stars/Star1"));
  EXPECT_FALSE(active("Canvas/Win/Stars/Star2")) << "the second star comes half a second later";

  stepSeconds(2);
  EXPECT_TRUE(active("Canvas/Win/Stars/Star2"));
  EXPECT_FALSE(active("Canvas/Win/Stars/Star3"));
  EXPECT_FLOAT_EQ(object("Canvas/Win/Stars/Star2")->transform().localScale.x, 1);
}

// Each row is one more play of PC level 0 on the same installation.
TEST_F(EndScreensTest, RepeatedWinsKeepTheMostStarsAndTheMostTimeLeft) {
  struct Row {
    double secondsPlayed;
    int storedStars;
    float storedTime;
    bool newRecord;
    const char* currentTime;
    const char* bestTime;
  };
  const Row rows[] = {
      {30, 2, 69, true, "00:01:09", "00:01:09"},  // first win: anything beats nothing stored
      {60, 2, 69, false, "00:00:39", "00:01:09"},  // worse: 1 star, less time
      {0, 3, 99, true, "00:01:39", "00:01:39"},    // better on both
  };
  play(LevelType::PC, 0);
  int credited = 0;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(testing::Message() << "play " << i + 1);
    if (i > 0) replay();
    winAfter(row.secondsPlayed);
    const std::shared_ptr<Level> level = levels().pcLevels.at(0);
    EXPECT_EQ(levels().GetLevelStarsAchieved(level), row.storedStars);
    EXPECT_FLOAT_EQ(levels().GetLevelTime(level), row.storedTime);
    EXPECT_EQ(active("Canvas/Win/NewRecord"), row.newRecord);
    EXPECT_EQ(text("Canvas/Win/CurrentTime"), row.currentTime);
    EXPECT_EQ(text("Canvas/Win/BestTime"), row.bestTime);
    credited += game().earnCoins;
    stepSeconds(1);
    EXPECT_EQ(appData().COINS(), kFreshCoins + credited);
  }
}

TEST_F(EndScreensTest, TheRatingPopupOpensOnTheSecondWinOnly) {
  play(LevelType::PC, 0);
  for (int win = 1; win <= 3; ++win) {
    SCOPED_TRACE(testing::Message() << "win " << win);
    if (win > 1) replay();
    winAfter(0);
    step();
    EXPECT_EQ(top(), win == 2 ? QZScreenName::RatingPopUp : QZScreenName::Win);
    EXPECT_TRUE(active("Canvas/Win")) << "the popup is an overlay";
    if (win == 2) gui().Back();
  }
  EXPECT_EQ(appData().LEVEL_SESSIONS(), 3);
}

TEST_F(EndScreensTest, NextLevelStartsTheLevelTheProgressionStoreMovedOnTo) {
  struct Row {
    const char* name;
    int pcIndex;
    LevelType nextMode;
    int nextIndex;
    const char* nextObject;
  };
  const Row rows[] = {
      {"within the mode", 0, LevelType::PC, 1, "LevelObjects/PC1"},
      {"after the mode's last level", 1, LevelType::LAPTOP, 0, "LevelObjects/LAPTOP0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart(fixturesDir());
    play(LevelType::PC, row.pcIndex);
    winAfter(0);
    click("Canvas/Win/Next");
    EXPECT_EQ(appData().currentGameMode, row.nextMode);
    EXPECT_EQ(levels().currentSelectedLevel, levels().levelsOf(row.nextMode)->at(row.nextIndex));
    stepSeconds(2.05);
    startLoadedLevel();
    EXPECT_TRUE(active(row.nextObject));
  }
}

TEST_F(EndScreensTest, RestartSkipsTheInterstitialWhileNextLevelAndHomeRequestOne) {
  struct Row {
    const char* button;
    int interstitials;
    const char* sceneLoaded;
  };
  const Row rows[] = {{"Restart", 0, "END_Play"}, {"Next", 1, "END_Play"}, {"Home", 1, "END_Menu"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    restart(fixturesDir());
    sdk().scriptNext(kInterstitial, fb::ScriptedOutcome::Loaded);
    play(LevelType::PC, 0);
    stepSeconds(1.5);  // the ads manager has asked for its first ads and got the interstitial
    winAfter(0);
    const std::string mark = trace();
    const auto showsBefore = std::count(sdk().calls().begin(), sdk().calls().end(), "show Interstitial_Android");
    click("Canvas/Win/" + std::string(row.button));
    const auto shows = std::count(sdk().calls().begin(), sdk().calls().end(), "show Interstitial_Android");
    EXPECT_EQ(shows - showsBefore, row.interstitials);
    stepSeconds(2.05);
    EXPECT_EQ(traceCount(trace().substr(mark.size()), "sceneLoaded", row.sceneLoaded), 1);
  }
}

// --- Fail -------------------------------------------------------------------------------------

TEST_F(EndScreensTest, TheFailScreenRunsInSlowMotionThenFrozenThenAtFullSpeedAFrameLater) {
  play(LevelType::MOBILE, 0);  // 500 coins and no video: no revive offer
  for (int frame = 0; frame < 600 && !game().isLevelFailed; ++frame) step();
  ASSERT_TRUE(game().isLevelFailed);
  EXPECT_FLOAT_EQ(time().scale(), 0.1f);
  EXPECT_EQ(top(), QZScreenName::Hud);

  runUntilOnTop(QZScreenName::Lose);
  EXPECT_EQ(time().scale(), 0) << "frozen as the fail screen opens";
  EXPECT_FALSE(active("Canvas/Win/Background"));
  EXPECT_EQ(text("Bars/TopBar/Title"), "OUT OF TIME");
  const std::size_t mark = trace().size();
  step();
  EXPECT_EQ(time().scale(), 1);
  EXPECT_TRUE(active("Canvas/Lose/Background"));
  EXPECT_FALSE(active("Canvas/Lose/Mission"));
  EXPECT_EQ(traceCount(trace().substr(mark), "sound", "\"clip\":\"END_pick\""), 1);
  EXPECT_EQ(traceCount(trace(), "haptic", "Failure"), 1);
  EXPECT_THAT(stack(), ElementsAre("Loader", "HUD", "Lose"));
}

TEST_F(EndScreensTest, TheReviveOfferComesFirstWhenThePlayerCanPayOrWatchAVideo) {
  struct Row {
    const char* name;
    int coins;
    bool video;
    QZScreenName opened;
  };
  const Row rows[] = {
      {"one coin short, no video", 1999, false, QZScreenName::Lose},
      {"exactly the price", 2000, false, QZScreenName::Revive},
      {"a loaded video, no coins", 0, true, QZScreenName::Revive},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart(fixturesDir());
    play(LevelType::MOBILE, 0);
    if (row.video) loadVideo();
    appData().SetCOINS(row.coins);
    failTo(row.opened);
    EXPECT_FALSE(active(row.opened == QZScreenName::Revive ? "Canvas/Lose" : "Canvas/Revive"));
    if (row.opened == QZScreenName::Revive) {
      EXPECT_EQ(text("Canvas/Revive/Cost"), "2000");
      EXPECT_TRUE(active("Canvas/Revive/NoThanks"));
    }
  }
}

TEST_F(EndScreensTest, TheCurrencyReviveTakesThePriceOnlyWhenThePlayerHasIt) {
  struct Row {
    int coins;
    int coinsAfter;
    bool revived;
  };
  for (const Row row : {Row{1999, 1999, false}, Row{2000, 0, true}}) {
    SCOPED_TRACE(testing::Message() << row.coins << " coins");
    restart(fixturesDir());
    play(LevelType::MOBILE, 0);
    loadVideo();  // keeps the offer open to a player one coin short
    appData().SetCOINS(row.coins);
    failTo(QZScreenName::Revive);

    click("Canvas/Revive/Currency");
    EXPECT_EQ(appData().COINS(), row.coinsAfter);
    EXPECT_EQ(game().isLevelFailed, !row.revived);
    if (row.revived) {
      EXPECT_THAT(stack(), ElementsAre("Loader", "HUD"));
      EXPECT_EQ(time().scale(), 1);
      EXPECT_EQ(game().timer, 2) << "full time again, and the first tick at once";
      stepSeconds(1);
      EXPECT_EQ(game().timer, 1) << "the countdown runs again";
    } else {
      EXPECT_THAT(stack(), ElementsAre("Loader", "HUD", "Revive"));
    }
  }
}

TEST_F(EndScreensTest, NoThanksClosesTheOfferAndOpensTheFailScreen) {
  play(LevelType::MOBILE, 0);
  appData().SetCOINS(2500);
  failTo(QZScreenName::Revive);
  click("Canvas/Revive/NoThanks");
  EXPECT_THAT(stack(), ElementsAre("Loader", "HUD", "Lose"));
  EXPECT_FALSE(active("Canvas/Revive"));
  EXPECT_EQ(appData().COINS(), 2500);
  EXPECT_TRUE(game().isLevelFailed);
}

// A revive video from either screen pays only when it is watched to the end.
TEST_F(EndScreensTest, AReviveVideoRevivesOnlyWhenWatchedToTheEnd) {
  struct Row {
    const char* name;
    const char* button;
    std::optional<fb::ScriptedOutcome> video;  // none: no video loaded
    bool revived;
  };
  const Row rows[] = {
      {"offer, completed", "Canvas/Revive/Video", fb::ScriptedOutcome::Completed, true},
      {"offer, skipped", "Canvas/Revive/Video", fb::ScriptedOutcome::Skipped, false},
      {"offer, none loaded", "Canvas/Revive/Video", std::nullopt, false},
      {"fail screen, completed", "Canvas/Lose/WatchVideo", fb::ScriptedOutcome::Completed, true},
      {"fail screen, skipped", "Canvas/Lose/WatchVideo", fb::ScriptedOutcome::Skipped, false},
      {"fail screen, none loaded", "Canvas/Lose/WatchVideo", std::nullopt, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart(fixturesDir());
    play(LevelType::MOBILE, 0);
    const bool onOffer = std::string(row.button).starts_with("Canvas/Revive");
    // Without a video the offer needs the price; the fail screen then needs the player to decline.
    if (row.video) loadVideo();
    else if (onOffer) appData().SetCOINS(2000);
    const int coins = appData().COINS();
    failTo(row.video || onOffer ? QZScreenName::Revive : QZScreenName::Lose);
    if (!onOffer && top() == QZScreenName::Revive) click("Canvas/Revive/NoThanks");
    const std::vector<std::string> failedStack = stack();
    ASSERT_EQ(failedStack.back(), onOffer ? "Revive" : "Lose");

    if (row.video) sdk().scriptNext(kRewarded, *row.video);
    click(row.button);
    EXPECT_TRUE(game().isLevelFailed) << "revived before the video's report";
    step();

    EXPECT_EQ(appData().COINS(), coins) << "a video revive costs no coins";
    EXPECT_EQ(game().isLevelFailed, !row.revived);
    if (row.revived) {
      EXPECT_THAT(stack(), ElementsAre("Loader", "HUD"));
      EXPECT_EQ(game().timer, 2) << "full time again, and the first tick at once";
    } else {
      EXPECT_EQ(stack(), failedStack);
    }
  }
}

}  // namespace
}  // namespace game
