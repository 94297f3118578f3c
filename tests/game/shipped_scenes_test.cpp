// The shipped scenes played through their buttons: each piece a player should meet is on screen
// where it belongs and does what it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "level_play/game_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/settings.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"

namespace {

// The macro is wrapped in std::string first because two plain C strings cannot be joined with +.
std::string gameContent() { return std::string(FIXBENCH_SOURCE_DIR) + "/content"; }

// Drives the shipped content through its visible buttons. The helpers build on one another: open
// loads a scene, openMenuPastPrivacy clears the first start's popup, enterFirstLevel walks to the
// level, and startFirstLevel also closes the objective card. winFirstLevel is run straight after
// the level has loaded, with that card still open, so it follows enterFirstLevel and not
// startFirstLevel.
class ShippedScenesTest : public fb::test::EngineTest {
 protected:
  // Tests that loop over rows call this again by hand to give each row a newly started game.
  void SetUp() override {
    restart(gameContent(), nullptr, fb::loadGameSettings(gameContent() + "/settings.json"));
  }

  /// Presses a button the player can see; a hidden one fails the test.
  void press(const std::string& path) {
    // A failed ASSERT returns from this helper only: the click is skipped, but the calling test
    // carries on with its next line.
    ASSERT_TRUE(active(path)) << path << " is not on screen";
    click(path);
    step();
  }
  /// The scene's first frame shows its first screen; the next one the popups of a start.
  void open(const std::string& scene) {
    loadFixtureScene(scene);
    step();
    step();
  }
  void openMenuPastPrivacy() {
    open("MainMenu");
    // Works only on a start that still offers the popup. Once it has been accepted, a second call
    // without a restart fails in press.
    press("Canvas/Privacy/Panel/Accept");
  }
  // The quotes belong to the text searched for, so a longer address that merely begins with url is
  // not counted.
  int links(const std::string& url) { return traceCount(trace(), "link", "\"" + url + "\""); }
  void setOnline(bool online) {
    engine().app().setReachability(online ? fb::NetworkReachability::ReachableViaLocalAreaNetwork
                                          : fb::NetworkReachability::NotReachable);
  }
  /// From the menu through mode and level select into the first PC level, as it loads.
  void enterFirstLevel() {
    openMenuPastPrivacy();
    press("Canvas/Main/Play");
    press("Canvas/ModeSelect/PC");
    press("Canvas/LevelSelect/LevelScroll/Viewport/Content/Page - 1/0");
    // Leaves time for the scene change to land before anything in the level is touched.
    stepSeconds(2.5);
  }
  /// The first PC level entered, its objective card closed.
  void startFirstLevel() {
    enterFirstLevel();
    stepSeconds(2);
    press("Canvas/HUD/Objective/Close");
  }
  // The fallback of 500 matches the balance the top bar shows before anything has been stored.
  int coins() { return engine().store().getInt("COINS", 500); }
  bool timerIsRed() { return object("Canvas/HUD/Timer")->getComponent<fb::Text>()->color == fb::Color::red(); }
  /// The first PC level, played as its task list asks.
  void winFirstLevel() {
    playScript(solutionScript("pc-1"));
    // Booting takes 8 s and completion follows 1 s later, so 11 s leaves about 2 s to spare.
    stepSeconds(11);  // the PC boots, then the level completes
  }
};

TEST_F(ShippedScenesTest, TheFirstStartOffersThePrivacyPopupOnceOverTheMainMenu) {
  open("MainMenu");
  EXPECT_TRUE(active("Canvas/Main"));
  EXPECT_TRUE(active("Canvas/Privacy/Panel/Accept"));
  EXPECT_FALSE(active("Canvas/Privacy/Panel/Close"));

  press("Canvas/Privacy/Panel/Accept");
  EXPECT_FALSE(active("Canvas/Privacy"));
  EXPECT_TRUE(active("Canvas/Main"));

  // Loads the scene again without a restart, so what was remembered from the first visit still
  // applies. The extra second gives a late popup the chance to show before its absence is checked.
  open("MainMenu");
  stepSeconds(1);
  EXPECT_FALSE(active("Canvas/Privacy")) << "shown again after it was seen";
}

TEST_F(ShippedScenesTest, EachStoreAndPolicyLinkOfTheMenuOpensItsPage) {
  struct Row {
    const char* button;
    const char* url;
  };
  const Row rows[] = {
      {"Bars/BottomBar/MoreGames", "market://search?q=pub:FixBench%20Games"},
      {"Canvas/Main/CrossPromo", "market://details?id=com.fixbench.garage"},
      {"Canvas/Main/RateUs", "market://details?id=com.fixbench.game"},
      {"Canvas/Main/Privacy", "https://fixbench.example/privacy"},
  };
  openMenuPastPrivacy();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    press(row.button);
    // The count covers the whole trace and not just this press, so exactly 1 also shows that no
    // earlier row opened the same page.
    EXPECT_EQ(links(row.url), 1);
  }
}

