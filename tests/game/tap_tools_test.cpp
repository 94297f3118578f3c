// Tools and tap interactions on the virtual clock: the screwdriver's cycle over the level's
// screws, the shared hand button, animation events that advance, and parts freed after a delay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactions/animator_envents.hpp"
#include "interactions/object_rotator.hpp"
#include "interactions/screw_driver.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/time_scale.hpp"
#include "platform/animation.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

using fb::InputEvent;
using fb::Vec3;

// Tests activate one level object in a shared fixture scene, feed it taps or clicks, and read its
// progress from the level handler's task index. Time passes just when a test steps, at 60 frames a
// second by default, so delays are checked as a pair: nothing has happened one frame early, and it
// has happened on the next frame. The hand-button test sets its scene up by itself, because it has
// to act between loading the scene and activating the level; the others go through `startLevel`.
class TapToolsTest : public fb::test::EngineTest {
 protected:
  /// A fresh engine with the level at `Levels/<name>` started (its first task runs).
  void startLevel(const std::string& name) {
    restart(fixturesDir());
    loadFixtureScene("DRG_Tools");
    object("Levels/" + name)->setActive(true);
    step();
    // A failed ASSERT leaves just this helper, not the calling test, which would then go on
    // without a level.
    ASSERT_TRUE(LevelHandler::Instance);
  }
  // The index stands one past the running task, so it is 1 while the first task runs. Subtracting
  // 1 gives the number of advances: 0 at the start, 1 when the index reads 2.
  int advances() const { return LevelHandler::Instance->arrayIndex - 1; }
  fb::Button& handButton() { return *GameManager::Instance->button_Hand; }
  // Projects the object's world position through the main camera and presses and releases there
  // within a single frame. It uses up that frame, which counts in the timings of the tests that
  // call it.
  void tap(const std::string& path) {
    Vec3 world = object(path)->transform().position();
    const fb::Vec2 at(fb::Camera::main(engine().world())->worldToScreenPoint(world));
    step(1.0 / 60, {InputEvent::at(InputEvent::Kind::PointerDown, at), InputEvent::at(InputEvent::Kind::PointerUp, at)});
  }
  void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) step();
  }
};

void expectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

// `screw` serves twice: it picks the object named Screw0 to Screw3, and it is the number of
// advances expected before that screw is done.
struct ScrewCycle {
  int screw;
  bool frozen;  // the game paused at time scale 0 for the whole cycle
};

TEST_F(TapToolsTest, ScrewdriverDrivesTheScrewsInOrderAndShrinksAfterTheLast) {
  startLevel("Screws");
  // The driver gets 31 frames, a little over half a second, to reach the first screw before its
  // place is checked; later rounds give it 30 frames after the advance.
  stepFrames(31);
  fb::GameObject& driver = *object("Driver");
  EXPECT_EQ(driver.parent(), nullptr) << "activation makes the screwdriver a top-level object";
  auto& collider = *driver.getComponent<fb::BoxCollider>();
  auto& rotator = *driver.getComponent<ObjectRotator>();

  // One cycle in the middle runs frozen, with the same frame counts as the others. That shows the
  // waits use real time, and that a frozen cycle does not disturb the one after it.
  const std::vector<ScrewCycle> cycles = {{0, false}, {1, true}, {2, false}, {3, false}};
  for (const ScrewCycle& c : cycles) {
    SCOPED_TRACE("screw " + std::to_string(c.screw));
    const std::string screw = "Levels/Screws/Screw" + std::to_string(c.screw);
    expectNear(driver.transform().position(), object(screw)->transform().position(), "it waits on the task's screw");
    EXPECT_TRUE(collider.enabled());
    if (c.frozen) setTimeScale(time(), TimeScale::Frozen);
    tap("Driver");
    EXPECT_FALSE(collider.enabled());
    EXPECT_FALSE(active("DriverCanvas"));
    stepFrames(29);
    EXPECT_EQ(rotator.speed, 0) << "still for 0.5 s";
    step();
    EXPECT_EQ(rotator.speed, 50);
    // The first tap switched the collider off, so this one finds nothing to hit. It still takes a
    // frame, which is part of the count below.
    tap("Driver");  // while it spins the tap is not received
    // Counting from the first tap: 29 frames and 1 more make 30, or 0.5 s; the second tap is frame
    // 31, and 88 more make 119. The next step is frame 120, exactly 2 s. Changing one of these
    // counts means changing the others.
    stepFrames(88);
    EXPECT_EQ(advances(), c.screw) << "a frame short of 2 s of real time";
    step();
    EXPECT_EQ(advances(), c.screw + 1) << "2 s of real time after the tap";
    EXPECT_EQ(rotator.speed, 0);
    EXPECT_TRUE(active("DriverCanvas"));
    EXPECT_EQ(driver.getComponent<Screw_Driver>()->screwsDriven(), c.screw + 1);
    setTimeScale(time(), TimeScale::Normal);
    stepFrames(30);
  }
  EXPECT_EQ(traceCount(trace(), "screwDriven"), 4);
  expectNear(driver.transform().localScale, Vec3(0), "after the fourth screw it has shrunk away");
  expectNear(driver.transform().position(), object("Levels/Screws/Screw3")->transform().position(),
             "a task without a screw leaves it where it is");
}

