// Choosing a device mode and a level in the menu: the stored mode, the paged level buttons with
// their locks and stars, and the ways from there into the gameplay scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "gameplay/screen_level_select.hpp"

namespace game {
namespace {

// This object exists just while the level select is showing: it is built on each showing and
// destroyed on hiding, so look it up anew after either.
constexpr const char* kView = "Canvas/LevelSelect/LevelScroll";
constexpr const char* kPages = "Canvas/LevelSelect/LevelScroll/Viewport/Content";

// SEL_Menu: 12 PC levels (100 s + index), 1 MOBILE level, 10 LAPTOP levels; the mode buttons
// carry the hover numbers 7 (PC), 8 (MOBILE) and 9 (LAPTOP); its gameplay scene is SEL_Play.
class SelectScreensTest : public fb::test::EngineTest {
 protected:
  // Googletest makes a new fixture object for each test, so each body starts at the main menu. A
  // test that calls `restart` has to repeat these two steps itself.
  SelectScreensTest() {
    loadFixtureScene("SEL_Menu");
    step();  // the first screen shows, the first level of each mode is unlocked
  }

  // These accessors read `Instance` at each call instead of keeping a pointer, so they follow
  // whatever object is current after a restart or a scene change.
  GUIManager& gui() { return *GUIManager::Instance; }
  AppDataManager& appData() { return *AppDataManager::Instance; }
  LevelsManager& levels() { return *LevelsManager::Instance; }
  fb::KeyValueStore& store() { return engine().store(); }
  Screen_LevelSelect& levelSelect() { return *object("Canvas/LevelSelect")->getComponent<Screen_LevelSelect>(); }

