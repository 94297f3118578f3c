// The pause screen: the countdown stands still until resume, the touch controls are off while
// it shows, and restart and home leave through the scene loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"

namespace game {
namespace {

// The first PC level (100 s) is chosen on SEL_Menu's level select screen and played in SEL_Play,
// whose pause screen covers the HUD and switches off the touch-control rig "Rig".
class PauseTest : public fb::test::EngineTest {
 protected:
  PauseTest() { startPlaying(); }

  /// From the menu's first screen through mode and level select into the level.
  void startPlaying() {
    loadFixtureScene("SEL_Menu");
    step();
    sdk().scriptNext("Interstitial_Android", fb::ScriptedOutcome::Loaded);
    stepSeconds(1.5);  // the ads manager holds an interstitial
    click("Canvas/Main/Play");
    click("Canvas/ModeSelect/PC");
    sdk().scriptNext("Interstitial_Android", fb::ScriptedOutcome::Loaded);
    stepSeconds(0.5);  // the level select screen took the first; the next one is loaded
    click("Canvas/LevelSelect/LevelScroll/Viewport/Content/Page - 1/0");
    stepSeconds(2.05);
    step();
    step();
  }

  GameManager& game() { return *GameManager::Instance; }
  QZScreenName top() { return GUIManager::Instance->CURRENTSCREENNAME(); }
  fb::TouchControlRig& rig() { return *object("Rig")->getComponent<fb::TouchControlRig>(); }
  int showsOfInterstitials() {
    return static_cast<int>(std::count(sdk().calls().begin(), sdk().calls().end(), "show Interstitial_Android"));
  }
  /// A press in the rig's corner of the screen dragged to the right; the stick's horizontal
  /// deflection afterwards, and the press released again.
  float dragInRigArea() {
    pointer(fb::InputEvent::Kind::PointerDown, 100);
    pointer(fb::InputEvent::Kind::PointerMove, 160);
    const float horizontal = engine().input().axis("Horizontal");
    pointer(fb::InputEvent::Kind::PointerUp, 160);
    return horizontal;
  }
  /// One frame with one pointer event at (x, 100).
  void pointer(fb::InputEvent::Kind kind, float x) {
    fb::InputEvent event;
    event.kind = kind;
    event.position = fb::Vec2(x, 100);
    step(1.0 / 60.0, {event});
  }
  void pause() {
    click("Canvas/HUD/Pause");
    ASSERT_EQ(top(), QZScreenName::Pause);
  }
};

TEST_F(PauseTest, TheCountdownStandsStillWhilePausedAndGoesOnFromThereAfterResume) {
  ASSERT_TRUE(LevelHandler::Instance) << "the level did not start";
  ASSERT_EQ(top(), QZScreenName::Hud);
  stepSeconds(2);
  pause();
  const float left = game().timer;
  stepSeconds(3);
  EXPECT_EQ(game().timer, left);
  EXPECT_EQ(time().scale(), 1) << "pausing leaves the scene running";

  click("Canvas/Pause/Resume");
  EXPECT_EQ(top(), QZScreenName::Hud);
  EXPECT_FALSE(game().isPaused);
  stepSeconds(1.02);
  EXPECT_EQ(game().timer, left - 1);
}

TEST_F(PauseTest, ThePauseScreenTitlesTheTopBarAndHidesItsBackButtonWhileShown) {
  pause();
  EXPECT_EQ(object("Bars/TopBar/Title")->getComponent<fb::Text>()->text, "PAUSED");
  EXPECT_FALSE(object("Bars/TopBar/Back")->activeSelf());
  click("Canvas/Pause/Resume");
  EXPECT_TRUE(object("Bars/TopBar/Back")->activeSelf());
}

TEST_F(PauseTest, TheTouchControlsDoNotRespondWhilePausedAndDoAgainAfterResume) {
  ASSERT_GT(dragInRigArea(), 0) << "the rig steers while playing";
  pause();
  EXPECT_FALSE(rig().enabled());
  EXPECT_EQ(dragInRigArea(), 0);
  click("Canvas/Pause/Resume");
  EXPECT_TRUE(rig().enabled());
  EXPECT_GT(dragInRigArea(), 0);
}

TEST_F(PauseTest, ResumeRestoresFullSpeedAndSoundAndGivesButtonFeedback) {
  pause();
  setTimeScale(time(), TimeScale::SlowMotion);  // whatever slowed the scene meanwhile
  engine().audio().setPaused(true);  // and silenced it
  const std::size_t mark = trace().size();
  click("Canvas/Pause/Resume");
  EXPECT_EQ(time().scale(), 1);
  EXPECT_FALSE(engine().audio().paused());
  EXPECT_EQ(traceCount(trace().substr(mark), "sound", "\"clip\":\"button\""), 1);
  EXPECT_GE(traceCount(trace().substr(mark), "haptic", "MediumImpact"), 1);
}

TEST_F(PauseTest, OpeningRequestsAnInterstitial) {
  const int before = showsOfInterstitials();
  pause();
  EXPECT_EQ(showsOfInterstitials(), before + 1);
}

TEST_F(PauseTest, RestartAndHomeLeaveThroughTheLoaderWithTheCountdownStopped) {
  struct Row {
    const char* button;
    const char* scene;
    int interstitials;  // besides the one of opening the pause screen
  };
  const Row rows[] = {{"Restart", "SEL_Play", 0}, {"Home", "SEL_Menu", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    restart(fixturesDir());
    startPlaying();
    sdk().scriptNext("Interstitial_Android", fb::ScriptedOutcome::Loaded);
    stepSeconds(0.5);
    pause();
    const float left = game().timer;
    sdk().scriptNext("Interstitial_Android", fb::ScriptedOutcome::Loaded);
    stepSeconds(0.5);
    const int before = showsOfInterstitials();
    const std::size_t mark = trace().size();
    click(std::string("Canvas/Pause/") + row.button);
    EXPECT_EQ(showsOfInterstitials() - before, row.interstitials);
    EXPECT_EQ(traceCount(trace().substr(mark), "sound", "\"clip\":\"button\""), 1);
    stepSeconds(1.9);
    EXPECT_EQ(game().timer, left) << "the countdown runs during the transition";
    EXPECT_EQ(traceCount(trace().substr(mark), "sceneLoaded"), 0);
    stepSeconds(0.15);
    EXPECT_EQ(traceCount(trace().substr(mark), "sceneLoaded", row.scene), 1);
  }
}

}  // namespace
}  // namespace game
