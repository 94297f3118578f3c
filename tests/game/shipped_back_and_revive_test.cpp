// The shipped scenes through the phone's back key, the revive path, the pause screen and the
// HUD's instruction button, played as a player would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "platform/input.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"
#include "gameplay/screen_gameplay_hud.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "level_play_support.hpp"

namespace game {
namespace {

using test::traceEvents;

std::string gameContent() { return std::string(FIXBENCH_SOURCE_DIR) + "/content"; }

class ShippedPlayTest : public fb::test::EngineTest {
 protected:
  void SetUp() override { restartGame(); }
  void restartGame() { restart(gameContent(), nullptr, fb::loadGameSettings(gameContent() + "/settings.json")); }

  /// Presses a button the player can see; a hidden one fails the test.
  void press(const std::string& path) {
    ASSERT_TRUE(active(path)) << path << " is not on screen";
    click(path);
    step();
  }
  void pressBackKey() {
    fb::InputEvent down;
    down.kind = fb::InputEvent::Kind::KeyDown;
    down.name = fb::Input::kBackKey;
    fb::InputEvent up = down;
    up.kind = fb::InputEvent::Kind::KeyUp;
    step(1.0 / 60.0, {down});
    step(1.0 / 60.0, {up});
  }
  void menu() {
    loadFixtureScene("MainMenu");
    step();
    step();
    press("Canvas/Privacy/Panel/Accept");
  }
  /// The first PC level (45 s): its objective card is shown.
  void firstPcLevel() {
    menu();
    press("Canvas/Main/Play");
    press("Canvas/ModeSelect/PC");
    press("Canvas/LevelSelect/LevelScroll/Viewport/Content/Page - 1/0");
    stepSeconds(2.5);
    ASSERT_TRUE(active("Canvas/HUD/Objective"));
  }
  void playing() {
    firstPcLevel();
    press("Canvas/HUD/Objective/Close");
  }
  /// From the objective card, the level's solution script up to its last input (POWER ON,
  /// after which the PC boots for 8 s and the level completes a second later).
  void playSolution() { playScript(solutionScript("pc-1")); }
  void winByItsSolution() {
    playSolution();
    stepSeconds(11);
  }
  /// Steps until the task list has started `tasks` tasks.
  void runUntilTask(int tasks) {
    for (int frame = 0; frame < 60 * 60 && LevelHandler::Instance->arrayIndex < tasks; ++frame) step();
    ASSERT_EQ(LevelHandler::Instance->arrayIndex, tasks);
  }
  /// Plays until the countdown shows `seconds` left.
  void runUntilTimer(float seconds) {
    for (int frame = 0; frame < 60 * 400 && game().timer > seconds; ++frame) step();
    ASSERT_EQ(game().timer, seconds);
  }
  /// The revive offer of a level whose time ran out, with coins enough to pay for it.
  void timeRanOut() {
    engine().store().setInt("COINS", 2500);
    runUntilTimer(0);
    stepSeconds(0.2);
    ASSERT_TRUE(active("Canvas/Revive"));
  }
  GameManager& game() { return *GameManager::Instance; }
  std::string screens() {
    std::string names;
    if (GUIManager::Instance)
      for (const auto& panel : GUIManager::Instance->navPanel) names += (panel ? panel->name() : "?") + " ";
    return engine().scenes().currentScene() + ": " + names;
  }
  int coins() { return engine().store().getInt("COINS", 500); }
  fb::Vec3 textBarPosition() { return object("Canvas/HUD/TextBar")->transform().localPosition; }
};

// The back key used to do nothing anywhere: on every screen it must do what a tap on the visible
// back control does, down to the trace; with no such control it does nothing.
TEST_F(ShippedPlayTest, TheBackKeyDoesWhatTappingTheVisibleBackControlDoes) {
  struct Row {
    const char* screen;
    std::function<void()> reach;
    const char* control;  // what a player taps to go back; null: nothing is offered
  };
  const Row rows[] = {
      {"main menu: the exit question", [this] { menu(); }, "Canvas/Main/Exit"},
      {"exit question", [this] { menu(); press("Canvas/Main/Exit"); }, "Canvas/Exit/Panel/Stay"},
      {"privacy popup of the first start",
       [this] { loadFixtureScene("MainMenu"); step(); step(); }, "Canvas/Privacy/Panel/Accept"},
      {"mode select", [this] { menu(); press("Canvas/Main/Play"); }, "Bars/TopBar/Back"},
      {"level select",
       [this] { menu(); press("Canvas/Main/Play"); press("Canvas/ModeSelect/PC"); },
       "Canvas/LevelSelect/Back"},
      {"settings", [this] { menu(); press("Bars/BottomBar/Settings"); }, "Canvas/Settings/Panel/Close"},
      {"HUD with the objective card", [this] { firstPcLevel(); }, "Canvas/HUD/Pause"},
      {"HUD", [this] { playing(); }, "Canvas/HUD/Pause"},
      {"pause", [this] { playing(); press("Canvas/HUD/Pause"); }, "Canvas/Pause/Panel/Resume"},
      {"revive offer", [this] { playing(); timeRanOut(); }, "Canvas/Revive/NoThanks"},
      {"fail screen",
       [this] { playing(); timeRanOut(); press("Canvas/Revive/NoThanks"); }, "Canvas/Lose/Home"},
      {"win screen",
       [this] { firstPcLevel(); winByItsSolution(); },
       "Canvas/Win/Home"},
      {"rating popup",
       [this] { playing(); GUIManager::Instance->OpenScreenExplicitly(QZScreenName::RatingPopUp); step(); },
       "Canvas/Rating/Panel/NotNow"},
      {"game loader popup",
       [this] { playing(); GUIManager::Instance->OpenScreenExplicitly(QZScreenName::GameLoader); step(); },
       "Canvas/GameLoader/Later"},
      {"connectivity popup over the HUD",
       [this] { playing(); GUIManager::Instance->OpenScreenExplicitly(QZScreenName::InternetCheck); step(); },
       nullptr},
  };
  struct Outcome {
    std::string screensBefore;
    std::vector<std::string> events;
    std::string screens;
  };
  auto play = [&](const Row& row, bool backKey) {
    restartGame();
    row.reach();
    const std::string before = screens();
    const std::size_t from = trace().size();
    if (backKey) {
      pressBackKey();
    } else {
      if (row.control) click(row.control);
      step();
      step();
    }
    stepSeconds(2.5);  // long enough for a scene change to land
    return Outcome{before, traceEvents(trace(), from), screens()};
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.screen);
    const Outcome tapped = play(row, false);
    if (HasFatalFailure()) return;
    const Outcome keyed = play(row, true);
    EXPECT_EQ(keyed.screens, tapped.screens);
    EXPECT_EQ(keyed.events, tapped.events);
    EXPECT_EQ(keyed.screens != keyed.screensBefore, row.control != nullptr) << keyed.screens;
  }
}

// The back key in the gameplay scene's first frame pressed the top bar's back on the start screen,
// the only one on the stack: the level's HUD could then not open, and no screen showed again.
TEST_F(ShippedPlayTest, TheBackKeyInALevelsFirstFrameLeavesTheHudToOpen) {
  menu();
  press("Canvas/Main/Play");
  press("Canvas/ModeSelect/PC");
  press("Canvas/LevelSelect/LevelScroll/Viewport/Content/Page - 1/0");
  for (int frame = 0; frame < 5 * 60 && engine().scenes().currentScene() != "GamePlay"; ++frame) step();
  ASSERT_EQ(engine().scenes().currentScene(), "GamePlay");
  pressBackKey();
  stepSeconds(1);
  EXPECT_TRUE(active("Canvas/HUD")) << screens();
}

// From the revive offer the top bar's back arrow led to a live HUD, and the steps finished there
// won the level, paid and unlocked after the time had run out.
TEST_F(ShippedPlayTest, AFailedLevelTakesNoAdvanceUntilItIsRevived) {
  firstPcLevel();
  playSolution();
  runUntilTask(6);  // booting: the level waits for the boot screen
  const int waitingAt = LevelHandler::Instance->arrayIndex;
  game().timer = 1;
  timeRanOut();
  EXPECT_FALSE(active("Bars/TopBar/Back")) << "back would uncover the HUD of a failed level";
  EXPECT_FALSE(active("Canvas/HUD"));

  LevelHandler::Instance->GotoNextPoint();  // what a finished step does
  stepSeconds(2);
  EXPECT_EQ(LevelHandler::Instance->arrayIndex, waitingAt);
  EXPECT_FALSE(active("Canvas/Win"));
  EXPECT_EQ(coins(), 2500);
  EXPECT_EQ(engine().store().getInt("PCLevel1Unlocked", 0), 0);

  press("Canvas/Revive/Currency");
  ASSERT_TRUE(active("Canvas/HUD"));
  EXPECT_EQ(coins(), 500) << "the revive's price";
  stepSeconds(10);  // the boot screen fills on, finishes, and the level completes
  EXPECT_TRUE(active("Canvas/Win"));
  EXPECT_GT(coins(), 500);
  EXPECT_EQ(engine().store().getInt("PCLevel1Unlocked", 0), 1);
}

TEST_F(ShippedPlayTest, StepsUnderWayWhenTheTimeRunsOutKeepTheirPlace) {
  // A completion whose wait began before the failure still wins the level.
  firstPcLevel();
  playSolution();
  runUntilTask(7);  // the last task: the level completes 1 s after it starts
  game().timer = 0.5;
  stepSeconds(0.98);
  ASSERT_TRUE(game().isLevelFailed);
  stepSeconds(1);
  EXPECT_TRUE(active("Canvas/Win"));
  EXPECT_EQ(engine().store().getInt("PCLevel1Unlocked", 0), 1);

  // A timed step that ends while the level has failed goes on once it is revived.
  restartGame();
  firstPcLevel();
  playSolution();
  runUntilTask(6);
  const int booting = LevelHandler::Instance->arrayIndex;
  const fb::Image& bootBar = *object("Levels/PC0/Booting/Panel/Screen/Bar/Fill")->getComponent<fb::Image>();
  for (int frame = 0; frame < 60 * 10 && bootBar.fillAmount() < 1; ++frame) step();
  game().timer = 1;  // the boot screen's 2 s wait ends after the failure
  timeRanOut();
  stepSeconds(3);
  EXPECT_EQ(LevelHandler::Instance->arrayIndex, booting);
  press("Canvas/Revive/Currency");
  step();
  EXPECT_EQ(LevelHandler::Instance->arrayIndex, booting + 1);
}

// Resume from the full-screen pause screen ran the HUD's activation again: the objective card
// came back over the running level and the time display stopped.
TEST_F(ShippedPlayTest, ResumeShowsTheHudAsItWasLeft) {
  playing();
  stepSeconds(2);
  const std::string levelNumber = text("Canvas/HUD/LevelNumber");
  const int shownBefore = traceCount(trace(), "activated", "Canvas/HUD\"");
  press("Canvas/HUD/Pause");
  EXPECT_TRUE(active("Canvas/HUD")) << "the pause screen lies over the HUD";
  stepSeconds(2);
  const std::string pausedAt = text("Canvas/HUD/Timer");

  press("Canvas/Pause/Panel/Resume");
  EXPECT_FALSE(active("Canvas/Pause"));
  EXPECT_FALSE(active("Canvas/HUD/Objective"));
  EXPECT_EQ(text("Canvas/HUD/LevelNumber"), levelNumber);
  EXPECT_EQ(traceCount(trace(), "activated", "Canvas/HUD\""), shownBefore);
  stepSeconds(1.5);
  EXPECT_NE(text("Canvas/HUD/Timer"), pausedAt) << "the time display goes on";
}

// The instruction strip hid after four seconds and no control brought it back.
TEST_F(ShippedPlayTest, TheInfoButtonBringsBackTheCurrentTasksInstruction) {
  playing();
  const Screen_GameplayHUD& hud = *Screen_GameplayHUD::Instance;
  stepSeconds(5);
  ASSERT_FLOAT_EQ(textBarPosition().y, hud.position_Instruction_In.y) << "the strip has hidden";

  press("Canvas/HUD/Info");
  stepSeconds(0.7);
  EXPECT_FLOAT_EQ(textBarPosition().y, hud.position_Instruction_Out.y);
  EXPECT_EQ(text("Canvas/HUD/TextBar/Text"), LevelHandler::Instance->CurrentTask()->taskObjective);
  EXPECT_EQ(text("Canvas/HUD/TextBar/Text"), "Pick up the new RAM from the side table");
  stepSeconds(4.5);
  EXPECT_FLOAT_EQ(textBarPosition().y, hud.position_Instruction_In.y) << "and hides again";
}

}  // namespace
}  // namespace game