TEST_F(ShippedScenesTest, TheBottomBarOpensSettingsWhosePlusAndMinusStepTheVolume) {
  openMenuPastPrivacy();
  press("Bars/BottomBar/Settings");
  ASSERT_TRUE(active("Canvas/Settings"));

  press("Canvas/Settings/Panel/SoundMinus");
  EXPECT_FLOAT_EQ(engine().store().getFloat("SOUND_VOLUME", 1), 0.9f);
  press("Canvas/Settings/Panel/MusicMinus");
  // Two steps down and one up: 1 to 0.9 to 0.8 and back to 0.9. A plus button that did nothing
  // would leave 0.8.
  press("Canvas/Settings/Panel/MusicMinus");
  press("Canvas/Settings/Panel/MusicPlus");
  EXPECT_FLOAT_EQ(engine().store().getFloat("MUSIC_VOLUME", 1), 0.9f);
}

// The settings' ON button flipped the switch, so with vibration on it switched vibration off.
TEST_F(ShippedScenesTest, TheSettingsVibrationButtonsSetTheSwitchTheyName) {
  struct Row {
    const char* button;
    int from;
    int stored;
  };
  // Each button is tried from both states. The rows whose start equals their result are the ones
  // that catch a toggle: VibrationOn from 1 would end at 0.
  const Row rows[] = {{"VibrationOn", 1, 1}, {"VibrationOn", 0, 1}, {"VibrationOff", 1, 0}, {"VibrationOff", 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.button << " from " << row.from);
    // Without a restart the privacy popup would not return, and openMenuPastPrivacy would fail on
    // its Accept button.
    SetUp();
    // Stored after the restart and before the menu loads, so the settings screen opens on the
    // row's starting state.
    engine().store().setInt("IsVibrationEnabled", row.from);
    openMenuPastPrivacy();
    press("Bars/BottomBar/Settings");
    press(std::string("Canvas/Settings/Panel/") + row.button);
    EXPECT_EQ(engine().store().getInt("IsVibrationEnabled", 1), row.stored);
    EXPECT_EQ(active("Canvas/Settings/Panel/VibrationOn/Selected"), row.stored == 1);
    EXPECT_EQ(active("Canvas/Settings/Panel/VibrationOff/Selected"), row.stored == 0);
  }
}

TEST_F(ShippedScenesTest, TenMinusPressesSilenceTheSoundAndTenPlusPressesBringItBackToFull) {
  openMenuPastPrivacy();
  press("Bars/BottomBar/Settings");
  for (int i = 0; i < 10; ++i) press("Canvas/Settings/Panel/SoundMinus");
  // Compared exactly on purpose: repeated float steps of 0.1 can leave a tiny remainder, and the
  // ends of the range must be a true 0 here and a true 1 below.
  EXPECT_EQ(engine().store().getFloat("SOUND_VOLUME", 1), 0);
  EXPECT_EQ(object("Canvas/Settings/Panel/SoundIcon")->getComponent<fb::Image>()->sprite->name, "sound_off");
  for (int i = 0; i < 10; ++i) press("Canvas/Settings/Panel/SoundPlus");
  EXPECT_EQ(engine().store().getFloat("SOUND_VOLUME", 1), 1);
}

// The device select showed no mode as chosen, whichever was stored.
TEST_F(ShippedScenesTest, TheDeviceSelectMarksTheStoredModeAndTheLastChoice) {
  engine().store().setInt("CURRENT_LEVELTYPE", 2);
  openMenuPastPrivacy();
  // Collects every marked mode, so comparing with a one-element list also proves that the other
  // two are unmarked. It reads the screen anew on each call.
  auto marked = [this] {
    std::vector<std::string> out;
    for (const char* mode : {"PC", "Mobile", "Laptop"})
      if (active(std::string("Canvas/ModeSelect/") + mode + "/Hover")) out.push_back(mode);
    return out;
  };
  press("Canvas/Main/Play");
  EXPECT_EQ(marked(), std::vector<std::string>{"Laptop"});
  press("Canvas/ModeSelect/Mobile");
  press("Canvas/LevelSelect/Back");
  EXPECT_EQ(marked(), std::vector<std::string>{"Mobile"});
}

