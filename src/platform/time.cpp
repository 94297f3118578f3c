/*
 * Adds each frame's real seconds to the clocks, scaling only the game clock, and treats negative
 * input as zero.
 */
#include "platform/time.hpp"

namespace fb {

void Time::setScale(float scale) {
  if (scale < 0) scale = 0;
  if (scale == scale_) return;
  scale_ = scale;
  if (onScaleChanged) onScaleChanged(scale);
}

void Time::advance(double seconds) {
  if (seconds < 0) seconds = 0;
  ++frame_;
  unscaledDelta_ = seconds;
  realtime_ += seconds;
  scaledTime_ += seconds * scale_;
}

}  // namespace fb