// Whoever shows the shared hand button leaves exactly one listener: a stray one left by an
// earlier owner must not run on the next tap.
TEST_F(TapToolsTest, HandButtonTasksArmOneListenerAndATapAnimatesAdvancesAndHides) {
  restart(fixturesDir());
  loadFixtureScene("DRG_Tools");
  int strayCalls = 0;
  // The stray listener has to be there before the level is activated, which is why this test does
  // not use `startLevel`. A count of 1 afterwards, not 2, shows that arming replaces listeners and
  // does not add to them.
  GameManager::Instance->button_Hand->onClick.addListener([&] { ++strayCalls; });
  object("Levels/Hand")->setActive(true);
  step();
  EXPECT_TRUE(handButton().gameObject().activeSelf());
  EXPECT_EQ(handButton().onClick.listenerCount(), 1u);

  click("Canvas/Hand");
  EXPECT_TRUE(object("Levels/Hand/Lever")->getComponent<fb::Animator>()->getBool("Pull"));
  EXPECT_EQ(advances(), 1) << "canGotoNext advances";
  EXPECT_TRUE(handButton().gameObject().activeSelf()) << "the next task armed the button again";
  EXPECT_EQ(handButton().onClick.listenerCount(), 1u);

  // The second task does not advance, so no further task arms the button again and it stays
  // hidden. After the first click it was the next task that brought it back.
  click("Canvas/Hand");
  EXPECT_TRUE(object("Levels/Hand/Switch")->getComponent<fb::Animator>()->getBool("Flip"));
  EXPECT_EQ(advances(), 1) << "without canGotoNext the tap does not advance";
  EXPECT_FALSE(handButton().gameObject().activeSelf());
  EXPECT_EQ(strayCalls, 0);
  EXPECT_EQ(traceCount(trace(), "handButtonTapped"), 2);
}

TEST_F(TapToolsTest, HandButtonOnAnObjectWithoutAnimatorKeepsWaiting) {
  startLevel("HandNoAnimator");
  click("Canvas/Hand");
  step();
  // A tap with nothing to animate uses up neither the button nor its listener, so the task stays
  // where it was and can be tapped again.
  EXPECT_EQ(advances(), 0);
  EXPECT_TRUE(handButton().gameObject().activeSelf());
  EXPECT_EQ(handButton().onClick.listenerCount(), 1u);
}

struct EventCase {
  const char* level;
  double deactivateAt;  // seconds after the level started; negative: never
  int advances;
};

