// The drag-to-turn control and the swipe detector, driven by real touch and pointer events, and
// the swipe button a swipe task creates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera_input/move_camera.hpp"
#include "camera_input/qz_swipe_detector.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "platform/physics.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

using Kind = fb::InputEvent::Kind;
// One frame at 60 frames a second, the clock step given to every injected event, so a gesture of n
// events takes n frames.
constexpr double kFrame = 1.0 / 60;

/// The difference of two angles in degrees, brought into [-180, 180).
float angleDelta(float a, float b) { return std::remainder(a - b, 360.0f); }

// Shared base for the control, detector and swipe task tests. Subclasses load their own scene;
// gestures are then sent one event a frame, and swipes_ collects what the listener hears.
class InputTest : public fb::test::EngineTest {
 protected:
  void TearDown() override {
    // The lock is static and outlives a scene, so a test that ended while it was on would leave
    // the detectors of later tests deaf.
    QZSwipeDetector::EnableSwipeDetector();
    // The listener captures this fixture, so it has to go before the fixture is destroyed. Zero
    // means listen() was not called.
    if (listener_) QZSwipeDetector::OnSwiped.RemoveListener(listener_);
  }
  void press(Kind kind, fb::Vec2 at, int finger = 0) { step(kFrame, {fb::InputEvent::at(kind, at, finger)}); }
  /// A gesture of the primary pointer: down, `moves` equal moves, then up on the last frame.
  void pointerDrag(fb::Vec2 from, fb::Vec2 to, int moves = 4) {
    press(Kind::PointerDown, from);
    // The last move lands exactly on `to`, so the release adds no travel. From x 600 to x 450 the
    // moves stop at 562.5, 525, 487.5 and 450.
    for (int i = 1; i <= moves; ++i) press(Kind::PointerMove, from + (to - from) * (float(i) / float(moves)));
    press(Kind::PointerUp, to);
  }
  void listen() {
    // Call this once per test: a second call would overwrite the handle, and TearDown could no
    // longer remove the first listener.
    listener_ = QZSwipeDetector::OnSwiped.AddListener([this](QZSwipeType swipe) { swipes_.push_back(swipe); });
  }
  // Euler angles may come back a whole turn away, such as 330 for -30, so compare the result
  // through angleDelta.
  float yaw(const std::string& path) { return object(path)->transform().eulerAngles().y; }

  std::vector<QZSwipeType> swipes_;
  std::uint64_t listener_ = 0;
};

// --- Drag to turn -----------------------------------------------------------------------------

class MoveCameraTest : public InputTest {
 protected:
  void SetUp() override {
    loadFixtureScene("SCR_Controls");
    // The start-up turns the target by itself after 0.3 s. A test reading the yaw sooner would
    // count that turn as the drag's.
    stepSeconds(0.5);  // past the start-up
  }
  MoveCamera& control() { return *object("TurnCamera")->getComponent<MoveCamera>(); }
  /// One finger: down, four moves of `step` pixels, up.
  void fingerSwipe(fb::Vec2 step, int holdFrames = 0) {
    fb::Vec2 at{400, 300};
    press(Kind::TouchBegin, at);
    // The parameter `step` hides the fixture's method of that name, hence `this->`.
    for (int i = 0; i < holdFrames; ++i) this->step();
    // The position is advanced before it is sent, so the first move is already one step away from
    // the touch and the end repeats the last move's point.
    for (int i = 0; i < 4; ++i) press(Kind::TouchMove, at += step);
    press(Kind::TouchEnd, at);
  }
};

