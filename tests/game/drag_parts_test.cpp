// Draggable parts driven through real pointer events on the virtual clock: a RAM stick dragged
// onto its slot, parts released short, parts tapped into place, the air blower and a hard drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactions/drag_object.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/time_scale.hpp"
#include "platform/audio.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

using fb::InputEvent;
using fb::Vec3;

constexpr int kMoveFrames = 30;  // a 0.5 s move at 60 frames a second

// Every test begins on a restarted engine. Points are given in world space and turned into pixels
// through the main camera, and pointer_ keeps the held pointer's place between grab, dragTo and
// release.
class DragPartsTest : public fb::test::EngineTest {
 protected:
  void SetUp() override { startScene(); }
  /// A fresh engine and scene; the level's first frame starts task 0.
  void startScene() {
    // A restart and not just a reload: tests that go through several parts count trace lines per
    // part and need the trace to start empty.
    restart(fixturesDir());
    pointer_ = {0, 0};
    loadFixtureScene("DRG_Parts");
    step();
    ASSERT_TRUE(LevelHandler::Instance);
  }

  // arrayIndex is already 1 while the first task runs, so one less is the number of advances made.
  int advances() const { return LevelHandler::Instance->arrayIndex - 1; }
  Vec3 position(const std::string& path) { return object(path)->transform().position(); }
  fb::Vec2 screenPointOf(Vec3 world) {
    return fb::Vec2(fb::Camera::main(engine().world())->worldToScreenPoint(world));
  }

  /// Moves the held pointer to the screen point of `world` in `frames` even steps.
  void dragTo(Vec3 world, int frames = 4) {
    // The start is copied first because pointer_ changes inside the loop. The last step lands
    // exactly on the target.
    const fb::Vec2 from = pointer_, to = screenPointOf(world);
    for (int i = 1; i <= frames; ++i) {
      pointer_ = from + (to - from) * (static_cast<float>(i) / frames);
      step(1.0 / 60, {InputEvent::at(InputEvent::Kind::PointerMove, pointer_)});
    }
  }
  // Lets go where the last move left the pointer, so the release itself moves nothing.
  void release() { step(1.0 / 60, {InputEvent::at(InputEvent::Kind::PointerUp, pointer_)}); }
  /// Press and release on the part in one frame.
  void tap(const std::string& path) {
    // Aims at where the part is now, so it also hits a part that is moving or has been moved.
    // pointer_ is left alone.
    const fb::Vec2 at = screenPointOf(position(path));
    step(1.0 / 60, {InputEvent::at(InputEvent::Kind::PointerDown, at), InputEvent::at(InputEvent::Kind::PointerUp, at)});
  }
  void grab(const std::string& path) {
    // Sets the point from which dragTo continues, so a drag has to begin with grab.
    pointer_ = screenPointOf(position(path));
    step(1.0 / 60, {InputEvent::at(InputEvent::Kind::PointerDown, pointer_)});
  }

  fb::Vec2 pointer_{0, 0};
};

void expectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

TEST_F(DragPartsTest, RamDraggedOntoItsSlotSnapsAndATapSeatsItWithOneAdvance) {
  grab("Ram");
  EXPECT_FALSE(active("Canvas/RamHint0")) << "the drag hides hint 0";
  dragTo(position("RamSlot"));
  EXPECT_EQ(traceCount(trace(), "partSnapped", "\"target\":\"RamSlot\""), 1);
  expectNear(position("Ram"), Vec3(-2, 2, 0), "snapped onto the slot's pose");
  EXPECT_FALSE(active("RamSlot")) << "the target is deactivated";
  EXPECT_TRUE(active("Canvas/RamHint1"));
  // The button is still held, so this tries to pull the snapped part off its slot.
  dragTo(Vec3(-6, 2, 0));
  release();
  expectNear(position("Ram"), Vec3(-2, 2, 0), "once snapped it neither follows the pointer nor returns");
  EXPECT_EQ(traceCount(trace(), "partReleasedShort"), 0);

  tap("Ram");
  EXPECT_FALSE(active("Canvas/RamHint1")) << "the final move hides hint 1";
  // The tap's own frame starts the move. These 29 frames leave it one short, and the step after
  // them is the 30th.
  for (int i = 1; i < kMoveFrames; ++i) step();
  EXPECT_LT(position("Ram").z, 2.0f) << "a frame before its end the move has not arrived";
  step();
  expectNear(position("Ram"), Vec3(-2, 2, 2), "the final move ends on transform_LerpTarget");
  expectNear(object("Ram")->transform().localScale, Vec3(0.5f), "CanScaling takes scaleTarget's scale");
  EXPECT_FALSE(object("Ram")->getComponent<fb::BoxCollider>()->enabled());
  EXPECT_EQ(traceCount(trace(), "partSeated", "Ram"), 1);
  EXPECT_EQ(traceCount(trace(), "sound", "END_pick"), 1);
  EXPECT_EQ(advances(), 0) << "the advance comes a frame after the move";
  // The advance is made one frame after the move's end, which the check above and the one below
  // pin from both sides.
  step();
  EXPECT_EQ(advances(), 1);

  // A seated part takes no further drag, tap or advance.
  grab("Ram");
  dragTo(Vec3(-6, 2, 0));
  release();
  tap("Ram");
  stepSeconds(1);
  expectNear(position("Ram"), Vec3(-2, 2, 2), "a second drag after seating moves nothing");
  EXPECT_EQ(advances(), 1);
}

