// The engine's timing rules on the virtual clock: a routine started inside a frame resumes on a
// later frame, and waits and tweens end on the frame where their clock reaches their length, at
// 30, 50 and 60 frames a second, on the scaled clock as on the real one.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input_events.hpp"
#include "platform/reflect.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"

namespace fb {

/// Runs the test's action once, from its first start or update hook.
class TimingProbe : public Component {
  FB_COMPONENT(TimingProbe)
 public:
  static void describe(TypeBuilder<TimingProbe>&) {}
  std::function<void()> startAction, updateAction;
  void onStart() override { runOnce(startAction); }
  void onUpdate() override { runOnce(updateAction); }

 private:
  static void runOnce(std::function<void()>& action) {
    if (auto run = std::exchange(action, {})) run();
  }
};
FB_REGISTER_COMPONENT(TimingProbe)

namespace {

using test::EngineTest;

constexpr std::int64_t kNever = -1;

Routine noteResume(WaitAwaiter wait, const Time& time, std::int64_t& resumedOn) {
  co_await wait;
  resumedOn = time.frameCount();
}

Routine afterOneFrame(std::function<void()> action) {
  co_await NextFrame();
  action();
}

// Where inside a frame a routine is started.
enum class Origin { Start, Update, ButtonPress, RoutinePhase, TweenCompletion };

const char* originName(Origin origin) {
  switch (origin) {
    case Origin::Start: return "onStart";
    case Origin::Update: return "onUpdate";
    case Origin::ButtonPress: return "button press";
    case Origin::RoutinePhase: return "another routine";
    case Origin::TweenCompletion: return "tween completion";
  }
  return "?";
}

class TimingTest : public EngineTest {
 protected:
  TimingProbe& probe() {
    if (!probe_) probe_ = world().create("Probe")->addComponent<TimingProbe>();
    return *probe_;
  }
  /// Arranges for `action` to run inside the next frame, from `origin`, and runs that frame.
  void runInsideAFrame(Origin origin, std::function<void()> action, double frameTime = 1.0 / 60) {
    std::vector<InputEvent> input;
    switch (origin) {
      case Origin::Start: probe().startAction = std::move(action); break;
      case Origin::Update: probe().updateAction = std::move(action); break;
      case Origin::ButtonPress: input = tapOnButtonThatRuns(std::move(action)); break;
      case Origin::RoutinePhase: probe().startRoutine(afterOneFrame(std::move(action))); break;
      case Origin::TweenCompletion: {
        TweenOptions options;
        options.onComplete = std::move(action);
        engine().tweens().move(probe().gameObject(), Vec3(1, 0, 0), 0, std::move(options));
        break;
      }
    }
    step(frameTime, input);
  }
  void restartEngine() {
    restart(fixturesDir());
    probe_ = nullptr;
  }