TEST_F(MoveCameraTest, StartUpFollowsTheCameraYawThenTakesFifteenDegreesOutsideTheGarage) {
  // SetUp has already run past the start-up, so the scene is loaded again to watch it from the
  // first frame.
  loadFixtureScene("SCR_Controls");
  step();
  EXPECT_NEAR(angleDelta(yaw("Turntable"), -30), 0, 1e-3) << "x starts at the camera's own yaw";
  EXPECT_TRUE(object("TurnCamera")->getComponent<fb::Rigidbody>()->freezeRotation);
  // Together with the frame stepped above this makes 0.3 s, the last moment at which the old yaw
  // must still stand.
  stepSeconds(0.3 - kFrame);
  EXPECT_NEAR(angleDelta(yaw("Turntable"), -30), 0, 1e-3);
  step();  // the wait ends in this frame's routines; the next update turns the target
  step();
  EXPECT_NEAR(angleDelta(yaw("Turntable"), 15), 0, 1e-3);
  EXPECT_NEAR(angleDelta(yaw("GarageTable"), -30), 0, 1e-3) << "the garage keeps the camera's yaw";
  // The scene holds two controls but there is one static instance, here the garage's. That is why
  // control() goes through the object and not through the instance.
  EXPECT_EQ(MoveCamera::instance.get(), object("GarageCamera")->getComponent<MoveCamera>());
}

struct TurnCase {
  const char* what;
  bool canDrag;
  bool withTarget;
  int holdFrames;     // frames the finger rests before moving
  fb::Vec2 step;      // each of four moves
  float turn;         // expected change of the target's yaw
};

TEST_F(MoveCameraTest, OneFingerDragTurnsTheTargetByMinusDeltaTimesXSpeedTimesTwoHundredths) {
  // The rows come to 3.5 degrees a pixel: 4 × 25 = 100 px right gives -350, and 4 × 10 = 40 px
  // left gives +140. Angles are compared modulo a full turn, so -350 is checked as +10.
  const TurnCase rows[] = {
      {"100 px right", true, true, 0, {25, 0}, -350},
      {"40 px left", true, true, 0, {-10, 0}, 140},
      {"resting, then 100 px right", true, true, 10, {25, 0}, -350},
      {"straight up: pitch only", true, true, 0, {0, 25}, 0},
      {"canDrag off", false, true, 0, {25, 0}, 0},
      {"no target", true, false, 0, {25, 0}, 0},
  };
  fb::GameObject& turntable = *object("Turntable");
  for (const TurnCase& row : rows) {
    SCOPED_TRACE(row.what);
    control().canDrag = row.canDrag;
    control().target = row.withTarget ? &turntable : nullptr;
    // Read afresh for each row, because the scene is not reloaded and the turns of earlier rows
    // remain.
    const float before = yaw("Turntable");
    fingerSwipe(row.step, row.holdFrames);
    EXPECT_NEAR(angleDelta(yaw("Turntable"), before + row.turn), 0, 1e-2);
  }
}

TEST_F(MoveCameraTest, ARestingFingerDoesNotTurn) {
  const float before = yaw("Turntable");
  press(Kind::TouchBegin, {400, 300});
  stepSeconds(1);
  EXPECT_NEAR(angleDelta(yaw("Turntable"), before), 0, 1e-3);
  // x is the negated yaw: the target stands at 15 degrees after the start-up while x is -15.
  EXPECT_EQ(control().x, -15);
}

TEST_F(MoveCameraTest, PitchIsClampedToItsLimitsThoughNothingUsesIt) {
  fingerSwipe({0, -100});  // y grows by 4 × 100 × 75 × 0.02 = 600
  EXPECT_EQ(control().y, 80);
  // The same 600 degrees the other way. Either swipe is far longer than the 70 degrees between the
  // limits, so the result does not depend on where y began.
  fingerSwipe({0, 100});
  EXPECT_EQ(control().y, 10);
}

TEST(MoveCameraClamp, ClampAngleBringsBackOneTurnThenClamps) {
  struct Row {
    float angle, expected;
  };
  // 400 loses a turn and gives 40; -400 gains one, gives -40 and is raised to 10. Exactly 360 is
  // not brought back, so it is cut to 80 and not raised from 0 to 10.
  const Row rows[] = {{400, 40}, {-400, 10}, {45, 45}, {5, 10}, {90, 80}, {360, 80}};
  for (const Row& row : rows) EXPECT_EQ(MoveCamera::ClampAngle(row.angle, 10, 80), row.expected) << row.angle;
}