struct ReleaseCase {
  const char* part;
  Vec3 dropAt;
  bool returns;
};

TEST_F(DragPartsTest, PartsReleasedShortOfTheirTargetReturnOrStayWithoutAdvancing) {
  // The second Ram row ends on something that looks like a slot, so it shows that the tag decides
  // and not the contact.
  const std::vector<ReleaseCase> cases = {
      {"Ram", Vec3(-4, 2, 0), true},      // between its start and its slot
      {"Ram", Vec3(-6, -1.5f, 0), true},  // onto a slot without the "Target" tag
      {"Usb", Vec3(4, 2, 0), false},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " dropped at y " + std::to_string(c.dropAt.y));
    // The previous case moved a part and wrote trace lines, so each case starts anew.
    startScene();
    const Vec3 start = position(c.part);
    const fb::Quat rotation = object(c.part)->transform().localRotation;
    grab(c.part);
    dragTo(c.dropAt);
    expectNear(position(c.part), c.dropAt, "the part follows the pointer at its own depth");
    release();
    expectNear(position(c.part), c.returns ? start : c.dropAt, "after the release");
    if (c.returns) {
      // The dot product of two unit quaternions is 1 when they describe the same rotation.
      EXPECT_NEAR(glm::dot(object(c.part)->transform().localRotation, rotation), 1.0f, 1e-5);
    }
    EXPECT_EQ(traceCount(trace(), "partReleasedShort", c.returns ? "\"returned\":true" : "\"returned\":false"), 1);
    EXPECT_EQ(traceCount(trace(), "partSnapped"), 0);
    // Long enough for a 0.5 s move and its advance, had the release wrongly started one.
    stepSeconds(1);
    EXPECT_EQ(advances(), 0);
  }
}

struct TapCase {
  const char* part;
  int advanceFramesAfterMove;  // frames between the move's end and the advance
};

// A second tap while the move runs must not start a second move: each completed move advances.
TEST_F(DragPartsTest, TappedPartsMoveOnceAndAdvanceTheirOwnTimeAfterArriving) {
  // Each kind waits differently after the same 30-frame move: one frame, 2 × 60 = 120 frames, or
  // not at all.
  const std::vector<TapCase> cases = {
      {"Chip", 1},
      {"Fan", 120},  // 2 s of real time
      {"Screen", 0},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.part);
    startScene();
    const Vec3 home = object(std::string(c.part) + "Home")->transform().position();
    tap(c.part);
    for (int i = 1; i < kMoveFrames; ++i) {
      // This tap steps a frame of its own, so with the loop's 29 steps the move gets its full 30
      // frames.
      if (i == 10) tap(c.part);
      step();
    }
    expectNear(position(c.part), home, "the move ends in place");
    EXPECT_EQ(traceCount(trace(), "partSeated"), 1);
    EXPECT_EQ(advances(), c.advanceFramesAfterMove == 0 ? 1 : 0) << "in the frame the move ends";
    for (int i = 0; i < c.advanceFramesAfterMove; ++i) {
      // Checked before each step, so an advance in any frame ahead of the due one fails here and
      // names the frame.
      EXPECT_EQ(advances(), 0) << "frame " << i << " after the move";
      step();
    }
    EXPECT_EQ(advances(), 1);
    // Outlasts the fan's 2 s wait, so an advance started by the second tap would show up.
    stepSeconds(3);
    EXPECT_EQ(advances(), 1) << "one advance for the part";
  }
}

