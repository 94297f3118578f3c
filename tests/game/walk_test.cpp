// The walking phase played through its input: axes walk the character, zones show the hand
// button, taps on it pick up, drop and move to items, and the view goes to the task camera, whose
// travels advance the task list on arrival and whose turn follows scaled time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera_input/camera_follow.hpp"
#include "interactions/player_controller.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/time_scale.hpp"
#include "platform/animation.hpp"
#include "platform/character_controller.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "level_play_support.hpp"

namespace game {
namespace {

using test::countOf;
using test::traceEvents;

// The player is driven as a person would drive it, through axes and pointer events, and the
// results are read from the scene, the task index and the trace. A test usually walks into a zone,
// taps the hand button and then counts frames at 60 a second, checking one frame before a change
// is due and again on the frame. Event counts start at a mark taken just before the tap, which
// leaves earlier events out. The camera tests skip the walking: they hand the view to the task
// camera directly and wait for its first travel to end before they measure.
float degreesBetween(fb::Vec3 a, fb::Vec3 b) {
  a = glm::normalize(a);
  b = glm::normalize(b);
  return glm::degrees(std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)));
}

class WalkTest : public fb::test::EngineTest {
 protected:
  void SetUp() override {
    loadFixtureScene("WK_Walk");
    step();  // the game controller activates the level
    step();  // the level places the player and starts its first task
    ASSERT_TRUE(LevelHandler::Instance);
  }

  fb::GameObject& player() { return *object("Player"); }
  fb::Vec3 playerAt() { return player().transform().position(); }
  fb::Animator& pose() { return *player().getComponent<fb::Animator>(); }
  fb::Button& handButton() { return *object("Canvas/HandButton")->getComponent<fb::Button>(); }
  bool handShown() { return active("Canvas/HandButton"); }
  // One past the running task: 1 while the first task runs, 2 after one advance.
  int taskIndex() { return LevelHandler::Instance->arrayIndex; }

  // The axes keep their values until they are set again, so a test that holds them must let go if
  // the character is to stop. Nothing moves until a frame is stepped.
  void hold(float horizontal, float vertical) {
    engine().input().setAxis("Horizontal", horizontal);
    engine().input().setAxis("Vertical", vertical);
  }
  /// Steers with the axes, frame by frame, until the character stands at `goal`, then lets go.
  void walkTo(fb::Vec3 goal) {
    // The ground covered in one frame at full stick. Dividing the gap by it gives the deflection
    // that lands on the goal in this frame: at a speed of 3 it is 0.05, so a gap of 0.02 asks for
    // a stick of 0.4, while a larger gap is cut to full stick below. Without this the character
    // would step back and forth over the goal.
    const float perFrame = player().getComponent<PlayerController>()->walkSpeed / 60.0f;
    // The limit of 600 frames, or 10 s, keeps a blocked character from hanging the test. Running
    // out reports nothing here; the caller's next check has to notice it.
    for (int frame = 0; frame < 600; ++frame) {
      fb::Vec3 gap = goal - playerAt();
      // Just the ground plane is steered, x by Horizontal and z by Vertical. A difference in
      // height is ignored and does not keep the loop going.
      fb::Vec2 stick(gap.x, gap.z);
      if (glm::length(stick) < 1e-3f) break;
      stick /= perFrame;
      if (glm::length(stick) > 1) stick = glm::normalize(stick);
      hold(stick.x, stick.y);
      step();
    }
    hold(0, 0);
    // A frame with the stick released, so that the character is at rest and has reacted to its
    // zone before the caller looks.
    step();
  }
  /// A tap on the hand button through pointer events: down in one frame, up in the next.
  void tapHandButton() {
    // The place is worked out from the button's rectangle at the current screen size. The button
    // must be showing, or the tap goes to whatever else lies there.
    const fb::ScreenRect r = handButton().getComponent<fb::UiRect>()->screenRect(engine().screenSize());
    const fb::Vec2 centre = (r.min + r.max) * 0.5f;
    step(1.0 / 60.0, {fb::InputEvent::at(fb::InputEvent::Kind::PointerDown, centre)});
    step(1.0 / 60.0, {fb::InputEvent::at(fb::InputEvent::Kind::PointerUp, centre)});
  }
  void steps(int frames) {
    for (int i = 0; i < frames; ++i) step();
  }
  void pickTheMonitor() {
    walkTo({-3, 0, 1.5f});
    // Leaves just this helper when it fails, so the calling test goes on without the item.
    ASSERT_TRUE(handShown());
    tapHandButton();
    // The flight takes 36 frames, or 0.6 s, from the tap; 40 leave a few to spare.
    steps(40);  // the flight has landed
  }
};