// The arrows showed where there was no page to go to and did nothing when pressed.
TEST_F(ShippedScenesTest, ThePageArrowsShowOnlyWhereThereIsAPageToGoTo) {
  openMenuPastPrivacy();
  press("Canvas/Main/Play");
  press("Canvas/ModeSelect/PC");
  // On the first of the two pages only Next may show. After one press the last page is reached and
  // the arrows swap.
  EXPECT_FALSE(active("Canvas/LevelSelect/LevelScroll/Previous"));
  ASSERT_TRUE(active("Canvas/LevelSelect/LevelScroll/Next"));
  press("Canvas/LevelSelect/LevelScroll/Next");
  stepSeconds(1);
  EXPECT_TRUE(active("Canvas/LevelSelect/LevelScroll/Previous"));
  EXPECT_FALSE(active("Canvas/LevelSelect/LevelScroll/Next")) << "ten levels fill two pages of five";
}

// The coin balance was shown nowhere: not in the menu, not beside the revive's price.
TEST_F(ShippedScenesTest, TheTopBarShowsTheCoinBalanceAndAWinsCreditAtOnce) {
  openMenuPastPrivacy();
  EXPECT_TRUE(active("Bars/TopBar/Coins"));
  EXPECT_EQ(text("Bars/TopBar/Coins/Amount"), "500");
  press("Canvas/Main/Play");
  press("Canvas/ModeSelect/PC");
  press("Canvas/LevelSelect/LevelScroll/Viewport/Content/Page - 1/0");
  stepSeconds(2.5);
  winFirstLevel();
  ASSERT_TRUE(active("Canvas/Win"));
  // Must hold before the amounts are compared: with no credit, the bar and the store would both
  // still say 500 and the last check would pass for nothing.
  ASSERT_GT(coins(), 500) << "the win has been credited";
  EXPECT_TRUE(active("Bars/TopBar/Coins"));
  EXPECT_EQ(text("Bars/TopBar/Coins/Amount"), std::to_string(coins()));
}

// After a pause the revive offer kept the title PAUSED, and a revive kept the timer red.
TEST_F(ShippedScenesTest, AReviveWithCoinsShowsItsTitleAndBalanceThenPlaysOnInWhiteTime) {
  // Enough for one revive at 2000, which leaves the 600 checked below.
  engine().store().setInt("COINS", 2600);
  startFirstLevel();
  press("Canvas/HUD/Pause");
  press("Canvas/Pause/Panel/Resume");
  // The test does not depend on whether resuming shows the card; if it is there, it is closed so
  // that play goes on.
  if (active("Canvas/HUD/Objective")) press("Canvas/HUD/Objective/Close");
  const float levelTime = game::LevelsManager::Instance->pcLevels.at(0)->levelTime;
  stepSeconds(levelTime - 20);  // the low-time blink has begun
  // The blink switches the colour back and forth, so a single look could miss the red. Up to 60
  // steps are taken to stop on a red frame, which makes the later check for a timer that is no
  // longer red meaningful.
  for (int frame = 0; frame < 60 && !timerIsRed(); ++frame) step();
  ASSERT_TRUE(timerIsRed());
  // Pausing again just before the time runs out puts the pause title in the top bar, which the
  // revive offer must then replace.
  press("Canvas/HUD/Pause");
  press("Canvas/Pause/Panel/Resume");
  if (active("Canvas/HUD/Objective")) press("Canvas/HUD/Objective/Close");
  // Together with the levelTime - 20 seconds already stepped, this covers the whole countdown, so
  // the time has run out.
  stepSeconds(20);
  ASSERT_TRUE(active("Canvas/Revive"));
  EXPECT_EQ(text("Bars/TopBar/Title"), "SECOND CHANCE");
  EXPECT_EQ(text("Canvas/Revive/Currency/Cost"), "2000");
  EXPECT_EQ(text("Canvas/Revive/Balance"), "YOU HAVE 2600");
  EXPECT_EQ(text("Bars/TopBar/Coins/Amount"), "2600");

  press("Canvas/Revive/Currency");
  EXPECT_EQ(coins(), 600);
  if (active("Canvas/HUD/Objective")) press("Canvas/HUD/Objective/Close");
  stepSeconds(0.5);
  // The expected text follows the level's own data: a 45 s level must show the text for 44 s here.
  EXPECT_EQ(text("Canvas/HUD/Timer"), game::GameManager::FormatToTimeString(levelTime - 1))
      << "the full time again, one tick down";
  EXPECT_FALSE(timerIsRed());
}

