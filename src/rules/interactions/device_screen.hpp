#pragma once
// What the device screens share: the percentage label, and the trace of their bars and of a
// screen opened and finished.
#include <cstdint>
#include <string>

namespace fb {
class Component;
class Image;
}

namespace game {

/// The fill (0..1) as a whole percentage of at least two digits, rounded half away from zero,
/// then " %": 0.05 gives "05 %", 0.4 "40 %", 1 "100 %".
std::string percentageLabel(float fill);

/// What a reset bar's label reads: "0%", without the space.
inline constexpr const char* kResetPercentageLabel = "0%";

/// Records a bar's fill in the trace (`progress`) when it changed since the last report; a bar
/// reports at most once a frame, the value it reached first in that frame being kept.
class ProgressTrace {
 public:
  void report(const fb::Image& bar);

 private:
  float last_ = -1;
  std::int64_t frame_ = -1;
};

/// `deviceScreenOpened`: the screen of `component`'s object became active; `screen` says which.
void traceScreenOpened(const fb::Component& component, const char* screen);
/// `deviceScreenFinished`: its bar is done and it shows `result`.
void traceScreenFinished(const fb::Component& component, const char* screen, const char* result);

/// Logs "<Class> '<path>': <what>" for scene data a screen cannot work without.
void logMissingPart(const fb::Component& component, const char* className, const char* what);

}  // namespace game
