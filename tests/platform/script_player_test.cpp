// Script verbs played into a running engine: what the game sees frame by frame.
#include "platform/headless/script_player.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "platform/world.hpp"
#include "support/engine_fixture.hpp"

namespace fb::test {
namespace {

/// Counts the pointer hooks its object receives.
class ScriptTestPointerProbe : public Component {
  // Tests add this to an object from code and read the counts through the pointer they get back.
  FB_COMPONENT(ScriptTestPointerProbe)
 public:
  int downs = 0, drags = 0, ups = 0;
  void onPointerDown() override { ++downs; }
  void onPointerDrag() override { ++drags; }
  void onPointerUp() override { ++ups; }
  // Empty because the counters are not for scene data to set.
  static void describe(TypeBuilder<ScriptTestPointerProbe>&) {}
};
FB_REGISTER_COMPONENT(ScriptTestPointerProbe)

/// The pointer as the game saw it in one frame.
struct PointerFrame {
  // Real time in seconds, the clock that a script's "at" refers to.
  double t;
  Vec2 position;
  // down and up mark the change in this frame, held the state. One frame can have both up and
  // down, when one gesture ends and the next begins.
  bool down, held, up;
};

// RUN_Rig at 1280x720: the Jump button's centre is at (100, 100); the camera at z = -10 sees the
// Crate at (2, 1, 0).
class ScriptPlayerTest : public EngineTest {
 protected:
  // Runs one frame after loading, so the layout and camera are in place before a test reads
  // positions or plays a script. The clock is then one frame on, before any script's first step.
  ScriptPlayerTest() {
    loadFixtureScene("RUN_Rig");
    step();
  }
  // Parses, then attaches the player to the engine, which runs the steps as later frames pass. The
  // player is kept in player_ so that it outlives this call and can be asked for errors
  // afterwards.
  void play(const std::string& script) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parseInputScript(script, "t.script", steps, error)) << error;
    player_ = std::make_unique<ScriptPlayer>(engine(), std::move(steps), "t.script", &sdk());
    player_->attach();
  }
  /// Steps until `seconds` of real time and gives the frames in which the pointer was held or
  /// went up or down.
  std::vector<PointerFrame> pointerUntil(double seconds) {
    std::vector<PointerFrame> frames;
    // The small margin absorbs rounding in the summed frame times. Without it a clock a hair below
    // the target would run one frame too many and upset the frame counts.
    while (time().realtime() < seconds - 1e-9) {
      step();
      const Input& in = engine().input();
      // Idle frames are left out, so the first entry is the press. The release needs its own test,
      // since the pointer is no longer held in that frame.
      if (in.pointerHeld() || in.pointerWentDown() || in.pointerWentUp())
        frames.push_back({time().realtime(), in.pointerPosition(), in.pointerWentDown(), in.pointerHeld(), in.pointerWentUp()});
    }
    return frames;
  }
  // Worked out at the moment of the call, from where the crate and camera are then. The depth in z
  // is dropped.
  Vec2 crateOnScreen() {
    Vec3 p = Camera::main(world())->worldToScreenPoint(object("Crate")->transform().position());
    return {p.x, p.y};
  }
  std::unique_ptr<ScriptPlayer> player_;
};

TEST_F(ScriptPlayerTest, ADragPressesMovesOnTheClockEveryFrameAndReleasesAtItsEnd) {
  play("at 0.5 drag @Canvas/Jump 400,160 over 0.5");
  std::vector<PointerFrame> frames = pointerUntil(2);
  // One press, 0.5 s at 60 frames a second, and one release: 1 + 30 + 1 = 32.
  ASSERT_EQ(frames.size(), 32u) << "down at 0.5, 30 frames of moves, up a frame after arriving";
  EXPECT_TRUE(frames.front().down);
  EXPECT_NEAR(frames.front().t, 0.5, 1e-9);
  EXPECT_EQ(frames.front().position, Vec2(100, 100));
  for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
    SCOPED_TRACE(i);
    // The share of the way covered, from the clock. At 0.75 s it is 0.5, which puts the pointer at
    // (250, 130).
    const float along = static_cast<float>((frames[i].t - 0.5) / 0.5);
    EXPECT_TRUE(frames[i].held);
    EXPECT_NEAR(frames[i].position.x, 100 + 300 * along, 1e-3);
    EXPECT_NEAR(frames[i].position.y, 100 + 60 * along, 1e-3);
  }
  // The pointer arrives at exactly 1.0 and is let go one frame later, so the game sees it held at
  // the end point first.
  EXPECT_NEAR(frames[frames.size() - 2].t, 1.0, 1e-9);
  EXPECT_EQ(frames[frames.size() - 2].position, Vec2(400, 160));
  EXPECT_TRUE(frames.back().up);
  EXPECT_FALSE(frames.back().held);
  EXPECT_EQ(frames.back().position, Vec2(400, 160));
  EXPECT_FALSE(player_->hadErrors());
  EXPECT_TRUE(player_->finished());
}