  // Names come in sibling order. A missing path gives an empty list, so a comparison with expected
  // names fails instead of dereferencing null.
  std::vector<std::string> childNames(const std::string& path) {
    std::vector<std::string> out;
    if (fb::GameObject* o = object(path))
      for (std::size_t i = 0; i < o->childCount(); ++i) out.push_back(o->child(i)->name());
    return out;
  }
  /// The path of level button `index` (pages of five).
  static std::string button(int index) {
    // Pages count from 1 while buttons keep their index in the whole catalogue: index 6 gives 6 /
    // 5 + 1 = 2, so the path ends in "Page - 2/6".
    return std::string(kPages) + "/Page - " + std::to_string(index / 5 + 1) + "/" + std::to_string(index);
  }
  void openModeSelect() { click("Canvas/Main/Play"); }
  // Has to start from the main menu. Pressing the mode button also stores that mode as the
  // player's choice.
  void openLevels(const std::string& modeButton) {
    openModeSelect();
    click("Canvas/ModeSelect/" + modeButton);
  }
  /// Wins `index` of the PC catalogue, which unlocks and makes next the level after it.
  void win(int index) {
    // `LevelCompleted` takes no argument and works on the selected level, so that is set first.
    // The won level stays selected afterwards, which matters to tests that read
    // `currentSelectedLevel`.
    levels().currentSelectedLevel = levels().pcLevels.at(index);
    levels().LevelCompleted();
  }
  /// The mode buttons whose highlight is switched on.
  std::vector<std::string> highlightedModes() {
    std::vector<std::string> out;
    // Reads each highlight's own switch, whatever the state of its parents, and lists the modes in
    // this fixed order.
    for (const char* mode : {"PC", "Mobile", "Laptop"})
      if (object(std::string("Canvas/ModeSelect/") + mode + "/Hover")->activeSelf()) out.push_back(mode);
    return out;
  }
  int showsOfInterstitials() {
    // Counts from the start of the SDK's call list, not from a mark, so a second showing in the
    // same test is expected to give 2.
    return static_cast<int>(std::count(sdk().calls().begin(), sdk().calls().end(), "show Interstitial_Android"));
  }
};

// --- Mode select ------------------------------------------------------------------------------

TEST_F(SelectScreensTest, AModeButtonStoresItsModeAndHoverNumberAndListsThatModesLevels) {
  struct Row {
    const char* button;
    LevelType mode;
    int hover;
    std::vector<std::string> pages;
    const char* firstSummary;
  };
  // The page counts follow from five levels a page: 12 levels need three pages, 1 needs one, and
  // 10 fill exactly two with no empty third.
  const Row rows[] = {
      {"PC", LevelType::PC, 7, {"Page - 1", "Page - 2", "Page - 3"}, "PC job 1"},
      {"Mobile", LevelType::MOBILE, 8, {"Page - 1"}, "MOBILE job 1"},
      {"Laptop", LevelType::LAPTOP, 9, {"Page - 1", "Page - 2"}, "LAPTOP job 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    restart(fixturesDir());
    loadFixtureScene("SEL_Menu");
    step();
    openModeSelect();
    // The trace is a growing text. Its length before the click lets the last check count just the
    // sounds that come after, without the one from opening the mode select.
    const std::size_t mark = trace().size();
    click(std::string("Canvas/ModeSelect/") + row.button);
    // Two separate keys: this one holds the mode's enum number, `CurrentMode` the pressed button's
    // hover number. The default of -1 makes a missing key fail.
    EXPECT_EQ(store().getInt("CURRENT_LEVELTYPE", -1), static_cast<int>(row.mode));
    EXPECT_EQ(store().getInt("CurrentMode", -1), row.hover);
    EXPECT_EQ(appData().currentGameMode, row.mode);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), QZScreenName::LevelSelect);
    EXPECT_EQ(childNames(kPages), row.pages);
    EXPECT_EQ(text(button(0) + "/Text_LevelSummary"), row.firstSummary);
    EXPECT_EQ(highlightedModes(), std::vector<std::string>{row.button}) << "the choice is marked for the way back";
    EXPECT_EQ(traceCount(trace().substr(mark), "sound", "\"clip\":\"button\""), 1);
  }
}

// The mode select marked no mode at all: every highlight stayed hidden.
TEST_F(SelectScreensTest, ShowingModeSelectOnAFreshInstallationKeepsAndMarksTheCurrentModeAndStoresNoChoice) {
  // Set directly and not by a press, so the store holds no choice that showing the screen could
  // restore.
  appData().currentGameMode = LevelType::MOBILE;
  openModeSelect();
  EXPECT_FALSE(store().hasKey("CURRENT_LEVELTYPE"));
  // Without a press there is no hover number to store, so the mode's own number is written: 1 for
  // MOBILE, where its button would have given 8.
  EXPECT_EQ(store().getInt("CurrentMode", -1), 1);
  EXPECT_EQ(appData().currentGameMode, LevelType::MOBILE);
  EXPECT_EQ(text("Bars/TopBar/Title"), "CHOOSE A DEVICE");
  EXPECT_EQ(highlightedModes(), std::vector<std::string>{"Mobile"});
}

TEST_F(SelectScreensTest, ReturningToModeSelectRestoresTheStoredChoiceOverAModeSwitch) {
  openLevels("Laptop");
  // This moves the current mode but not the stored choice, so the two now differ: MOBILE is
  // current, LAPTOP is stored. Going back has to let the stored one win.
  levels().ModeCompleted(levels().laptopLevels.at(9));  // the last laptop level: on to MOBILE
  ASSERT_EQ(appData().currentGameMode, LevelType::MOBILE);
  click("Canvas/LevelSelect/Back");
  EXPECT_EQ(gui().CURRENTSCREENNAME(), QZScreenName::ModeSelect);
  EXPECT_EQ(appData().currentGameMode, LevelType::LAPTOP);
  // The press had written 9 here; showing the mode select again replaces it with 2, the number of
  // LAPTOP.
  EXPECT_EQ(store().getInt("CurrentMode", -1), 2) << "the stored mode stands in for a hover number";
  EXPECT_EQ(highlightedModes(), std::vector<std::string>{"Laptop"});

  // Moves the current mode away from the store once more. Continue has to read the store again, or
  // the PC levels would be listed.
  appData().currentGameMode = LevelType::PC;
  click("Canvas/ModeSelect/Continue");
  EXPECT_EQ(appData().currentGameMode, LevelType::LAPTOP);
  EXPECT_EQ(gui().CURRENTSCREENNAME(), QZScreenName::LevelSelect);
  EXPECT_EQ(text(button(0) + "/Text_LevelSummary"), "LAPTOP job 1");
}

TEST_F(SelectScreensTest, AStoredModeNumberThatIsNoModeIsLoggedAndTheCurrentModeStays) {
  // 7 is a valid hover number in this scene but not the number of a device mode, so it must be
  // refused under this key.
  store().setInt("CURRENT_LEVELTYPE", 7);
  appData().currentGameMode = LevelType::LAPTOP;
  openModeSelect();
  EXPECT_EQ(appData().currentGameMode, LevelType::LAPTOP);
  const auto& log = logLines();
  // Both parts have to be in the same line: the key with its bad value, and the reason.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("CURRENT_LEVELTYPE 7") != std::string::npos && line.find("no device mode") != std::string::npos;
  }));
  // Continue meets the bad number a second time and must again keep LAPTOP, without writing a
  // repaired value over it.
  click("Canvas/ModeSelect/Continue");
  EXPECT_EQ(text(button(0) + "/Text_LevelSummary"), "LAPTOP job 1");
  EXPECT_EQ(store().getInt("CURRENT_LEVELTYPE", -1), 7) << "the stored value is left for the player to replace";
}

