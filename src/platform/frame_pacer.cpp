#include "platform/frame_pacer.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace fb {

double SteadyFrameClock::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyFrameClock::sleepUntil(double seconds) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))));
}

void FramePacer::endFrame(int framesPerSecond) {
  const double period = 1.0 / std::max(1, framesPerSecond);
  const double now = clock_.now();
  if (sleeps_) sleepToSchedule(now, period);
  else observeSwap(now, period);
}

// Frames are due on a fixed grid, so a sleep that wakes late does not push every later frame
// back. A frame that ends past its successor's slot starts the next at once and the grid moves
// there: the loop never rushes frames to catch up.
void FramePacer::sleepToSchedule(double now, double period) {
  if (due_ < 0 || now >= due_) {
    due_ = now + period;
    return;
  }
  clock_.sleepUntil(due_);
  due_ += period;
}

void FramePacer::observeSwap(double now, double period) {
  if (lastFrame_ >= 0 && observed_ < intervals_.size()) intervals_[observed_++] = now - lastFrame_;
  lastFrame_ = now;
  if (observed_ < intervals_.size()) return;
  std::nth_element(intervals_.begin(), intervals_.begin() + kSwapsObserved / 2, intervals_.end());
  if (intervals_[kSwapsObserved / 2] < period * kSwapShareTrusted) {
    sleeps_ = true;
    sleepToSchedule(now, period);
    return;
  }
  observed_ = 0;  // keep watching: the display or the driver may change
}

}  // namespace fb