TEST_F(ScriptPlayerTest, ADragOfAWorldObjectGivesItsPointerHooks) {
  auto* probe = object("Crate")->addComponent<ScriptTestPointerProbe>();
  play("at 0.1 drag @Crate 100,600 over 0.25");
  std::vector<PointerFrame> frames = pointerUntil(1);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().position, crateOnScreen());
  EXPECT_EQ(probe->downs, 1);
  // 0.25 s at 60 frames a second gives 15. The press frame counts as a down and not as a drag.
  EXPECT_EQ(probe->drags, 15);  // every frame it was held after the press
  EXPECT_EQ(probe->ups, 1);
}

// Points are looked up when their step runs, not when the script is read.
TEST_F(ScriptPlayerTest, AnObjectPointFollowsTheLayoutOfTheMomentItsStepRuns) {
  play("at 0.5 hold @Canvas/Jump for 0.1");
  step();
  // Moved after the script was read but before its step is due. A zero local position is the
  // canvas centre, (640, 360), so a point looked up too early would still give (100, 100).
  object("Canvas/Jump")->transform().localPosition = Vec3(0, 0, 0);
  std::vector<PointerFrame> frames = pointerUntil(1);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().position, Vec2(640, 360));
}

TEST_F(ScriptPlayerTest, ATapIsADownAndAnUpAtAUiRectanglesCentreOrAColliderSeenByTheCamera) {
  object("Crate")->addComponent<ScriptTestPointerProbe>();
  play("at 0.5 tap Canvas/Jump\nat 1.0 tap Crate");
  std::vector<PointerFrame> frames = pointerUntil(1.5);
  // Two taps of two frames each, the press and the release. The first lands on the button, so the
  // crate's probe must count only the second.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_TRUE(frames[0].down);
  EXPECT_EQ(frames[0].position, Vec2(100, 100));
  EXPECT_TRUE(frames[1].up);
  EXPECT_NEAR(frames[2].position.x, crateOnScreen().x, 0.01);
  EXPECT_NEAR(frames[2].position.y, crateOnScreen().y, 0.01);
  const auto* probe = object("Crate")->getComponent<ScriptTestPointerProbe>();
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->ups, 1);
}

