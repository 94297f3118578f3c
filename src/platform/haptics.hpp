#pragma once
// The device's haptic engine.
#include <string_view>

namespace fb {

enum class HapticKind { LightImpact, MediumImpact, HeavyImpact, SoftImpact, RigidImpact, Success, Failure };

std::string_view hapticName(HapticKind kind);

class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  /// One haptic of the kind: no fallback to plain vibration, no controller rumble.
  virtual void play(HapticKind kind) = 0;
};

}  // namespace fb