// --- Level select: building -------------------------------------------------------------------

TEST_F(SelectScreensTest, TwelveLevelsFillPagesOfFiveFiveAndTwoNamedAndLabelledByIndex) {
  openLevels("PC");
  EXPECT_EQ(text("Bars/TopBar/Title"), "SELECT LEVEL");
  // Sibling order is drawing order, so LevelScroll has to come first, although it is created after
  // the others.
  EXPECT_EQ(childNames("Canvas/LevelSelect"), (std::vector<std::string>{"LevelScroll", "Frame", "LetsGo", "Back"}))
      << "the view is drawn beneath the screen's own elements";
  EXPECT_EQ(childNames(kPages), (std::vector<std::string>{"Page - 1", "Page - 2", "Page - 3"}));
  // Names run on across the pages and do not restart at 0 on each, which is what `button()` relies
  // on.
  const std::vector<std::vector<std::string>> expected = {
      {"0", "1", "2", "3", "4"}, {"5", "6", "7", "8", "9"}, {"10", "11"}};
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(childNames(std::string(kPages) + "/Page - " + std::to_string(p + 1)), expected[static_cast<std::size_t>(p)]);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // Labels count from 1 and object names from 0: button "11" reads "Level 12".
    EXPECT_EQ(text(button(i) + "/Text_LevelNumber"), "Level " + std::to_string(i + 1));
    EXPECT_EQ(text(button(i) + "/Text_LevelSummary"), "PC job " + std::to_string(i + 1));
    // The expected offset is the same for each index, so building the view must not shift a button
    // by its number or page.
    EXPECT_EQ(object(button(i))->transform().localPosition, fb::Vec3(-70, 30, 0));
  }
  fb::GameObject* icon = object(button(0) + "/Image_Icon");
  EXPECT_EQ(icon->getComponent<fb::Image>()->sprite, levels().pcLevels.at(0)->objectiveSprite);
  EXPECT_EQ(icon->getComponent<fb::UiRect>()->sizeDelta, fb::Vec2(4, 4)) << "sized to the sprite";
}

