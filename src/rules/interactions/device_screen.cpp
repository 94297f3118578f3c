#include "interactions/device_screen.hpp"

#include <fmt/format.h>

#include <cmath>

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

std::string percentageLabel(float fill) { return fmt::format("{:02} %", std::lround(fill * 100.0f)); }

void ProgressTrace::report(const fb::Image& bar) {
  fb::Engine& engine = bar.engine();
  const std::int64_t frame = engine.time().frameCount();
  if (bar.fillAmount() == last_ || frame == frame_) return;
  last_ = bar.fillAmount();
  frame_ = frame;
  if (fb::Trace* t = engine.trace())
    t->record("progress", {{"object", bar.gameObject().path()}, {"value", double{last_}}});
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

void logMissingPart(const fb::Component& component, const char* className, const char* what) {
  component.engine().log(fmt::format("{} '{}': {}", className, component.gameObject().path(), what));
}

}  // namespace game