TEST_F(WalkTest, AxesWalkTheCharacterAsTheViewShowsItWithItsWalkPoseAndTheWallStopsIt) {
  hold(0, 1);
  stepSeconds(1);
  // The tolerance is about one frame's walk, which at 3 units a second is 0.05.
  EXPECT_NEAR(playerAt().z, 3, 0.06) << "Vertical walks away from the follow camera";
  EXPECT_NEAR(playerAt().x, 0, 1e-4);
  EXPECT_TRUE(pose().getBool("Walk"));
  EXPECT_EQ(pose().currentClip(), "Walk");

  stepSeconds(1.5);
  // Unhindered, 2.5 s at this speed would reach 7.5. The wall holds the character at 5.8 - 0.3 =
  // 5.5.
  EXPECT_NEAR(playerAt().z, 5.5, 1e-3) << "the wall's face at 5.8 less the radius";
  EXPECT_FALSE(pose().getBool("Walk")) << "a character pressed against the wall stands";
  EXPECT_EQ(pose().currentClip(), "Idle");

  // The stick still pushes into the wall, but part of it points sideways. That part has to keep
  // moving the character, and the walk pose comes back because it moves.
  hold(-1, 1);
  stepSeconds(1);
  EXPECT_NEAR(playerAt().z, 5.5, 1e-3);
  EXPECT_LT(playerAt().x, -2) << "slides along the wall";
  EXPECT_TRUE(pose().getBool("Walk"));
}

// The two points lie on either side of the zone's edge, so walking between them enters and leaves
// it. `zone` is there to be printed when a check fails.
struct ZoneCase {
  const char* name;
  const char* zone;
  fb::Vec3 outside, inside;
};

