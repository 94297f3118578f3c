#pragma once
// The game's one gate to the device's haptics.
#include "platform/haptics.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// One per scene (not kept across loads: all its state is in the store); the first live one is
/// `Instance`, a later one destroys its object. The switch is the stored "IsVibrationEnabled"
/// (integer, default 1): on exactly when it is 1. Each haptic operation plays its kind only while
/// the switch is on, and reports nothing. Every haptic asks for the haptic engine alone: no
/// fallback vibration, no game controllers, no scene object, the default controller (-1).
class QZVibrationsManager : public fb::Component {
  FB_COMPONENT(QZVibrationsManager)
 public:
  static fb::Ref<QZVibrationsManager> Instance;

  static void describe(fb::TypeBuilder<QZVibrationsManager>& t);

  void onCreate() override;

  bool IsVibrationEnabled() const;
  void SetVibration(bool enabled);  // stores 1 or 0

  void LightImpact();
  void MediumImpact();
  void HeavyImpact();
  void SoftImpact();
  void RigidImpact();
  void Success();
  void Failure();

 private:
  void play(fb::HapticKind kind);
};

}  // namespace game
