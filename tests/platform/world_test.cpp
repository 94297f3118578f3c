// Object tree, activation hooks, routines and handles on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/reflect.hpp"
#include "support/engine_fixture.hpp"

namespace fb {

/// Logs "<object>.<hook>" for every hook it receives.
class Recorder : public Component {
  FB_COMPONENT(Recorder)
 public:
  // Static because addComponent creates recorders without arguments. While it is null, hooks are
  // dropped silently.
  static std::vector<std::string>* log;
  static void describe(TypeBuilder<Recorder>&) {}
  void onCreate() override { note("created"); }
  void onEnable() override { note("enabled"); }
  void onStart() override { note("started"); }
  void onUpdate() override {
    if (logUpdates) note("update");
  }
  void onDisable() override { note("disabled"); }
  void onDestroy() override { note("destroyed"); }
  // Off by default, so that tests about the other hooks can step frames without update entries in
  // their lists.
  bool logUpdates = false;

 private:
  void note(const char* hook) {
    if (log) log->push_back(gameObject().name() + "." + hook);
  }
};
std::vector<std::string>* Recorder::log = nullptr;
FB_REGISTER_COMPONENT(Recorder)

/// Runs a routine chosen by the test.
class RoutineHost : public Component {
  FB_COMPONENT(RoutineHost)
 public:
  static void describe(TypeBuilder<RoutineHost>&) {}
};
FB_REGISTER_COMPONENT(RoutineHost)

/// Runs what the test gives it when its object is destroyed.
class DestroyProbe : public Component {
  FB_COMPONENT(DestroyProbe)
 public:
  static void describe(TypeBuilder<DestroyProbe>&) {}
  // Runs in the middle of destruction, so a test can look at the world, or change it, at that
  // moment. Whatever it captures must live until then.
  std::function<void()> onGone;
  void onDestroy() override {
    if (onGone) onGone();
  }
};
FB_REGISTER_COMPONENT(DestroyProbe)

/// Updates through the onUpdate of the class it derives from.
class InheritedUpdater : public Recorder {
  // Declares no onUpdate itself, so it reaches the update list only if an inherited override is
  // recognised.
  FB_COMPONENT(InheritedUpdater)
 public:
  static void describe(TypeBuilder<InheritedUpdater>&) {}
};
FB_REGISTER_COMPONENT(InheritedUpdater)

namespace {

class WorldTest : public test::EngineTest {
 protected:
  // The body runs after `log` has been constructed, so the pointer is valid before any test adds a
  // recorder.
  WorldTest() { Recorder::log = &log; }
  ~WorldTest() override { Recorder::log = nullptr; }  // the engine's teardown outlives `log`
  GameObject* make(const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = world().create(name, parent);
    // The recorder is added once the object already has its parent, so an inactive ancestor holds
    // back its creation hook.
    o->addComponent<Recorder>();
    return o;
  }
  // Hands over the entries since the last call and leaves the log empty, so each expectation
  // covers only what happened in between.
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

TEST_F(WorldTest, ActivationRunsParentsFirstAndDeactivationRunsChildrenFirstInReverse) {
  GameObject* a = world().create("A");
  // Switched off before the recorder is added; otherwise A would log its creation straight away.
  a->setActive(false);
  a->addComponent<Recorder>();
  GameObject* b = make("B", a);
  make("C", a);
  // D sits under B, which makes the order depth-first: A, B, D, C on the way up and exactly the
  // reverse, C, D, B, A, on the way down.
  make("D", b);
  EXPECT_TRUE(take().empty()) << "nothing is created while inactive";

  a->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"A.created", "A.enabled", "B.created", "B.enabled", "D.created",
                                              "D.enabled", "C.created", "C.enabled"}));
  // Creating and enabling happen inside setActive, while starting waits for the next frame.
  step();
  EXPECT_EQ(take(), (std::vector<std::string>{"A.started", "B.started", "D.started", "C.started"}));

  a->setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"C.disabled", "D.disabled", "B.disabled", "A.disabled"}));

  a->setActive(true);  // created only once; started only once
  step();
  EXPECT_EQ(take(), (std::vector<std::string>{"A.enabled", "B.enabled", "D.enabled", "C.enabled"}));
}

TEST_F(WorldTest, InactiveChildStaysDormantWhenParentActivates) {
  GameObject* a = make("A");
  GameObject* b = make("B", a);
  // B's own flag stays off while the parent goes off and on again, so only A hears of the second
  // activation.
  b->setActive(false);
  a->setActive(false);
  take();
  a->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"A.enabled"}));
  EXPECT_FALSE(b->activeInHierarchy());
}

