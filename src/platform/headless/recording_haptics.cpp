#include "platform/headless/recording_haptics.hpp"

#include "platform/ads_sdk.hpp"

namespace fb {

void RecordingHaptics::play(HapticKind kind) {
  played_.push_back(kind);
  if (onPlay_) onPlay_(kind);
}

}  // namespace fb
