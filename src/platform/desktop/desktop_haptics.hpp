#pragma once
// Haptics on a desktop: logged, and shown as a brief glow at the screen's edges, stronger for
// the heavy kinds. The glow stands in for the haptic engine, so it shows whatever the options
// say; nothing vibrates and no game controller is rumbled.
#include <functional>
#include <string>

#include "platform/haptics.hpp"
#include "platform/render_frame.hpp"

namespace fb {

class DesktopHaptics final : public HapticsDevice {
 public:
  explicit DesktopHaptics(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  void play(HapticKind kind, const HapticOptions& options) override;
  /// Adds the edge glow of the last haptic while it lasts. `realtime` is the window's clock.
  void appendOverlay(RenderFrame& frame, Vec2 screen, double realtime);

 private:
  std::function<void(const std::string&)> log_;
  bool pending_ = false;  // started at the next overlay, whose clock we know
  HapticKind kind_ = HapticKind::LightImpact;
  double startedAt_ = -1;
};

}  // namespace fb