// --- Swipe detector ---------------------------------------------------------------------------

class SwipeDetectorTest : public InputTest {
 protected:
  void SetUp() override {
    loadFixtureScene("SCR_Controls");
    step();
  }
  QZSwipeDetector& screen() { return *object("ScreenSwipe")->getComponent<QZSwipeDetector>(); }
};

struct SwipeCase {
  fb::Vec2 drag;
  QZSwipeType expected;  // None: no event
};

TEST_F(SwipeDetectorTest, AGestureOfFiftyPixelsOrMoreRaisesItsDirectionOnce) {
  // The threshold is inclusive: 49 px is silent, 50 px counts. On a tie between the axes the
  // vertical one wins, so (100, 100) is Up while (100, 50) is Right.
  const SwipeCase rows[] = {
      {{0, 49}, QZSwipeType::None},    {{0, 50}, QZSwipeType::Up},      {{100, 100}, QZSwipeType::Up},
      {{100, 50}, QZSwipeType::Right}, {{-120, 0}, QZSwipeType::Left},  {{0, -80}, QZSwipeType::Down},
      {{-100, 100}, QZSwipeType::Up},  {{-100, -50}, QZSwipeType::Left}, {{400, 10}, QZSwipeType::Right},
  };
  listen();
  for (const SwipeCase& row : rows) {
    SCOPED_TRACE(testing::Message() << row.drag.x << ", " << row.drag.y);
    // One listener serves all rows, so what the previous gesture raised must be dropped first.
    swipes_.clear();
    pointerDrag({600, 300}, fb::Vec2(600, 300) + row.drag);
    if (row.expected == QZSwipeType::None) EXPECT_TRUE(swipes_.empty());
    else EXPECT_EQ(swipes_, std::vector<QZSwipeType>{row.expected});
  }
}

TEST_F(SwipeDetectorTest, ContinuousDetectionRaisesAgainFromWhereThePointerIsAfterAThirdOfASecond) {
  screen().continuousDetection = true;
  listen();
  press(Kind::PointerDown, {300, 300});
  press(Kind::PointerMove, {400, 300});
  EXPECT_EQ(swipes_.size(), 1u);
  stepSeconds(0.3);
  // Counted from the press at x 300 this would be 140 px and long enough; counted from the rest at
  // x 400 it is 40.
  press(Kind::PointerMove, {440, 300});
  EXPECT_EQ(swipes_.size(), 1u) << "40 px from where the pointer rested is too short";
  // Whether measured from x 400 or x 440, the 100 px upward outweigh the sideways part, so the
  // second swipe is Up.
  press(Kind::PointerMove, {440, 400});
  EXPECT_EQ(swipes_, (std::vector<QZSwipeType>{QZSwipeType::Right, QZSwipeType::Up}));
  press(Kind::PointerUp, {440, 400});
}

TEST_F(SwipeDetectorTest, OnMouseUpJudgesTheGestureOnlyAtRelease) {
  screen().detectionType = QZSwipeDetectionType::OnMouseUp;
  listen();
  press(Kind::PointerDown, {300, 300});
  press(Kind::PointerMove, {500, 300});
  // The pointer was 200 px away a frame earlier, yet at release the distance from the press is
  // zero.
  press(Kind::PointerMove, {300, 300});
  press(Kind::PointerUp, {300, 300});
  EXPECT_TRUE(swipes_.empty()) << "out and back is no swipe";

  press(Kind::PointerDown, {300, 300});
  press(Kind::PointerMove, {300, 100});
  // Already 200 px down, but the button is still held, so nothing may be raised yet.
  EXPECT_TRUE(swipes_.empty());
  press(Kind::PointerUp, {300, 100});
  EXPECT_EQ(swipes_, std::vector<QZSwipeType>{QZSwipeType::Down});
}

