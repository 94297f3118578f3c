// The frame loop's pacing, on a clock the test moves by hand.
#include "platform/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fb {
namespace {

constexpr double kPeriod = 1.0 / 60;

/// Time moves only when a frame works or the pacer sleeps; a sleep may wake late.
class HandClock final : public FrameClock {
 public:
  double now() override { return now_; }
  void sleepUntil(double seconds) override {
    sleeps.push_back(seconds);
    now_ = std::max(now_, seconds) + wakesLateBy;
  }
  void work(double seconds) { now_ += seconds; }

  std::vector<double> sleeps;
  double wakesLateBy = 0;

 private:
  double now_ = 100;
};

/// Runs frames of the given work durations, noting when each starts.
std::vector<double> runFrames(FramePacer& pacer, HandClock& clock, const std::vector<double>& work) {
  std::vector<double> starts;
  for (double seconds : work) {
    starts.push_back(clock.now());
    clock.work(seconds);
    pacer.endFrame(60);
  }
  return starts;
}

TEST(FramePacerTest, WithoutVSyncFramesStartOnAFixedGridThatALateWakeDoesNotShift) {
  HandClock clock;
  clock.wakesLateBy = 0.001;
  FramePacer pacer(SwapSync::None, clock);
  std::vector<double> starts = runFrames(pacer, clock, std::vector<double>(6, 0.005));
  ASSERT_TRUE(pacer.sleeps());
  ASSERT_EQ(clock.sleeps.size(), 5u);
  for (std::size_t i = 1; i < clock.sleeps.size(); ++i)
    EXPECT_NEAR(clock.sleeps[i] - clock.sleeps[i - 1], kPeriod, 1e-9) << "sleep " << i;
  EXPECT_NEAR(starts.back() - starts[2], 3 * kPeriod, 1e-9);
}

// Catching up after a long frame would run the next frames back to back.
TEST(FramePacerTest, AFrameThatOverrunsItsSlotStartsTheNextAtOnceAndMovesTheGrid) {
  HandClock clock;
  FramePacer pacer(SwapSync::None, clock);
  std::vector<double> starts = runFrames(pacer, clock, {0.005, 0.005, 0.040, 0.005, 0.005});
  EXPECT_NEAR(starts[3] - starts[2], 0.040, 1e-9) << "no sleep after the long frame";
  EXPECT_NEAR(starts[4] - starts[3], kPeriod, 1e-9) << "a whole frame time after it, not a shorter one";
}

TEST(FramePacerTest, SwapsThatWaitForTheDisplayAreTrustedAndQuickOnesArePacedBySleeping) {
  struct Case {
    const char* name;
    SwapSync sync;
    double frameSeconds;  // what a frame, its swap included, takes
    bool sleeps;
  };
  const Case cases[] = {
      {"vsync at the game's rate", SwapSync::VSync, kPeriod, false},
      {"adaptive vsync at the game's rate", SwapSync::Adaptive, kPeriod, false},
      {"a display twice as fast as the game", SwapSync::VSync, kPeriod / 2, true},
      {"a driver whose swaps do not wait", SwapSync::Adaptive, 0.002, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandClock clock;
    FramePacer pacer(c.sync, clock);
    runFrames(pacer, clock, std::vector<double>(FramePacer::kSwapsObserved + 5, c.frameSeconds));
    EXPECT_EQ(pacer.sleeps(), c.sleeps);
    EXPECT_EQ(!clock.sleeps.empty(), c.sleeps);
  }
}

}  // namespace
}  // namespace fb