 private:
  /// A full-screen canvas with a button in its middle; the tap goes through the pointer phase.
  std::vector<InputEvent> tapOnButtonThatRuns(std::function<void()> action) {
    GameObject* canvas = world().create("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* button = world().create("Button", canvas);
    button->addComponent<UiRect>()->sizeDelta = Vec2(200, 100);
    button->addComponent<Image>();
    button->addComponent<Button>()->onClick.addListener(std::move(action));
    const Vec2 middle = engine().screenSize() * 0.5f;
    return {InputEvent::at(InputEvent::Kind::PointerDown, middle), InputEvent::at(InputEvent::Kind::PointerUp, middle)};
  }
  TimingProbe* probe_ = nullptr;
};

// A zero wait is already over when it is made; only the frame rule keeps it from resuming in the
// routine phase of the frame that started it.
TEST_F(TimingTest, ZeroWaitStartedInsideAFrameResumesOnTheNextFrame) {
  struct Wait {
    const char* name;
    WaitAwaiter wait;
  };
  const Wait waits[] = {
      {"NextFrame", NextFrame()}, {"WaitSeconds(0)", WaitSeconds(0)}, {"WaitRealtime(0)", WaitRealtime(0)}};
  const Origin origins[] = {Origin::Start, Origin::Update, Origin::ButtonPress, Origin::RoutinePhase,
                            Origin::TweenCompletion};
  for (Origin origin : origins) {
    for (const Wait& w : waits) {
      SCOPED_TRACE(std::string(w.name) + " from " + originName(origin));
      restartEngine();
      std::int64_t startedOn = kNever, resumedOn = kNever;
      auto begin = [&, wait = w.wait] {
        startedOn = time().frameCount();
        probe().startRoutine(noteResume(wait, time(), resumedOn));
      };
      runInsideAFrame(origin, begin);
      ASSERT_NE(startedOn, kNever) << "the routine was not started";
      EXPECT_EQ(resumedOn, kNever) << "resumed in frame " << resumedOn << ", the frame that started it";
      step();
      EXPECT_EQ(resumedOn, startedOn + 1);
    }
  }
}

// Rule: a wait or tween of d seconds started in frame N ends in the first frame M > N whose clock
// reads at least clock(N) + d - kClockTolerance. Summed steps of 1/30 s and 1/50 s land a hair off
// the exact sums, so without the tolerance the exact case ends a frame late; with too much, a
// length a hair longer than k frames ends on frame k, a frame early.
TEST_F(TimingTest, WaitsAndTweensEndOnTheFrameTheirClockReachesTheirLength) {
  struct Clock {
    const char* name;
    bool realtime;
    float scale;
  };
  const Clock clocks[] = {{"scaled at 1", false, 1}, {"scaled at 0.5", false, 0.5f}, {"real at scale 0.5", true, 0.5f}};
  const int frameRates[] = {30, 50, 60};
  const int frameCounts[] = {1, 7, 150, 2000};
  struct Offset {
    const char* name;
    double seconds;
    int extraFrames;
  };
  constexpr double kHair = 10 * kClockTolerance;  // still far below a frame
  const Offset offsets[] = {{"exact", 0, 0},
                            {"a hair shorter", -kHair, 0},
                            {"longer within the tolerance", kClockTolerance / 2, 0},
                            {"a hair longer", kHair, 1}};

  for (const Clock& clock : clocks)
    for (int fps : frameRates)
      for (int frames : frameCounts)
        for (const Offset& offset : offsets) {
          const double frameTime = 1.0 / fps;
          const double clockStep = clock.realtime ? frameTime : frameTime * clock.scale;
          const double length = frames * clockStep + offset.seconds;
          SCOPED_TRACE(fmt::format("{} at {} fps: {} s ({} frames, {})", clock.name, fps, length, frames, offset.name));
          restartEngine();
          time().setScale(clock.scale);
          for (int i = 0; i < 5; ++i) step(frameTime);  // the start clock is a sum of frames too

          std::int64_t startedOn = kNever, waitEndedOn = kNever, tweenEndedOn = kNever;
          float xOnCompletion = 0;
          GameObject& box = *world().create("Box");
          runInsideAFrame(Origin::Update, [&] {
            startedOn = time().frameCount();
            auto wait = clock.realtime ? WaitRealtime(length) : WaitSeconds(length);
            probe().startRoutine(noteResume(wait, time(), waitEndedOn));
            TweenOptions options{Ease::Linear, clock.realtime};
            options.onComplete = [&] {
              tweenEndedOn = time().frameCount();
              xOnCompletion = box.transform().position().x;
            };
            engine().tweens().move(box, Vec3(1, 0, 0), static_cast<float>(length), std::move(options));
          }, frameTime);
          const std::int64_t expected = startedOn + frames + offset.extraFrames;
          float xBeforeTheEnd = 0;
          while (time().frameCount() < expected + 2) {
            if (time().frameCount() == expected - 1) xBeforeTheEnd = box.transform().position().x;
            step(frameTime);
          }
          EXPECT_EQ(waitEndedOn - startedOn, expected - startedOn) << "wait: frames after the start";
          EXPECT_EQ(tweenEndedOn - startedOn, expected - startedOn) << "tween: frames after the start";
          EXPECT_EQ(xOnCompletion, 1) << "the tween is at its end value when it completes";
          EXPECT_LT(xBeforeTheEnd, 1) << "the tween is short of its end the frame before";
        }
}

}  // namespace
}  // namespace fb
