/*
 * Turns the latest haptic into a coloured border that fades out over a quarter of a second. play()
 * logs the kind and marks it pending; the next appendOverlay() stamps the start from its own
 * clock, and each call adds four quads until the pulse runs out. A newer haptic replaces the
 * current one.
 */
#include "platform/desktop/desktop_haptics.hpp"

#include <algorithm>

namespace fb {

namespace {
constexpr double kPulseSeconds = 0.25;

struct Pulse {
  float alpha;  // at the start of the pulse
  float width;  // fraction of the shorter screen side
  Color color;
};

Pulse pulseOf(HapticKind kind) {
  switch (kind) {
    case HapticKind::HeavyImpact:
    case HapticKind::RigidImpact: return {0.55f, 0.05f, {1, 0.85f, 0.4f, 1}};
    case HapticKind::Failure: return {0.6f, 0.06f, {1, 0.3f, 0.25f, 1}};
    case HapticKind::Success: return {0.45f, 0.04f, {0.4f, 1, 0.5f, 1}};
    case HapticKind::MediumImpact: return {0.3f, 0.025f, {1, 1, 1, 1}};
    case HapticKind::LightImpact:
    case HapticKind::SoftImpact: return {0.18f, 0.015f, {1, 1, 1, 1}};
  }
  return {0.2f, 0.02f, {1, 1, 1, 1}};
}
}  // namespace

void DesktopHaptics::play(HapticKind kind, const HapticOptions&) {
  log_("HAPTIC: " + std::string(hapticName(kind)));
  kind_ = kind;
  pending_ = true;
}

void DesktopHaptics::appendOverlay(RenderFrame& frame, Vec2 screen, double realtime) {
  if (pending_) {
    startedAt_ = realtime;
    pending_ = false;
  }
  // Negative until the first haptic has been stamped.
  if (startedAt_ < 0) return;
  double age = realtime - startedAt_;
  if (age > kPulseSeconds) return;
  Pulse pulse = pulseOf(kind_);
  float fade = static_cast<float>(1.0 - age / kPulseSeconds);
  // On a 1280 by 720 screen, a heavy impact's 0.05 gives strips 36 pixels wide.
  float w = pulse.width * std::min(screen.x, screen.y);
  Color c = pulse.color;
  c.a = pulse.alpha * fade;
  // The side strips stop short of the top and bottom ones, so no corner is covered twice.
  const ScreenRect edges[] = {{{0, 0}, {screen.x, w}},
                              {{0, screen.y - w}, {screen.x, screen.y}},
                              {{0, w}, {w, screen.y - w}},
                              {{screen.x - w, w}, {screen.x, screen.y - w}}};
  for (const ScreenRect& r : edges) {
    UiDraw d;
    d.rect = r;
    d.color = c;
    frame.ui.push_back(d);
  }
}

}  // namespace fb
