#pragma once
// Keeps a frame loop at its target rate: the display's vertical sync where the window's swaps
// wait for it, else sleeping until the next frame is due.
#include <array>
#include <cstddef>

namespace fb {

/// How a window's swaps keep time with the display.
enum class SwapSync {
  None,      // swaps return at once: the loop paces itself
  VSync,     // each swap waits for the display's next refresh
  Adaptive,  // as VSync, but a frame that missed its refresh is shown at once instead of a frame late
};

/// Seconds on a steady clock, and a way to wait for one of them.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double now() = 0;
  virtual void sleepUntil(double seconds) = 0;
};

/// The process's steady clock and the thread's sleep.
class SteadyFrameClock final : public FrameClock {
 public:
  double now() override;
  void sleepUntil(double seconds) override;
};

class FramePacer {
 public:
  /// `clock` must outlive the pacer.
  FramePacer(SwapSync sync, FrameClock& clock) : clock_(clock), sleeps_(sync == SwapSync::None) {}

  /// Call once a frame, right after presenting: returns when the next frame should start.
  /// Swaps that claim to wait for the display but come quicker than the target rate (a display
  /// faster than the game's rate, or a driver that does not really wait) are paced by sleeping
  /// from then on.
  void endFrame(int framesPerSecond);
  /// Whether it paces by sleeping (else the swaps do).
  bool sleeps() const { return sleeps_; }

  /// Frames looked at before trusting that swaps wait, and the share of the target frame time
  /// their median interval must reach.
  static constexpr std::size_t kSwapsObserved = 30;
  static constexpr double kSwapShareTrusted = 0.8;

 private:
  void sleepToSchedule(double now, double period);
  void observeSwap(double now, double period);

  FrameClock& clock_;
  bool sleeps_;
  double due_ = -1;       // when the next frame is due to start; < 0 before the first frame
  double lastFrame_ = -1;
  std::array<double, kSwapsObserved> intervals_{};
  std::size_t observed_ = 0;
};

}  // namespace fb