TEST_F(SelectScreensTest, LocksAndStarsComeFromTheProgressionStore) {
  win(0);
  // Winning index 5 unlocks index 6 although 2 to 5 are still locked: unlocking touches the next
  // level and does not fill the gap.
  win(5);  // level 6 is unlocked too, level 1 to 5 stay as they were
  levels().SetLevelStarsAchieved(levels().pcLevels.at(0), 2);
  levels().SetLevelStarsAchieved(levels().pcLevels.at(6), 3);
  levels().SetLevelStarsAchieved(levels().pcLevels.at(7), 9);  // more than a button can show
  openLevels("PC");
  struct Row {
    int index;
    bool unlocked;
    int stars;
  };
  // Index 0 is open from the start, 1 and 6 through the two wins. Index 7 is locked and yet shows
  // stars, so locks and stars are read independently; its stored 9 ends at the three stars a
  // button has.
  const Row rows[] = {{0, true, 2}, {1, true, 0}, {2, false, 0}, {6, true, 3}, {7, false, 3}, {11, false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    const std::string b = button(row.index);
    EXPECT_EQ(active(b + "/Image_Lock"), !row.unlocked);
    EXPECT_EQ(object(b)->getComponent<fb::Button>()->interactable, row.unlocked);
    // With 2 stars stored, k = 0 and 1 are lit and k = 2 stays dark.
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(active(b + "/Stars/Star" + std::to_string(k + 1)), k < row.stars) << "star " << k + 1;
  }
}

TEST_F(SelectScreensTest, EachShowingRebuildsTheViewWithFreshStateAndEachHidingDestroysIt) {
  openLevels("PC");
  // A `Ref` turns false once its object is destroyed, so it can be tested later, where a plain
  // pointer would dangle.
  fb::Ref<fb::GameObject> firstView = object(kView);
  // Makes sure the star is dark before the change, so that seeing it lit later proves the state
  // was read anew.
  ASSERT_FALSE(active(button(1) + "/Stars/Star1"));

  gui().OpenScreenExplicitly(QZScreenName::Settings);  // covers the level select screen
  win(0);
  levels().SetLevelStarsAchieved(levels().pcLevels.at(1), 1);
  // Destruction takes effect as the frame runs, so the reference is checked after a step.
  step();
  EXPECT_FALSE(firstView) << "destroyed when the screen was covered";
  EXPECT_EQ(childNames("Canvas/LevelSelect"), (std::vector<std::string>{"Frame", "LetsGo", "Back"}));

  // No step follows before the checks: the new view has to be complete as soon as the screen shows
  // again.
  gui().Back();
  EXPECT_FALSE(active(button(1) + "/Image_Lock"));
  EXPECT_TRUE(active(button(1) + "/Stars/Star1"));

  // Hidden and shown again within one frame: the old view is out of sight at once.
  fb::Ref<fb::GameObject> secondView = object(kView);
  // There is deliberately no step between these two calls, so the old view still awaits
  // destruction when the new one is built beside it.
  gui().Back();
  gui().OpenScreenExplicitly(QZScreenName::LevelSelect);
  // Still alive but already switched off; otherwise both views would be on screen for a frame.
  EXPECT_FALSE(secondView->activeSelf());
  step();
  EXPECT_FALSE(secondView);
  EXPECT_EQ(childNames("Canvas/LevelSelect"), (std::vector<std::string>{"LevelScroll", "Frame", "LetsGo", "Back"}));
  EXPECT_EQ(childNames(kPages).size(), 3u);
}

TEST_F(SelectScreensTest, EachShowingRequestsAnInterstitial) {
  // The outcome has to be scripted before time passes, because the ads manager takes it when it
  // makes its request.
  sdk().scriptNext("Interstitial_Android", fb::ScriptedOutcome::Loaded);
  stepSeconds(1.5);  // the ads manager has asked for its first interstitial
  openLevels("PC");
  EXPECT_EQ(showsOfInterstitials(), 1);

  click("Canvas/LevelSelect/Back");
  // The first ad has been shown, so another has to load before the second showing can present one.
  sdk().scriptNext("Interstitial_Android", fb::ScriptedOutcome::Loaded);
  stepSeconds(1.5);
  click("Canvas/ModeSelect/Continue");
  EXPECT_EQ(showsOfInterstitials(), 2);
}

TEST_F(SelectScreensTest, ThePageArrowsMoveOnePageAtATimeAndShowOnlyWhereAPageLies) {
  openLevels("PC");
  step();
  // The pointer holds for the whole test because the screen stays open; hiding it would destroy
  // the view.
  auto* view = object(kView)->getComponent<fb::ScrollSnap>();
  ASSERT_EQ(view->pageCount(), 3);
  const std::string previous = std::string(kView) + "/Previous", next = std::string(kView) + "/Next";
  EXPECT_FALSE(active(previous));
  EXPECT_TRUE(active(next));
  struct Row {
    const char* arrow;
    int page;
    bool previousShown, nextShown;
  };
  // The rows form one walk, each starting on the page where the last one ended: 0, 1, 2, 1, 0.
  // Both ends are reached, and there the arrow that leads nowhere must be hidden.
  const Row rows[] = {{"Next", 1, true, true}, {"Next", 2, true, false}, {"Previous", 1, true, true},
                      {"Previous", 0, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.arrow << " to page " << row.page);
    click(std::string(kView) + "/" + row.arrow);
    // Time for the slide to finish; the exact position below holds once the content is at rest.
    stepSeconds(0.3);
    EXPECT_EQ(view->currentPage(), row.page);
    // Pages lie 1280 units apart and the content moves left, so page 2 puts it at -2560.
    EXPECT_FLOAT_EQ(object(kPages)->transform().localPosition.x, -1280.0f * static_cast<float>(row.page));
    EXPECT_EQ(active(previous), row.previousShown);
    EXPECT_EQ(active(next), row.nextShown);
  }
}

// Both arrows showed, and did nothing, when the mode's levels fit on one page.
TEST_F(SelectScreensTest, ASinglePageShowsNoArrows) {
  openLevels("Mobile");
  ASSERT_EQ(childNames(kPages), std::vector<std::string>{"Page - 1"});
  step();
  EXPECT_FALSE(active(std::string(kView) + "/Previous"));
  EXPECT_FALSE(active(std::string(kView) + "/Next"));
}

// --- Level select: playing --------------------------------------------------------------------

TEST_F(SelectScreensTest, ALevelButtonPlaysExactlyItsLevelWhateverPageItIsOn) {
  // Unlocks index 6, the second button on page 2. Its place on the page differs from its index, so
  // code that counted within the page would play level 1 instead.
  win(5);
  openLevels("PC");
  const std::size_t mark = trace().size();
  click(button(6));
  EXPECT_EQ(levels().currentSelectedLevel, levels().pcLevels.at(6));
  EXPECT_EQ(traceCount(trace().substr(mark), "sound", "\"clip\":\"button\""), 1);
  EXPECT_EQ(traceCount(trace().substr(mark), "haptic", "MediumImpact"), 1);
  stepSeconds(2.05);
  EXPECT_EQ(traceCount(trace().substr(mark), "sceneLoaded", "SEL_Play"), 1);
  step();
  // An assertion, not an expectation, because the next line dereferences the manager.
  ASSERT_TRUE(GameManager::Instance);
  EXPECT_EQ(GameManager::Instance->selectedLevel, levels().pcLevels.at(6));
}

TEST_F(SelectScreensTest, ALockedLevelButtonIgnoresPresses) {
  openLevels("PC");
  const std::size_t mark = trace().size();
  // Nothing has been won here, so of the PC levels just index 0 is open and 3 is locked.
  click(button(3));
  // Waits as long as the tests in which the scene does load, so that a count of 0 means no load
  // was started and not that it was still to come.
  stepSeconds(2.05);
  // Null also shows that no earlier step selected a level; calling `win()` in this test would
  // break that.
  EXPECT_EQ(levels().currentSelectedLevel, nullptr);
  EXPECT_EQ(traceCount(trace().substr(mark), "sceneLoaded"), 0);
  EXPECT_EQ(traceCount(trace().substr(mark), "sound"), 0);
}

TEST_F(SelectScreensTest, LetsGoPlaysTheModesStoredNextLevel) {
  // Leaves level 3 selected, so finding level 4 below shows that the button made the choice.
  win(3);  // next PC level: 4
  openLevels("PC");
  const std::size_t mark = trace().size();
  click("Canvas/LevelSelect/LetsGo");
  EXPECT_EQ(levels().currentSelectedLevel, levels().pcLevels.at(4));
  stepSeconds(2.05);
  EXPECT_EQ(traceCount(trace().substr(mark), "sceneLoaded", "SEL_Play"), 1);
}

// A level unlocked and stored as next but not authored left Let's Go doing nothing, and the game
// with no level to play.
TEST_F(SelectScreensTest, AStoredNextLevelOutsideTheCatalogueFallsBackToItsNearestEnd) {
  struct Row {
    int stored;
    int played;
  };
  // The PC catalogue runs from 0 to 11. 40 lies far past it and 12 just one past, so both end at
  // 11, while -3 ends at 0.
  for (const Row row : {Row{40, 11}, Row{12, 11}, Row{-3, 0}}) {
    SCOPED_TRACE(row.stored);
    restart(fixturesDir());
    loadFixtureScene("SEL_Menu");
    step();
    // The level is marked unlocked as well, for example under "PCLevel40Unlocked", so the fallback
    // must come from the missing level and not from a lock.
    store().setInt("PCLevel" + std::to_string(row.stored) + "Unlocked", 1);
    store().setInt("NextPCLevel", row.stored);
    openLevels("PC");
    // For the stored 12 this matters most: it would be the next button on this page if the unlock
    // mark alone could create one.
    EXPECT_EQ(childNames(std::string(kPages) + "/Page - 3"), (std::vector<std::string>{"10", "11"}))
        << "the select offers the authored levels only";
    const std::size_t mark = trace().size();
    click("Canvas/LevelSelect/LetsGo");
    EXPECT_EQ(levels().currentSelectedLevel, levels().pcLevels.at(row.played));
    stepSeconds(2.05);
    EXPECT_EQ(traceCount(trace().substr(mark), "sceneLoaded", "SEL_Play"), 1);
    step();
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_EQ(GameManager::Instance->selectedLevel, levels().pcLevels.at(row.played));
  }
}

TEST_F(SelectScreensTest, APageSizeBelowOneIsLoggedAndBuildsNoPages) {
  loadFixtureScene("SEL_BadPageSize");
  step();
  // No LevelScroll is built, not even an empty one, and Back remains as the way out.
  EXPECT_EQ(childNames("Canvas/LevelSelect"), (std::vector<std::string>{"Back"}));
  const auto& log = logLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    // The message has to give the bad value and the screen's path, so that whoever edits the scene
    // can find the component.
    return line.find("pageSize is 0") != std::string::npos && line.find("Canvas/LevelSelect") != std::string::npos;
  }));
}

}  // namespace
}  // namespace game