class ZoneTest : public WalkTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneTest, EnteringShowsTheHandButtonWithOneListenerAndLeavingHidesIt) {
  const ZoneCase& c = GetParam();
  walkTo(c.outside);
  EXPECT_FALSE(handShown());
  // Goes in, out and in again. The second entry matters: the listener left behind from the first
  // is still on the button, so a plain add would bring the count to 2.
  walkTo(c.inside);
  EXPECT_TRUE(handShown()) << c.zone;
  EXPECT_EQ(handButton().onClick.listenerCount(), 1u);
  walkTo(c.outside);
  EXPECT_FALSE(handShown());
  EXPECT_EQ(handButton().onClick.listenerCount(), 1u) << "hiding leaves the listener";
  walkTo(c.inside);
  EXPECT_TRUE(handShown()) << "the zone is still there to use";
  EXPECT_EQ(handButton().onClick.listenerCount(), 1u) << "each showing replaces the listener";
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest,
                         ::testing::Values(ZoneCase{"Pick", "Levels/Walk/Desk/Monitor/PickZone", {-3, 0, 0}, {-3, 0, 1.5f}},
                                           ZoneCase{"Drop", "Levels/Walk/DropZone", {3, 0, -1}, {3, 0, -2.5f}},
                                           ZoneCase{"Move", "Levels/Walk/Shelf/Printer/MoveZone", {-3, 0, -1}, {-3, 0, -2.5f}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WalkTest, PickingFliesTheItemIntoTheHandsAndAdvancesTheTaskListAtOnce) {
  walkTo({-3, 0, 1.5f});
  // The pointer stays good while the item changes parents, but its path does not: the trace names
  // it under the desk when picked and under the hold point when landed.
  fb::GameObject* monitor = object("Levels/Walk/Desk/Monitor");
  const fb::Vec3 resting = monitor->transform().position();
  const std::size_t mark = trace().size();
  tapHandButton();

  EXPECT_EQ(taskIndex(), 2) << "the carry task started with the tap";
  EXPECT_TRUE(active("Levels/Walk/T1"));
  EXPECT_FALSE(handShown());
  EXPECT_FALSE(active("Player/Hands/HandModel"));
  EXPECT_FALSE(object("Levels/Walk/Desk/Monitor/PickZone")->activeSelf()) << "a zone is used once";
  EXPECT_FALSE(pose().getBool("Pick")) << "the pose waits a frame";
  step();
  EXPECT_TRUE(pose().getBool("Pick"));

  // The step above was frame 1 after the tap, so this makes 26 and the next is 27, or 0.45 s, when
  // the desk is detached and the flight begins. Eight more make 35, and the one after is 36, or
  // 0.6 s: landed.
  steps(25);  // 0.45 s after the tap, less a frame
  EXPECT_EQ(monitor->transform().position(), resting);
  EXPECT_NE(object("Levels/Walk/Desk"), nullptr);
  step();
  EXPECT_EQ(world().find("Levels/Walk/Desk"), nullptr) << "the item's parent object goes to the top level";
  ASSERT_NE(world().find("Desk"), nullptr);
  steps(8);
  EXPECT_NE(monitor->parent(), object("Player/Hands/HoldPoint")) << "still in flight a frame before 0.6 s";
  step();
  EXPECT_EQ(monitor->parent(), object("Player/Hands/HoldPoint"));
  EXPECT_EQ(monitor->transform().localPosition, fb::Vec3(0));
  EXPECT_EQ(monitor->transform().localRotation, fb::identityRotation());
  // A kinematic body is not moved by forces or gravity, and with its collider off the item does
  // not push against the character, so it stays where the hands hold it.
  EXPECT_TRUE(monitor->getComponent<fb::Rigidbody>()->isKinematic);
  EXPECT_FALSE(monitor->getComponent<fb::BoxCollider>()->enabled());
  EXPECT_NEAR(degreesBetween(player().transform().forward(), {-1, 0, 0}), 0, 0.1)
      << "the character faces the way the zone points";

  const std::vector<std::string> events = traceEvents(trace(), mark);
  EXPECT_EQ(countOf(events, "itemPicked Levels/Walk/Desk/Monitor"), 1);
  EXPECT_EQ(countOf(events, "itemLanded Player/Hands/HoldPoint/Monitor"), 1);
  EXPECT_EQ(countOf(events, "deactivated Canvas/HandButton"), 1);
}

TEST_F(WalkTest, DroppingPutsTheItemDownAndTheTaskCameraTakesOverAndTravelsTaskByTask) {
  pickTheMonitor();
  walkTo({3, 0, -2.5f});
  // Taken after the pickup and the walk, so that the pick's own landing is not counted with the
  // drop's.
  const std::size_t mark = trace().size();
  tapHandButton();
  EXPECT_EQ(taskIndex(), 2) << "a drop itself does not advance";
  EXPECT_FALSE(object("Levels/Walk/DropZone")->activeSelf());

  fb::GameObject* monitor = object("Player/Hands/HoldPoint/Monitor");
  fb::GameObject* place = object("Levels/Walk/Stand/Place");
  // All counts run on from the tap: frame 36 is the landing at 0.6 s, frame 42 ends the pose at
  // 0.7 s, and frame 90 switches the camera at 1.5 s. The numbers in between add up to one frame
  // less each time: 35, then 36 + 5 = 41, then 42 + 47 = 89.
  steps(35);
  EXPECT_NE(monitor->parent(), place);
  step();
  EXPECT_EQ(monitor->parent(), place) << "landed 0.6 s after the tap";
  steps(5);
  EXPECT_TRUE(pose().getBool("Pick")) << "the pose holds until 0.7 s";
  step();
  EXPECT_FALSE(pose().getBool("Pick"));

  steps(47);  // 1.5 s after the tap, less a frame
  EXPECT_TRUE(active("FollowCamera"));
  step();
  EXPECT_FALSE(active("FollowCamera"));
  fb::GameObject* taskCamera = object("TaskCamera");
  ASSERT_NE(taskCamera, nullptr) << "detached to the top level";
  EXPECT_TRUE(taskCamera->getComponent<fb::Camera>()->enabled());

  // Its first frame starts a 2.5 s travel to the item's camera point; arriving starts task 2,
  // whose own 1 s travel starts task 3 on arrival; task 3's travel does not advance.
  step();
  steps(149);
  EXPECT_EQ(taskIndex(), 2);
  step();
  EXPECT_EQ(taskIndex(), 3);
  EXPECT_NEAR(glm::length(taskCamera->transform().position() - object("Levels/Walk/CamPoint")->transform().position()),
              0, 1e-4);
  // Task 2 started its travel on the frame the first one arrived, so 59 frames and 1 more are its
  // full second.
  steps(59);
  EXPECT_EQ(taskIndex(), 3);
  step();
  EXPECT_EQ(taskIndex(), 4);
  steps(10);
  EXPECT_EQ(taskIndex(), 4) << "task 3 travels without advancing";
  EXPECT_NEAR(glm::length(taskCamera->transform().position() - object("Levels/Walk/CamPoint3")->transform().position()),
              0, 1e-4);

  const std::vector<std::string> events = traceEvents(trace(), mark);
  EXPECT_EQ(countOf(events, "itemDropped Player/Hands/HoldPoint/Monitor"), 1);
  EXPECT_EQ(countOf(events, "itemLanded Levels/Walk/Stand/Place/Monitor"), 1);
  // Three travels: to the item's camera point, then task 2's and task 3's. The last one ends as
  // well, though it does not advance.
  EXPECT_EQ(countOf(events, "cameraTravelStarted TaskCamera"), 3);
  EXPECT_EQ(countOf(events, "cameraTravelEnded TaskCamera"), 3);
}

TEST_F(WalkTest, MovingToAnItemOnlyHandsTheViewOverAndTurnsTheCharacter) {
  walkTo({-3, 0, -2.5f});
  fb::GameObject* printer = object("Levels/Walk/Shelf/Printer");
  const fb::Vec3 resting = printer->transform().position();
  tapHandButton();
  // With the step below this makes 30 frames, or 0.5 s. Unlike a drop, which hands the view over
  // after 1.5 s, there is no flight to wait for.
  steps(29);
  EXPECT_TRUE(active("FollowCamera"));
  step();
  EXPECT_FALSE(active("FollowCamera")) << "0.5 s after the tap";
  // Another second goes by, well past the 0.45 s and 0.6 s at which a picked item would lift off
  // and land, so an item that was going to move would have done so.
  steps(60);
  EXPECT_EQ(printer->transform().position(), resting);
  EXPECT_EQ(printer->parent(), object("Levels/Walk/Shelf"));
  EXPECT_TRUE(active("Player/Hands/HandModel"));
  EXPECT_FALSE(pose().getBool("Pick"));
  EXPECT_EQ(taskIndex(), 1);
  EXPECT_NEAR(degreesBetween(player().transform().forward(), {-1, 0, 0}), 0, 0.1);
}

struct TurnCase {
  const char* name;
  TimeScale scale;
};

class CameraTurnTest : public WalkTest, public ::testing::WithParamInterface<TurnCase> {};

// The turn reads the scaled frame time: slow motion slows it and the frozen scene stops it.
TEST_P(CameraTurnTest, ClosesFourTimesTheScaledFrameTimeOfTheTurnEachFrame) {
  GameManager::Instance->CameraMovement(object("Levels/Walk/LookPoint"), object("Levels/Walk/CamPoint2"), 0);
  stepSeconds(3);  // the first travel has arrived: the camera stands still
  CameraFollow& camera = *CameraFollow::instance;
  // The camera has finished turning to its first target, so it is given another one to create an
  // angle that can be measured.
  camera.rotationTarget = object("Levels/Walk/Desk");
  // Taken once, which is right just because the camera stands still; during a travel the remaining
  // angle would have to use its current position.
  const fb::Vec3 at = camera.transform().position();
  auto remaining = [&] {
    return degreesBetween(camera.transform().forward(), camera.rotationTarget->transform().position() - at);
  };
  const float before = remaining();
  // With the camera already facing the desk, the formula would hold at any speed. More than 5
  // degrees must be left for the check to mean something.
  ASSERT_GT(before, 5);
  setTimeScale(time(), GetParam().scale);
  step();
  // At normal speed the share is 4 / 60, about 0.067, so 30 degrees would shrink to 28 in one
  // frame. Frozen, the share is 0 and the angle must not change.
  const float share = 4 * timeScaleValue(GetParam().scale) / 60.0f;
  EXPECT_NEAR(remaining(), before * (1 - share), 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Scales, CameraTurnTest,
                         ::testing::Values(TurnCase{"Normal", TimeScale::Normal},
                                           TurnCase{"SlowMotion", TimeScale::SlowMotion},
                                           TurnCase{"Frozen", TimeScale::Frozen}),
                         [](const auto& row) { return std::string(row.param.name); });

struct TravelCase {
  const char* name;
  float speed;
  int frames;  // the frame of arrival, counted from the one that starts the travel
};

class CameraTravelTest : public WalkTest, public ::testing::WithParamInterface<TravelCase> {};

TEST_P(CameraTravelTest, ArrivesAtItsTargetOnTheFrameItsSpeedGivesAndAdvancesThen) {
  GameManager::Instance->CameraMovement(object("Levels/Walk/LookPoint"), object("Levels/Walk/CamPoint2"), 0);
  stepSeconds(3);
  ASSERT_EQ(taskIndex(), 2) << "the first travel advanced on arrival";
  CameraFollow& camera = *CameraFollow::instance;
  fb::GameObject* point = object("Levels/Walk/CamPoint3");
  // `true` asks for an advance on arrival, which the index below shows. The starting index of 2
  // was asserted first, so that an advance of the first travel is not taken for this one's.
  camera.SetCameraTarget(point, object("Levels/Walk/LookPoint"), true, GetParam().speed);
  steps(GetParam().frames - 1);
  EXPECT_EQ(taskIndex(), 2);
  step();
  EXPECT_EQ(taskIndex(), 3);
  EXPECT_NEAR(glm::length(camera.transform().position() - point->transform().position()), 0, 1e-4);
}

// A larger speed takes longer, not shorter: 30 frames for each unit, so 2 gives 60 frames and 5
// gives 150. Zero arrives on the very frame that starts the travel.
INSTANTIATE_TEST_SUITE_P(Speeds, CameraTravelTest,
                         ::testing::Values(TravelCase{"Two", 2, 60}, TravelCase{"Zero", 0, 1},
                                           TravelCase{"Initial", 5, 150}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WalkTest, ATravelEndingWhileTheLevelHasFailedAdvancesOnlyAfterTheRevive) {
  GameManager::Instance->CameraMovement(object("Levels/Walk/LookPoint"), object("Levels/Walk/CamPoint2"), 0);
  step();
  step();  // the first travel started
  GameManager::Instance->LevelFailed();
  stepSeconds(0.2);
  // With the scale back to normal the travel can run to its end while the level still counts as
  // failed, which is the case under test.
  setTimeScale(time(), TimeScale::Normal);  // as the fail screen does a frame after it opens
  // Longer than the 2.5 s of the travel, so the camera has arrived and the missing advance cannot
  // be put down to a journey still under way.
  stepSeconds(3);
  EXPECT_EQ(taskIndex(), 1) << "no advance while the level has failed";
  // The advance was held back, not lost: the first frame after the revive makes it, with no new
  // travel.
  GameManager::Instance->ReviveGame();
  step();
  EXPECT_EQ(taskIndex(), 2);
}

}  // namespace
}  // namespace game
