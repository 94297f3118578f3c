// The popups: the store rating, the privacy buttons, the game loader's continuation and the
// connectivity popup that holds a level's countdown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/assets.hpp"
#include "platform/content.hpp"
#include "platform/engine.hpp"
#include "platform/world.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "menus/qz_rate_manager.hpp"
#include "menus/screen_game_loader.hpp"

namespace game {
namespace {

using ::testing::ElementsAre;

/// The "url" of every link event in the trace, oldest first.
std::vector<std::string> linksOpened(const std::string& trace) {
  // Works on the raw trace text, one event per line, without a JSON parser. A line counts when it
  // holds the link event text; its address is whatever stands between the marker and the next
  // quote, so link lines have to carry a "url" string written exactly as the marker spells it.
  std::vector<std::string> urls;
  std::istringstream lines(trace);
  const std::string marker = "\"url\":\"";
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"event\":\"link\"") == std::string::npos) continue;
    const auto from = line.find(marker) + marker.size();
    urls.push_back(line.substr(from, line.find('"', from) - from));
  }
  return urls;
}

// Counts trace lines, not matches: both texts must stand on the same line, so a sound with another
// clip adds 0. The bool from the && is added as 0 or 1.
int buttonSounds(const std::string& trace) {
  int n = 0;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
    n += line.find("\"event\":\"sound\"") != std::string::npos && line.find("\"clip\":\"button\"") != std::string::npos;
  return n;
}

class PopupsTest : public fb::test::EngineTest {
 protected:
  // Also called by hand in the table tests, after restart(), to bring each row back to the menu
  // scene. The step lets the loaded scene run one frame before a test touches it.
  void SetUp() override {
    loadFixtureScene("POP_Menu");
    step();
  }
  GUIManager& gui() { return *GUIManager::Instance; }
  QZScreenName top() { return gui().CURRENTSCREENNAME(); }
  /// "F" for a star showing the full sprite, "e" for the empty one, first star first.
  std::string starSprites() {
    std::string out;
    for (int i = 1; i <= 5; ++i) {
      // Sprites are told apart by address, so a star has to show the very object that the content
      // returns under that name. Any other sprite, or none, comes out as "?" and fails the
      // comparison with a readable string.
      const fb::Sprite* sprite = object("Canvas/Rating/Star" + std::to_string(i))->getComponent<fb::Image>()->sprite.get();
      out += sprite == engine().content().sprite("POP_star_full").get()    ? "F"
             : sprite == engine().content().sprite("POP_star_empty").get() ? "e"
                                                                            : "?";
    }
    return out;
  }
};

// --- Rating -----------------------------------------------------------------------------------