TEST_F(DragPartsTest, TappedPartsHideWhatTheirKindHides) {
  tap("Chip");
  tap("Fan");
  tap("Screen");
  EXPECT_FALSE(active("Canvas/ScreenBar")) << "the tablet screen hides its bar on the tap";
  // The three taps took one frame each and the moves overlap. Screen, tapped last, ends its 30
  // frames just here; the others are already in place.
  stepSeconds(0.5);
  EXPECT_FALSE(active("Chip/Pins")) << "a seated chip hides its first child";
  expectNear(object("Chip")->transform().localScale, Vec3(1.05f), "CanScaling grows a chip to 1.05");
  EXPECT_FALSE(active("Canvas/FanText")) << "a seated fan hides its instruction";
  expectNear(object("Fan")->transform().localScale, Vec3(1), "without CanScaling the scale stays");
}

TEST_F(DragPartsTest, BlowerFillsOverTenSecondsOfScaledBlowingAndThenAdvances) {
  auto* bar = object("Canvas/BlowerBar")->getComponent<fb::Image>();
  auto* sound = object("Blower")->getComponent<fb::AudioSource>();
  grab("Blower");
  EXPECT_TRUE(active("BlowerParticle"));
  EXPECT_TRUE(sound->isPlaying());
  stepSeconds(4);
  release();
  // 4 of 10 seconds is 0.4. The margin of 0.01 is 0.1 s, or 6 frames, and covers the press and
  // release frames.
  EXPECT_NEAR(bar->fillAmount(), 0.4f, 0.01f);
  EXPECT_FALSE(active("BlowerParticle"));
  EXPECT_FALSE(sound->isPlaying());
  const std::string fillAtRelease = text("Canvas/BlowerText");
  // Counted so that the next check can show that a released blower writes no progress lines,
  // besides leaving its text unchanged.
  const int progressLines = traceCount(trace(), "progress");
  stepSeconds(2);
  EXPECT_EQ(text("Canvas/BlowerText"), fillAtRelease) << "released, the bar stands";
  EXPECT_EQ(traceCount(trace(), "progress"), progressLines);

  setTimeScale(time(), TimeScale::Frozen);
  grab("Blower");
  stepSeconds(1);
  EXPECT_EQ(text("Canvas/BlowerText"), fillAtRelease) << "at time scale 0 the bar does not fill";
  setTimeScale(time(), TimeScale::Normal);
  // Turns the fill back into seconds blown, so the remaining time is exact whatever the press and
  // release frames added.
  const double blown = bar->fillAmount() * 10;
  // The blower has been held since the frozen grab. From a fill of 0.4, for example, 10 - 4 - 1/60
  // s is 359 frames, one short of full.
  stepSeconds(10 - blown - 1.0 / 60);
  EXPECT_TRUE(active("Blower")) << "a frame short of ten seconds";
  EXPECT_EQ(advances(), 0);
  step();
  EXPECT_FALSE(active("Blower")) << "the full blower is deactivated";
  EXPECT_EQ(text("Canvas/BlowerText"), "100 %");
  EXPECT_EQ(advances(), 1);
  EXPECT_EQ(traceCount(trace(), "progress", "\"value\":1"), 1);
}

TEST_F(DragPartsTest, HardDriveFollowsFromItsPressAndIsSeatedOnItsTarget) {
  grab("Drive");
  dragTo(Vec3(8, -2, 0));
  expectNear(position("Drive"), Vec3(8, -2, 0), "it keeps its depth and the grab offset");
  // Unlike the RAM stick, the drive needs no extra tap: reaching its target and being released is
  // enough for the advance below.
  dragTo(position("DriveSlot"));
  expectNear(position("Drive"), Vec3(8, 0, 0), "snapped onto its target");
  release();
  EXPECT_EQ(advances(), 1);
  EXPECT_EQ(traceCount(trace(), "partSeated", "Drive"), 1);
}

// A part seated while the level has failed must not lose its advance: it comes after the revive.
TEST_F(DragPartsTest, APartSeatedDuringAFailureAdvancesOnceTheLevelIsRevived) {
  tap("Screen");
  // Set while the 0.5 s move is still running, so the part arrives during the failure.
  GameManager::Instance->isLevelFailed = true;
  stepSeconds(1);
  EXPECT_EQ(traceCount(trace(), "partSeated", "Screen"), 1);
  EXPECT_EQ(advances(), 0);
  GameManager::Instance->isLevelFailed = false;
  // The held advance comes in the first frame after the flag is cleared, and only once.
  step();
  EXPECT_EQ(advances(), 1);
}

}  // namespace
}  // namespace game
