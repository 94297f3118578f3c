/*
 * Holds the label, bar arithmetic and trace records that several timed screens share. A caller
 * fills its bar once a frame, and the bar object keeps a finer sum beside the image's own value
 * and reports changes.
 */
#include "interactions/device_screen.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "level_play/level_advance.hpp"
#include "platform/engine.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

namespace game {

// For example, 0.125 becomes 12.5, which rounds to 13 and reads "13 %".
std::string percentageLabel(float fill) { return fmt::format("{:02} %", std::lround(fill * 100.0f)); }

float FillingBar::fill(fb::Image& bar, double secondsToFull) {
  const double amount = static_cast<double>(bar.engine().time().deltaTime()) / secondsToFull;
  // Compared as float because that is what the bar holds. Comparing the double itself would find a
  // difference on most frames and throw away the extra precision.
  if (static_cast<float>(sum_) != bar.fillAmount()) sum_ = bar.fillAmount();
  sum_ = std::clamp(sum_ + amount, 0.0, 1.0);
  // Within the clock's tolerance of full is full, as a wait of the same length would have ended.
  if (sum_ >= 1 - fb::kClockTolerance / secondsToFull) sum_ = 1;
  bar.setFillAmount(static_cast<float>(sum_));
  report(bar);
  return bar.fillAmount();
}

void FillingBar::set(fb::Image& bar, float fill) {
  bar.setFillAmount(fill);
  // Read back from the bar so that the next fill() finds both values equal.
  sum_ = bar.fillAmount();
  report(bar);
}

void FillingBar::report(const fb::Image& bar) {
  fb::Engine& engine = bar.engine();
  const std::int64_t frame = engine.time().frameCount();
  // A second change in one frame leaves reported_ as it was, so a later call still sees the
  // difference and records it.
  if (bar.fillAmount() == reported_ || frame == reportedFrame_) return;
  reported_ = bar.fillAmount();
  reportedFrame_ = frame;
  if (fb::Trace* t = engine.trace())
    t->record("progress", {{"object", bar.gameObject().path()}, {"value", double{reported_}}});
}

void traceScreenOpened(const fb::Component& component, const char* screen) {
  if (fb::Trace* t = component.engine().trace())
    t->record("deviceScreenOpened", {{"object", component.gameObject().path()}, {"screen", std::string(screen)}});
}

void traceScreenFinished(const fb::Component& component, const char* screen, const char* result) {
  if (fb::Trace* t = component.engine().trace())
    t->record("deviceScreenFinished", {{"object", component.gameObject().path()},
                                       {"screen", std::string(screen)},
                                       {"result", std::string(result)}});
}

}  // namespace game
