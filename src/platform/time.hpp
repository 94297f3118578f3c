#pragma once
// Game time. The runner or the desktop loop advances it once a frame; the engine reads it.
#include <cstdint>
#include <functional>

namespace fb {

/// A wait or tween of d seconds is over once its clock has moved on by d less this much: clocks
/// are sums of frame times (and tweens sum them as floats), so fifty frames of 1/50 s land a hair
/// off one second, and without the allowance the frame that reaches it would be missed.
inline constexpr double kClockTolerance = 1e-5;

class Time {
 public:
  /// Global time scale, any value from 0 (frozen); 1 is normal speed. Scaled time and tweens
  /// follow it; real-time waits do not.
  float scale() const { return scale_; }
  void setScale(float scale);

  float deltaTime() const { return static_cast<float>(unscaledDelta_ * scale_); }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  /// Scaled seconds since start.
  double time() const { return scaledTime_; }
  /// Real seconds since start (the virtual clock in the headless runner).
  double realtime() const { return realtime_; }
  std::int64_t frameCount() const { return frame_; }

  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  /// Called when the scale really changes (for the trace).
  std::function<void(float)> onScaleChanged;

  /// Starts a new frame that lasts `seconds` of real time.
  void advance(double seconds);

 private:
  float scale_ = 1;
  double unscaledDelta_ = 0;
  double scaledTime_ = 0;
  double realtime_ = 0;
  std::int64_t frame_ = 0;
  int targetFrameRate_ = 60;
};

}  // namespace fb