TEST_F(SwipeDetectorTest, MasterLockIgnoresEveryGesture) {
  listen();
  QZSwipeDetector::DisableSwipeDetector();
  pointerDrag({300, 300}, {500, 300});
  EXPECT_TRUE(swipes_.empty());
  QZSwipeDetector::EnableSwipeDetector();
  pointerDrag({300, 300}, {500, 300});
  // A single Right shows that the locked gesture was dropped, not held back and raised after
  // unlocking.
  EXPECT_EQ(swipes_, std::vector<QZSwipeType>{QZSwipeType::Right});
}

TEST_F(SwipeDetectorTest, AColliderDetectorHearsOnlyGesturesThatBeginOnItsObject) {
  object("SwipePad")->setActive(true);
  EXPECT_TRUE(object("SwipePad")->getComponent<QZSwipeDetector>()->isOnCollider);
  listen();
  pointerDrag({640, 360}, {640, 500});  // the pad is in the middle of the screen
  pointerDrag({100, 100}, {100, 300});
  EXPECT_EQ(traceCount(trace(), "swiped", R"("object":"SwipePad")"), 1);
  EXPECT_EQ(traceCount(trace(), "swiped", R"("object":"ScreenSwipe")"), 2);
  // The first gesture is heard by the pad and the screen detector, the second by the screen
  // detector alone. Both raise the same static event, which makes three.
  EXPECT_EQ(swipes_, std::vector<QZSwipeType>(3, QZSwipeType::Up));
}

TEST_F(SwipeDetectorTest, WithoutAListenerASwipeIsNeitherLoggedNorTraced) {
  pointerDrag({300, 300}, {500, 300});
  EXPECT_EQ(traceCount(trace(), "swiped"), 0);
  EXPECT_EQ(traceCount(trace(), "log", "Swiped Now"), 0);
  listen();
  pointerDrag({300, 300}, {500, 300});
  // The count covers the whole trace, so one line means the second gesture logged and the first
  // did not.
  EXPECT_EQ(traceCount(trace(), "log", "Swiped Now"), 1);
}

// --- The swipe task ---------------------------------------------------------------------------

class SwipeTaskTest : public InputTest {
 protected:
  void SetUp() override {
    loadFixtureScene("SCR_SwipeTask");
    step();
    step();
    step();  // the first task's advance after 0 s starts the swipe task
    // arrayIndex runs one ahead of the task in progress: 2 means the second task has started. A
    // failed assertion in SetUp keeps the test body from running.
    ASSERT_EQ(LevelHandler::Instance->arrayIndex, 2);
    ASSERT_EQ(object("Controls/SwipeSlot")->childCount(), 1u) << "the swipe task creates its button";
  }
  int arrayIndex() { return LevelHandler::Instance->arrayIndex; }
};

TEST_F(SwipeTaskTest, OnlyALongEnoughSwipeInItsDirectionAdvancesOnceAndRemovesTheButton) {
  // Two long drags in the wrong direction and one in the right direction that is under 50 px.
  const std::pair<const char*, fb::Vec2> ignored[] = {{"right", {150, 0}}, {"up", {0, 150}}, {"short left", {-40, 0}}};
  for (auto [what, drag] : ignored) {
    pointerDrag({600, 300}, fb::Vec2(600, 300) + drag);
    EXPECT_EQ(arrayIndex(), 2) << what;
  }
  pointerDrag({600, 300}, {450, 300});
  EXPECT_EQ(arrayIndex(), 3);
  EXPECT_EQ(object("Controls/SwipeSlot")->childCount(), 0u);
  // The button is gone, so repeating the gesture that worked must not advance the next task.
  pointerDrag({600, 300}, {450, 300});
  EXPECT_EQ(arrayIndex(), 3);
}

TEST_F(SwipeTaskTest, ASwipeWhileThePauseScreenIsUpIsIgnored) {
  GameManager::Instance->PauseGame();
  pointerDrag({600, 300}, {450, 300});
  EXPECT_EQ(arrayIndex(), 2);
  GameManager::Instance->ResumeGame();
  pointerDrag({600, 300}, {450, 300});
  // 3 and not 4: the swipe made during the pause was discarded, not saved up for the resume.
  EXPECT_EQ(arrayIndex(), 3);
}

}  // namespace
}  // namespace game