TEST_F(ScriptPlayerTest, AHoldKeepsStillForItsLengthAndASwipeIsAQuickDrag) {
  struct Case {
    const char* script;
    Vec2 from, to;
    int heldFrames;  // frames held, the press included
  } cases[] = {
      {"at 0.5 hold 300,200 for 1", {300, 200}, {300, 200}, 60},
      {"at 0.5 swipe right at 200,200", {200, 200}, {380, 200}, 10},  // a quarter of 720 in 0.15 s
      {"at 0.5 swipe down", {640, 360}, {640, 180}, 10},
      {"at 0.5 swipe up at @Canvas/Jump", {100, 100}, {100, 280}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Starts the clock again, so "at 0.5" means the same in every case. The scene and the first
    // frame have to be repeated, as the constructor's are gone.
    restart(fixturesDir());
    loadFixtureScene("RUN_Rig");
    step();
    play(c.script);
    std::vector<PointerFrame> frames = pointerUntil(2);
    ASSERT_EQ(static_cast<int>(frames.size()), c.heldFrames + 1);
    EXPECT_EQ(frames.front().position, c.from);
    EXPECT_TRUE(frames.back().up);
    EXPECT_EQ(frames.back().position, c.to);
    EXPECT_NEAR(frames.back().t, 0.5 + c.heldFrames / 60.0, 1e-9);
  }
}

TEST_F(ScriptPlayerTest, AKeyHeldForATimeWalks) {
  play("at 0.5 key d for 1\nat 0.5 key up for 0.5");
  struct Check {
    double t;
    float horizontal, vertical;
  } checks[] = {{0.45, 0, 0}, {0.5, 1, 1}, {0.98, 1, 1}, {1.0, 1, 0}, {1.48, 1, 0}, {1.5, 0, 0}};
  for (const Check& c : checks) {
    SCOPED_TRACE(c.t);
    while (time().realtime() < c.t - 1e-9) step();
    EXPECT_FLOAT_EQ(engine().input().axis("Horizontal"), c.horizontal);
    EXPECT_FLOAT_EQ(engine().input().axis("Vertical"), c.vertical);
  }
  EXPECT_TRUE(player_->finished());
}

// A value too small for a float used to throw out of the player and end the run.
TEST_F(ScriptPlayerTest, AnAxisTooSmallForAFloatReadsAsZero) {
  // Far below the smallest float, which is about 1.4e-45, so the nearest value is zero. It must
  // not count as a script error either.
  play("at 0.1 axis Horizontal 1e-60");
  while (time().realtime() < 0.2) step();
  EXPECT_FLOAT_EQ(engine().input().axis("Horizontal"), 0);
  EXPECT_FALSE(player_->hadErrors());
}

// A gesture step due in the frame another arrives waits for that one's release.
TEST_F(ScriptPlayerTest, AGestureDueWhileThePointerIsStillHeldWaitsForTheRelease) {
  // The hold is due at 1.0, the very frame in which the drag arrives. The drag releases one frame
  // later, and the hold begins in that same frame.
  play("at 0.5 drag 10,10 20,20 over 0.5\nat 1.0 hold 30,30 for 0.5");
  std::vector<PointerFrame> frames = pointerUntil(2);
  // Looks a frame up by time, within rounding. If there is none it fails the test and returns an
  // empty frame, so the checks after it can still run.
  auto frameAt = [&](double t) {
    for (const PointerFrame& f : frames)
      if (std::abs(f.t - t) < 1e-9) return f;
    ADD_FAILURE() << "no pointer frame at " << t;
    return PointerFrame{};
  };
  EXPECT_EQ(frameAt(1.0).position, Vec2(20, 20));
  EXPECT_FALSE(frameAt(1.0).up);
  const PointerFrame handOver = frameAt(1.0 + 1 / 60.0);
  EXPECT_TRUE(handOver.up && handOver.down) << "the drag's release and the hold's press";
  // The one frame shows the new gesture's point, so the release is also seen at (30, 30).
  EXPECT_EQ(handOver.position, Vec2(30, 30));
}

TEST_F(ScriptPlayerTest, AMissingOrHiddenObjectIsReportedAndTheScriptGoesOn) {
  // The button exists but is hidden, which must give a different message from the object that is
  // not there.
  object("Canvas/Jump")->setActive(false);
  play("at 0.1 drag @Nowhere 1,1 over 0.1\nat 0.2 hold @Canvas/Jump for 0.1\nat 0.3 swipe left at 500,500");
  std::vector<PointerFrame> frames = pointerUntil(1);
  EXPECT_TRUE(player_->hadErrors());
  const std::vector<std::string>& log = logLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "SCRIPT: t.script:1: no object at 'Nowhere'"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "SCRIPT: t.script:2: '@Canvas/Jump' is not active"), log.end());
  ASSERT_FALSE(frames.empty());
  // The first pointer frame belongs to the swipe, so neither failed step pressed anything.
  EXPECT_EQ(frames.front().position, Vec2(500, 500)) << "the swipe still ran";
}

// Writes the callbacks down in the order they come, so one comparison covers which came, for which
// unit and in what order. Error kinds and completion results are not kept.
class ShowListener : public AdsShowListener {
 public:
  void onShowFailed(const std::string& unit, AdsErrorKind, const std::string&) override { events.push_back("failed " + unit); }
  void onShowStarted(const std::string& unit) override { events.push_back("started " + unit); }
  void onShowClicked(const std::string& unit) override { events.push_back("clicked " + unit); }
  void onShowComplete(const std::string& unit, ShowCompletion) override { events.push_back("complete " + unit); }
  std::vector<std::string> events;
};

TEST_F(ScriptPlayerTest, AdsVerbsScriptTheSdk) {
  ShowListener listener;
  play("at 0.1 ad Rewarded_Android showfailed\n"
       "at 0.1 ads initfailed Network\n"
       "at 0.2 ads report showClicked Rewarded_Android\n");
  // Long enough for the steps at 0.1 but not for the one at 0.2. The failures must be set up
  // before show and initialize are called, since they decide how those calls end.
  stepSeconds(0.15);
  sdk().show("Rewarded_Android", &listener);
  // Passes no listener, so the failed initialization can be seen only in the SDK's reports.
  sdk().initialize("1", true, false, nullptr);
  stepSeconds(0.2);
  // The whole list is compared, so a started or complete event would fail the test. The click
  // comes from the script's report step, although the show itself failed.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"failed Rewarded_Android", "clicked Rewarded_Android"}));
  const std::vector<std::string>& reports = sdk().reports();
  for (const char* line : {"showFailed Rewarded_Android NoFill", "initializationFailed Network", "showClicked Rewarded_Android"})
    EXPECT_NE(std::find(reports.begin(), reports.end(), line), reports.end()) << line;
  // The listener lives on this function's stack, so the SDK must let go of it before the test
  // returns.
  sdk().forget(&listener);
}

}  // namespace
}  // namespace fb::test
