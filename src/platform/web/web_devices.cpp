#include "platform/web/web_devices.hpp"

#include <emscripten/emscripten.h>

EM_JS(int, fb_vibrate, (int firstMs, int pauseMs, int secondMs), {
  if (!navigator.vibrate) return 0;
  return navigator.vibrate(pauseMs > 0 ? [firstMs, pauseMs, secondMs] : firstMs) ? 1 : 0;
});

// noopener: the opened page gets no handle back to the game's.
EM_JS(int, fb_open_link, (const char* url), {
  return window.open(UTF8ToString(url), "_blank", "noopener") ? 1 : 0;
});

namespace fb {

namespace {
struct Vibration {
  int firstMs, pauseMs, secondMs;
};

Vibration vibrationOf(HapticKind kind) {
  switch (kind) {
    case HapticKind::LightImpact:
    case HapticKind::SoftImpact: return {10, 0, 0};
    case HapticKind::MediumImpact: return {20, 0, 0};
    case HapticKind::HeavyImpact:
    case HapticKind::RigidImpact: return {35, 0, 0};
    case HapticKind::Success: return {15, 60, 25};
    case HapticKind::Failure: return {40, 80, 40};
  }
  return {15, 0, 0};
}
}  // namespace

void WebHaptics::play(HapticKind kind, const HapticOptions&) {
  const Vibration v = vibrationOf(kind);
  fb_vibrate(v.firstMs, v.pauseMs, v.secondMs);
  log_("HAPTIC: " + std::string(hapticName(kind)));
}

void WebLinkOpener::open(const std::string& url) {
  if (!AppServices::isAllowedLink(url)) {
    log_("LINK: refused '" + url + "'");
    return;
  }
  // A browser that blocks the new tab (a pop-up blocker) says nothing more than this.
  log_(fb_open_link(url.c_str()) ? "LINK: opening " + url : "LINK: the browser blocked the tab for " + url);
}

}  // namespace fb
