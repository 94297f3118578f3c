#pragma once
// What the bars of the device screens and the air blower share: the percentage label and the
// filling bar with its trace; and the trace of a device screen opened and finished.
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

/// A bar filled by frame time. It sums in double, and within the clock's tolerance of full counts
/// as full, so a bar that fills in 5 s is full in the frame whose clock reads 5 s, not a frame
/// later for rounding. Every change is
/// recorded in the trace (`progress`), at most once a frame.
class FillingBar {
 public:
  /// Adds this frame's share of a bar that fills in `secondsToFull` of scaled time (so nothing at
  /// time scale 0), kept within 0..1; returns the new fill.
  float fill(fb::Image& bar, double secondsToFull);
  /// Sets the fill outright (a reset).
  void set(fb::Image& bar, float fill);

 private:
  void report(const fb::Image& bar);
  double sum_ = 0;  // the fill as summed here; taken from the bar again when another changed it
  float reported_ = -1;
  std::int64_t reportedFrame_ = -1;
};

/// `deviceScreenOpened`: the screen of `component`'s object became active; `screen` says which.
void traceScreenOpened(const fb::Component& component, const char* screen);
/// `deviceScreenFinished`: its bar is done and it shows `result`.
void traceScreenFinished(const fb::Component& component, const char* screen, const char* result);

}  // namespace game