TEST_F(PopupsTest, RatingOpensTheStorePageOnlyForMoreThanThreeStarsSubmitted) {
  struct Row {
    const char* name;
    std::vector<std::string> steps;  // "rate" opens the popup, "1".."5" star buttons, "submit", "notnow"
    bool linkOpened;
  };
  // The limit lies between three and four stars, and the last choice counts: 5 followed by 2 opens
  // nothing. The final row shows that a choice outlives the popup being dismissed, although the
  // stars are drawn empty again at the next showing.
  const Row rows[] = {
      {"five stars", {"rate", "5", "submit"}, true},
      {"four stars", {"rate", "4", "submit"}, true},
      {"three stars", {"rate", "3", "submit"}, false},
      {"five, then two", {"rate", "5", "2", "submit"}, false},
      {"nothing chosen at the first showing", {"rate", "submit"}, false},
      {"chosen at an earlier showing", {"rate", "5", "notnow", "rate", "submit"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The checks below read the whole trace, so each row needs a fresh one; a link opened by the
    // "five stars" row would otherwise count against "three stars".
    restart(fixturesDir());
    SetUp();
    for (const std::string& step : row.steps) {
      if (step == "rate") {
        QZRateManager::Instance->RateGame();
        ASSERT_EQ(top(), QZScreenName::RatingPopUp);
      } else if (step == "submit") {
        click("Canvas/Rating/Submit");
      } else if (step == "notnow") {
        click("Canvas/Rating/NotNow");
      } else {
        click("Canvas/Rating/Star" + step);
      }
    }
    EXPECT_EQ(top(), QZScreenName::Main) << "submitting closes the popup";
    // An exact list rather than a search: a second link, or one for another app identifier, fails
    // the row too.
    const std::vector<std::string> expected =
        row.linkOpened ? std::vector<std::string>{"market://details?id=" + engine().app().appIdentifier()}
                       : std::vector<std::string>{};
    EXPECT_EQ(linksOpened(trace()), expected);
    EXPECT_EQ(buttonSounds(trace()), 0) << "the rating popup gives no button sound";
  }
}

// A popup that no one gave an app opened the running app's page in its place.
TEST_F(PopupsTest, RatingOpenedWithoutAnAppOpensNoStorePageAndSaysSo) {
  // Goes around RateGame(), which the other rating tests use to open the popup. Five stars are
  // then chosen so that the rating itself would be enough for a link, leaving the absent app as
  // the reason that none opens.
  GUIManager::Instance->OpenScreenExplicitly(QZScreenName::RatingPopUp);
  ASSERT_EQ(top(), QZScreenName::RatingPopUp);
  click("Canvas/Rating/Star5");
  click("Canvas/Rating/Submit");
  EXPECT_EQ(top(), QZScreenName::Main);
  EXPECT_THAT(linksOpened(trace()), ::testing::IsEmpty());
  EXPECT_THAT(logLines(), ::testing::Contains(::testing::HasSubstr("no app identifier is set")));
}

TEST_F(PopupsTest, StarsFillUpToTheChosenOneAndEveryShowingStartsEmpty) {
  QZRateManager::Instance->RateGame();
  EXPECT_EQ(starSprites(), "eeeee");
  click("Canvas/Rating/Star4");
  EXPECT_EQ(starSprites(), "FFFFe");
  // Choosing a lower star has to empty the ones above it: after 4 and then 2, stars 3 and 4 go
  // back to the empty sprite.
  click("Canvas/Rating/Star2");
  EXPECT_EQ(starSprites(), "FFeee");
  click("Canvas/Rating/NotNow");
  QZRateManager::Instance->RateGame();
  EXPECT_EQ(starSprites(), "eeeee");
}

TEST_F(PopupsTest, ADuplicateRateManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
  // Kept for comparing addresses after the reload; it is never dereferenced.
  QZRateManager* first = QZRateManager::Instance.get();
  loadFixtureScene("POP_Menu");  // the menu scene again, with its own rate manager
  step();
  EXPECT_EQ(QZRateManager::Instance.get(), first);
  int managers = 0;
  // Looks at root objects alone, where a comparison with nullptr adds 1 for each one carrying the
  // manager. Together with the address check this proves that the newcomer went away, not the
  // first.
  for (const auto& root : world().roots()) managers += root->getComponent<QZRateManager>() != nullptr;
  EXPECT_EQ(managers, 1);
  QZRateManager::Instance->RateGame();
  EXPECT_EQ(top(), QZScreenName::RatingPopUp) << "the survivor opens the new scene's popup";
}

// --- Privacy ----------------------------------------------------------------------------------

TEST_F(PopupsTest, PrivacyOffersAcceptUntilThePolicyPageWasOpenedThenClose) {
  AppDataManager& appData = *AppDataManager::Instance;
  ASSERT_EQ(appData.PRIVACY_POLICY_ID(), 0);
  // Frozen beforehand so that the scale of 1 expected below can come only from opening the screen.
  setTimeScale(time(), TimeScale::Frozen);

  gui().OpenScreenExplicitly(QZScreenName::PrivacyPolicy);
  EXPECT_EQ(time().scale(), 1);
  EXPECT_EQ(appData.PRIVACY_POLICY_ID(), 1) << "marked as shown";
  EXPECT_TRUE(active("Canvas/Privacy/Accept"));
  EXPECT_FALSE(active("Canvas/Privacy/Close"));
  click("Canvas/Privacy/Accept");
  EXPECT_EQ(top(), QZScreenName::Main);

  // The second opening starts with the policy id already at 1 and this flag false, and has to show
  // the opposite pair of buttons from the first.
  appData.isPrivacyAccept = false;  // as the privacy-policy buttons of the menus leave it
  gui().OpenScreenExplicitly(QZScreenName::PrivacyPolicy);
  EXPECT_FALSE(active("Canvas/Privacy/Accept"));
  EXPECT_TRUE(active("Canvas/Privacy/Close"));
  click("Canvas/Privacy/Close");
  EXPECT_EQ(top(), QZScreenName::Main);
}

// --- Game loader ------------------------------------------------------------------------------

TEST_F(PopupsTest, GameLoaderRunsItsContinuationOnlyOrElseClosesWithTheButtonSound) {
  struct Row {
    const char* name;
    bool handOver;           // a continuation is handed over after opening
    bool reopenBeforeLater;  // closed and opened again before the later button
    int runs;
  };
  // In the last row the continuation is handed over and then the screen is closed and reopened,
  // which must drop it: the later button runs nothing and closes the screen, just as in the row
  // without one.
  const Row rows[] = {
      {"with a continuation", true, false, 1},
      {"without one", false, false, 0},
      {"one from an earlier showing", true, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart(fixturesDir());
    SetUp();
    int runs = 0;
    gui().OpenScreenExplicitly(QZScreenName::GameLoader);
    EXPECT_EQ(object("Bars/TopBar/Title")->getComponent<fb::Text>()->text, "PLEASE WAIT");
    // Taken after opening, because the current panel is the loader's own only from then on.
    auto* loader = gui().CURRENTPANEL()->getComponent<Screen_GameLoader>();
    if (row.handOver) loader->Show([&] { ++runs; });
    if (row.reopenBeforeLater) {
      gui().Back();
      gui().OpenScreenExplicitly(QZScreenName::GameLoader);
    }

    click("Canvas/GameLoader/Later");
    EXPECT_EQ(runs, row.runs);
    const bool continued = row.runs > 0;
    // The continuation here merely counts, so after it has run the loader is still on top. Without
    // one the button closes the screen itself, and that path alone plays the button sound.
    EXPECT_EQ(top(), continued ? QZScreenName::GameLoader : QZScreenName::Main)
        << "closing is up to the continuation";
    EXPECT_EQ(buttonSounds(trace()), continued ? 0 : 1);
  }
}

// --- Connectivity -----------------------------------------------------------------------------

class ConnectivityTest : public fb::test::EngineTest {
 protected:
  void SetUp() override {
    loadFixtureScene("END_Play");
    // Mode and level are chosen after the scene is loaded but before its first frame, so that they
    // are in place when the level starts during the two steps. The assertion stops a test early if
    // it did not.
    AppDataManager::Instance->currentGameMode = LevelType::PC;
    LevelsManager::Instance->currentSelectedLevel = LevelsManager::Instance->pcLevels.at(0);  // 100 s
    step();
    step();
    ASSERT_TRUE(LevelHandler::Instance);
  }
  GameManager& game() { return *GameManager::Instance; }
  GUIManager& gui() { return *GUIManager::Instance; }
  // Presses the button component directly. The object and its Button are dereferenced unchecked,
  // so the scene must contain both.
  void retry() { world().find("Canvas/InternetCheck/Retry")->getComponent<fb::Button>()->click(); }
};

TEST_F(ConnectivityTest, ThePopupHoldsTheCountdownUntilARetryFindsTheNetwork) {
  // The 100 s level has already taken its first tick by the end of SetUp().
  ASSERT_EQ(game().timer, 99);
  engine().app().setReachability(fb::NetworkReachability::NotReachable);
  gui().OpenScreenExplicitly(QZScreenName::InternetCheck);
  // Three running seconds would bring the timer down to 96.
  stepSeconds(3);
  EXPECT_EQ(game().timer, 99);

  // Still offline, so the retry has to leave the popup open and the countdown held.
  retry();
  EXPECT_EQ(gui().CURRENTSCREENNAME(), QZScreenName::InternetCheck);
  EXPECT_THAT(logLines(), testing::Contains("Error. Check internet connection!"));
  stepSeconds(2);
  EXPECT_EQ(game().timer, 99);

  // A carrier connection is enough; the network need not be a local one.
  engine().app().setReachability(fb::NetworkReachability::ReachableViaCarrierDataNetwork);
  retry();
  EXPECT_EQ(gui().CURRENTSCREENNAME(), QZScreenName::Hud);
  stepSeconds(2);
  // Counting goes on from 99 with two ticks for two seconds; the five seconds spent under the
  // popup are not made up.
  EXPECT_EQ(game().timer, 97);
}

TEST_F(ConnectivityTest, ALevelPausedBeforeThePopupStaysPausedAfterIt) {
  // Paused first, so that closing the popup has an earlier pause to preserve. A popup that simply
  // resumed the level on closing would pass the test above but fail here, with the timer falling
  // below 99.
  game().PauseGame();
  gui().OpenScreenExplicitly(QZScreenName::InternetCheck);
  retry();  // online
  ASSERT_EQ(gui().CURRENTSCREENNAME(), QZScreenName::Hud);
  EXPECT_TRUE(game().isPaused);
  stepSeconds(2);
  EXPECT_EQ(game().timer, 99);
}

}  // namespace
}  // namespace game