TEST_F(WorldTest, StartRunsBeforeTheFirstUpdateAndNotForDisabledComponents) {
  GameObject* a = make("A");
  a->getComponent<Recorder>()->logUpdates = true;
  auto* late = make("B")->getComponent<Recorder>();
  late->setEnabled(false);
  take();
  step();
  step();
  EXPECT_EQ(take(), (std::vector<std::string>{"A.started", "A.update", "A.update"}));
  late->setEnabled(true);
  step();
  // B starts before A updates although A was made first: pending starts run ahead of the frame's
  // updates.
  EXPECT_EQ(take(), (std::vector<std::string>{"B.enabled", "B.started", "A.update"}));
}

TEST_F(WorldTest, DestroyedObjectReadsEmptyAfterTheFrameAndRunsItsHooks) {
  GameObject* a = make("A");
  GameObject* child = make("Child", a);
  Ref<GameObject> ref = a;
  Ref<Recorder> childRecorder = child->getComponent<Recorder>();
  step();
  take();
  world().destroy(a);
  EXPECT_TRUE(ref) << "destruction is deferred to the end of the frame";
  step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRecorder);
  // For a tree destroyed as a whole, every disable comes before the first destroy, and children go
  // before parents in both passes.
  EXPECT_EQ(take(), (std::vector<std::string>{"Child.disabled", "A.disabled", "Child.destroyed", "A.destroyed"}));
}

// Unloading closes the gaps the top-level objects leave in one pass at the end (one removal each
// was quadratic); each object must still go in order, gone before the next one's hooks run.
TEST_F(WorldTest, UnloadingGoesObjectByObjectInOrderAndLeavesOnlyTheKeptOnes) {
  GameObject* a = make("A");
  GameObject* kept = make("Kept");
  GameObject* b = make("B");
  GameObject* c = make("C");
  make("D");
  // The kept object stands between A and B, so unloading has to step over it and close gaps on
  // both sides.
  world().keepAcrossLoads(kept);
  Ref<GameObject> refA = a;
  bool aGoneBeforeB = false;
  bool cFoundFromB = false;
  // Called while B is being destroyed: A must already read as empty, and C, whose turn is still to
  // come, must still be found by name.
  b->addComponent<DestroyProbe>()->onGone = [&] {
    aGoneBeforeB = !refA;
    cFoundFromB = world().find("C") == c;
    c->setParent(kept, false);  // a hook that moves a later top-level object still sees it go
  };
  step();
  take();
  world().unloadScene();
  EXPECT_TRUE(aGoneBeforeB);
  EXPECT_TRUE(cFoundFromB);
  // Unlike the two passes of a single destroyed tree, each top-level object is disabled and
  // destroyed before the next one is touched. C keeps its place although it had moved under the
  // kept object.
  EXPECT_EQ(take(), (std::vector<std::string>{"A.disabled", "A.destroyed", "B.disabled", "B.destroyed", "C.disabled",
                                              "C.destroyed", "D.disabled", "D.destroyed"}));
  ASSERT_EQ(world().roots().size(), 1u);
  EXPECT_EQ(world().roots()[0].get(), kept);
  EXPECT_EQ(kept->childCount(), 0u);
  EXPECT_EQ(world().find("Kept"), kept);
}

TEST_F(WorldTest, ReparentingKeepsWorldPlacementOrNot) {
  GameObject* parent = world().create("P");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localScale = {2, 2, 2};
  GameObject* child = world().create("C");
  child->transform().localPosition = {1, 2, 3};
  // With true the world position stays and the local one is recomputed through the parent's offset
  // and scale: (1 - 10) / 2 = -4.5.
  child->setParent(parent, true);
  EXPECT_NEAR(child->transform().position().x, 1, 1e-5);
  EXPECT_NEAR(child->transform().localPosition.x, -4.5f, 1e-5);
  GameObject* other = world().create("O");
  other->transform().localPosition = {1, 0, 0};
  // With false the local position stays and the world one moves: 10 + 1 * 2 = 12.
  other->setParent(parent, false);
  EXPECT_NEAR(other->transform().position().x, 12, 1e-5);
  EXPECT_EQ(world().find("P/O"), other);
}