TEST_F(TapToolsTest, AnimationEventsAdvanceAfterTheirDelayUnlessOffOrDeactivated) {
  const std::vector<EventCase> cases = {
      {"Events", -1, 1},
      {"EventsOff", -1, 0},
      {"Events", 0.3, 0},  // between the event (0.1 s) and its advance (0.6 s)
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " deactivated at " + std::to_string(c.deactivateAt));
    startLevel(c.level);
    if (c.deactivateAt >= 0) {
      stepSeconds(c.deactivateAt);
      object("Levels/" + std::string(c.level) + "/Clip")->setActive(false);
    }
    // Brings each case to the same moment, 0.55 s after the start: a clip deactivated at 0.3 s
    // waits 0.25 s more, and the negative "never" counts as zero. The further 0.2 s reach 0.75 s,
    // past the advance due at 0.6 s.
    stepSeconds(0.55 - std::max(c.deactivateAt, 0.0));
    EXPECT_EQ(advances(), 0) << "not before 0.1 s + 0.5 s";
    stepSeconds(0.2);
    EXPECT_EQ(advances(), c.advances);
  }
}

TEST_F(TapToolsTest, AnAnimationEventWithNoDelayAdvancesOnTheNextFrame) {
  startLevel("Events");
  // Calls the event by hand right after the start. The one frame stepped below ends long before
  // the clip's own event at 0.1 s, so the advance can come just from this call. Even with zero
  // delay it waits for a frame and does not run inside the call.
  object("Levels/Events/Clip")->getComponent<AnimatorEnvents>()->Animation_Event(0);
  EXPECT_EQ(advances(), 0);
  step();
  EXPECT_EQ(advances(), 1);
}

// The expected end state of one part: whether it leaves the rack for the top level, and whether
// its canvas shows. The two are independent, as a part can be freed without its canvas.
struct ItemCase {
  const char* part;
  const char* canvas;
  bool freed;
  bool canvasShown;
};

TEST_F(TapToolsTest, InteractableItemsAreFreedByKindAfterTheirDelay) {
  const std::vector<ItemCase> cases = {
      {"RamPart", "RamCanvas", true, true},
      {"BarePart", "BareCanvas", true, false},  // EnableCanvas off
      {"FanPart", "FanCanvas", false, false},
      {"BlowerPart", "BlowerCanvas", true, false},
  };
  startLevel("Items");
  // The frame stepped in `startLevel` began the wait, so 29 more stop one frame short of the 30
  // that make 0.5 s.
  stepFrames(29);
  for (const ItemCase& c : cases)
    EXPECT_TRUE(world().find(std::string("Levels/Items/Rack/") + c.part)) << c.part << " a frame before 0.5 s";
  step();
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.part);
    // A freed part is found by its bare name. One that stays in the rack is found just by its full
    // path, so the fan part is expected to be missing here.
    EXPECT_EQ(world().find(c.part) != nullptr, c.freed) << "top-level once freed";
    EXPECT_EQ(active(c.canvas), c.canvasShown);
  }
  expectNear(object("RamPart")->transform().position(), Vec3(0, 1, 0), "freed parts keep their world place");
}

TEST_F(TapToolsTest, ADeactivatedInteractableItemStartsItsWaitAgainWhenReactivated) {
  startLevel("Items");
  stepSeconds(0.25);
  object("Levels/Items/Rack")->setActive(false);
  step();
  object("Levels/Items/Rack")->setActive(true);
  // If the first 0.25 s still counted, 0.25 + 0.45 = 0.7 s would already have freed the part.
  // Counted from the reactivation it is 0.45 s, short of the 0.5 s, and the next 0.1 s passes it.
  stepSeconds(0.45);
  EXPECT_TRUE(world().find("Levels/Items/Rack/RamPart")) << "the first wait ended with the deactivation";
  stepSeconds(0.1);
  EXPECT_TRUE(world().find("RamPart"));
}

}  // namespace
}  // namespace game
