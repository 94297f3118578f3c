#pragma once
// The device's haptic engine.
#include <string_view>

namespace fb {

class GameObject;

enum class HapticKind { LightImpact, MediumImpact, HeavyImpact, SoftImpact, RigidImpact, Success, Failure };

std::string_view hapticName(HapticKind kind);

/// How one haptic is played beyond its kind.
struct HapticOptions {
  bool fallbackToVibration = false;  // a plain vibration on devices without a haptic engine
  bool vibrateGamepads = false;      // also rumble connected game controllers
  const GameObject* supportObject = nullptr;  // a scene object the haptic is tied to
  int controllerId = -1;                      // -1: the default controller
};

class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  /// One haptic of the kind, played as the options say.
  virtual void play(HapticKind kind, const HapticOptions& options) = 0;
};

}  // namespace fb