TEST_F(WorldTest, EulerAnglesRoundTrip) {
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 270, 0), Vec3(350, 45, 5), Vec3(80, 0, 120)}) {
    Vec3 back = eulerDegreesFromQuat(quatFromEulerDegrees(e));
    // Rotations are compared, not angles, since different Euler triples can describe the same
    // rotation. The absolute value is there because q and -q are the same rotation too.
    Quat a = quatFromEulerDegrees(e), b = quatFromEulerDegrees(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
  }
  // Yaw 90 turns forward (+Z) to +X.
  Vec3 f = quatFromEulerDegrees({0, 90, 0}) * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1, 1e-5);
}

// --- Routines ------------------------------------------------------------------------------------

Routine waitThen(double seconds, bool real, std::vector<std::string>& log, std::string what) {
  if (real) co_await WaitRealtime(seconds);
  else co_await WaitSeconds(seconds);
  log.push_back(what);
}

Routine zeroWait(std::vector<std::string>& log) {
  log.push_back("before");
  co_await WaitRealtime(0);
  log.push_back("after");
}

TEST_F(WorldTest, RoutineRunsAtOnceThenResumesOnTheBoundary) {
  auto* host = world().create("H")->addComponent<RoutineHost>();
  host->startRoutine(waitThen(2.0, true, log, "fired"));
  // 1.9817 s times 60 is 118.9, which stepSeconds rounds to 119 frames; the second call adds the
  // single frame that is left.
  stepSeconds(1.99 - 1.0 / 120);  // 119 frames: 1.983 s
  EXPECT_TRUE(log.empty());
  stepSeconds(2.0 - 119.0 / 60);  // frame 120: exactly 2.0 s
  EXPECT_EQ(log, std::vector<std::string>{"fired"});
}

TEST_F(WorldTest, ZeroWaitResumesOnALaterFrameNeverAtOnce) {
  auto* host = world().create("H")->addComponent<RoutineHost>();
  host->startRoutine(zeroWait(log));
  // No frame has run yet: startRoutine itself carries the routine as far as its first wait.
  EXPECT_EQ(log, std::vector<std::string>{"before"});
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

TEST_F(WorldTest, RealTimeWaitsRunAtScaleZeroWhileScaledOnesStandStill) {
  auto* host = world().create("H")->addComponent<RoutineHost>();
  time().setScale(0);
  host->startRoutine(waitThen(0.5, true, log, "real"));
  host->startRoutine(waitThen(0.5, false, log, "scaled"));
  stepSeconds(3);
  EXPECT_EQ(log, std::vector<std::string>{"real"});
  time().setScale(0.1f);
  // At scale 0.1 these 4.9 s count as 0.49 scaled seconds, just short of the 0.5 awaited. The next
  // 0.2 s bring the total to 0.51.
  stepSeconds(4.9);
  EXPECT_EQ(log, std::vector<std::string>{"real"});
  stepSeconds(0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(WorldTest, RoutinesEndWhenTheirObjectIsDeactivatedOrByHandle) {
  GameObject* o = world().create("H");
  auto* host = o->addComponent<RoutineHost>();
  host->startRoutine(waitThen(1, true, log, "first"));
  RoutineHandle second = host->startRoutine(waitThen(1, true, log, "second"));
  host->startRoutine(waitThen(1, true, log, "third"));
  host->stopRoutine(second);
  stepSeconds(0.5);
  o->setActive(false);
  // Reactivating does not revive the ended routines; had they survived, their remaining half
  // second would pass within the 1.5 s below.
  o->setActive(true);
  host->startRoutine(waitThen(1, true, log, "after"));
  stepSeconds(1.5);
  EXPECT_EQ(log, std::vector<std::string>{"after"});
}

// Only components that override onUpdate are on the update list, and one whose onUpdate comes
// from a base class below Component is among them.
TEST_F(WorldTest, TheUpdateListHoldsExactlyTheComponentsThatUpdate) {
  std::vector<std::string> log;
  Recorder::log = &log;
  GameObject* object = world().create("A");
  object->addComponent<RoutineHost>();
  object->addComponent<InheritedUpdater>()->logUpdates = true;
  step();
  step();
  // This log is local and dies before the fixture's destructor clears the pointer, so it is
  // detached here, before teardown hooks could write to it.
  Recorder::log = nullptr;
  EXPECT_EQ(world().liveComponentCount(), 1u) << "the host has no onUpdate of its own";
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.update"), 2);
}

}  // namespace
}  // namespace fb
