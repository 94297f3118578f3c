#pragma once
// A haptics device that only remembers what it was asked to play, for the headless runner and tests.
#include <functional>
#include <vector>

#include "platform/haptics.hpp"

namespace fb {

class RecordingHaptics final : public HapticsDevice {
 public:
  /// `onPlay`, when given, is called with each kind as it is played.
  explicit RecordingHaptics(std::function<void(HapticKind)> onPlay = {}) : onPlay_(std::move(onPlay)) {}

  void play(HapticKind kind, const HapticOptions& options) override;
  /// Every kind played, oldest first.
  const std::vector<HapticKind>& played() const { return played_; }
  /// The options of each haptic in played().
  const std::vector<HapticOptions>& options() const { return options_; }

 private:
  std::function<void(HapticKind)> onPlay_;
  std::vector<HapticKind> played_;
  std::vector<HapticOptions> options_;
};

}  // namespace fb
