/*
 * Appends to both lists before the callback runs, so equal indexes describe one haptic.
 */
#include "platform/headless/recording_haptics.hpp"

#include "platform/ads_sdk.hpp"

namespace fb {

void RecordingHaptics::play(HapticKind kind, const HapticOptions& options) {
  played_.push_back(kind);
  options_.push_back(options);
  if (onPlay_) onPlay_(kind);
}

}  // namespace fb