TEST_F(ShippedScenesTest, TheExitButtonAsksBeforeTheAppQuits) {
  openMenuPastPrivacy();
  press("Canvas/Main/Exit");
  EXPECT_TRUE(active("Canvas/Exit"));
  EXPECT_TRUE(active("Canvas/Main")) << "the question is asked over the menu";

  press("Canvas/Exit/Panel/Stay");
  EXPECT_FALSE(active("Canvas/Exit"));
  // Checked after Stay, so that the quit request found at the end can only come from the Quit
  // button.
  EXPECT_FALSE(engine().app().quitRequested());

  press("Canvas/Main/Exit");
  press("Canvas/Exit/Panel/Quit");
  EXPECT_TRUE(engine().app().quitRequested());
}

TEST_F(ShippedScenesTest, GoingOfflineOpensTheConnectivityPopupInEitherScene) {
  for (const char* scene : {"MainMenu", "GamePlay"}) {
    SCOPED_TRACE(scene);
    SetUp();
    // In the menu scene the privacy popup is left unanswered, so the connectivity popup has to
    // open even with that one present.
    open(scene);
    setOnline(false);
    // 4.5 s stays short of the 5 s look and the further second passes it at 5.5 s, so the popup's
    // opening is pinned between the two.
    stepSeconds(4.5);
    EXPECT_FALSE(active("Canvas/InternetCheck")) << "the watch looks every 5 s";
    stepSeconds(1);
    ASSERT_TRUE(active("Canvas/InternetCheck"));

    press("Canvas/InternetCheck/Panel/Retry");
    EXPECT_TRUE(active("Canvas/InternetCheck")) << "a retry while offline keeps the popup";
    setOnline(true);
    press("Canvas/InternetCheck/Panel/Retry");
    EXPECT_FALSE(active("Canvas/InternetCheck"));
  }
}

TEST_F(ShippedScenesTest, TheSecondWinAsksForARating) {
  enterFirstLevel();
  winFirstLevel();
  ASSERT_TRUE(active("Canvas/Win"));
  // Shows that the rating depends on the second win; a popup after every win would fail here.
  EXPECT_FALSE(active("Canvas/Rating"));

  press("Canvas/Win/Restart");
  stepSeconds(2.5);
  winFirstLevel();
  ASSERT_TRUE(active("Canvas/Win"));
  EXPECT_TRUE(active("Canvas/Rating"));
}

// A shared object written out in a scene file drifts the first time one copy is edited.
TEST(ShippedSceneFiles, NoTopLevelObjectIsWrittenOutWhereATemplateOrAnotherSceneHasIt) {
  namespace fs = std::filesystem;
  // An unreadable or malformed file makes parse throw, which fails the test instead of skipping
  // the file.
  auto read = [](const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
  };
  // Starts with the templates and grows by each scene object once it has been checked. An object
  // is therefore never compared with itself, while a copy is found in another scene as well as in
  // its own.
  std::vector<std::pair<std::string, nlohmann::json>> declared;  // where, object
  for (const auto& entry : fs::directory_iterator(gameContent() + "/templates"))
    declared.emplace_back("template " + entry.path().stem().string(), read(entry.path()).at("object"));
  std::vector<fs::path> scenes;
  for (const auto& entry : fs::directory_iterator(gameContent() + "/scenes")) scenes.push_back(entry.path());
  for (const fs::path& scene : scenes) {
    const nlohmann::json file = read(scene);
    for (const nlohmann::json& object : file.at("objects")) {
      // An object that refers to a template is the shared form this test wants, so it is neither
      // compared nor recorded.
      if (object.contains("template")) continue;
      for (const auto& [where, other] : declared)
        EXPECT_NE(object, other) << object.value("name", "?") << " in " << scene.filename() << " copies " << where;
      // Recorded even when it was a copy, so three equal objects give three failures: the second
      // against the first, and the third against both.
      declared.emplace_back("scene " + scene.stem().string(), object);
    }
  }
}

}  // namespace
