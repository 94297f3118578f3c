#pragma once
// The page's haptics and links.
#include <functional>
#include <string>

#include "platform/app.hpp"
#include "platform/haptics.hpp"

namespace fb {

/// Haptics as short vibrations (navigator.vibrate), longer for the heavy kinds; logged, and
/// nothing more where the browser cannot vibrate (most desktop browsers, iOS Safari).
class WebHaptics final : public HapticsDevice {
 public:
  explicit WebHaptics(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  void play(HapticKind kind, const HapticOptions& options) override;

 private:
  std::function<void(const std::string&)> log_;
};

/// Links the game may open (AppServices::isAllowedLink) open in a new tab; others are refused.
class WebLinkOpener final : public LinkOpener {
 public:
  explicit WebLinkOpener(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  void open(const std::string& url) override;

 private:
  std::function<void(const std::string&)> log_;
};

}  // namespace fb
