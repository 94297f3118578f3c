/*
 * Passes haptic requests to the engine's haptics when the stored switch allows it. The named
 * operations differ only in the kind they hand to play, which is the one place that tests the
 * switch and adds the shared options. A new kind should go through it too, or it would ignore the
 * player's choice.
 */
#include "audio_haptics/qz_vibrations_manager.hpp"

#include "platform/engine.hpp"
#include "platform/singleton.hpp"

namespace game {

namespace {
constexpr const char* kVibrationKey = "IsVibrationEnabled";
// Only the haptic engine itself: no plain vibration where it is missing, no game controllers.
constexpr fb::HapticOptions kHapticOptions{
    .fallbackToVibration = false, .vibrateGamepads = false, .supportObject = nullptr, .controllerId = -1};
}  // namespace

fb::Ref<QZVibrationsManager> QZVibrationsManager::Instance;

void QZVibrationsManager::describe(fb::TypeBuilder<QZVibrationsManager>& t) {
  t.FB_OP(SetVibration)
      .FB_OP(LightImpact)
      .FB_OP(MediumImpact)
      .FB_OP(HeavyImpact)
      .FB_OP(SoftImpact)
      .FB_OP(RigidImpact)
      .FB_OP(Success)
      .FB_OP(Failure);
}

FB_REGISTER_COMPONENT(QZVibrationsManager)

void QZVibrationsManager::onCreate() {
  // The result can be ignored because no set-up follows that a duplicate would have to skip.
  fb::claimSingleton(Instance, *this);
}

bool QZVibrationsManager::IsVibrationEnabled() const { return engine().store().getInt(kVibrationKey, 1) == 1; }

void QZVibrationsManager::SetVibration(bool enabled) { engine().store().setInt(kVibrationKey, enabled ? 1 : 0); }

void QZVibrationsManager::LightImpact() { play(fb::HapticKind::LightImpact); }
void QZVibrationsManager::MediumImpact() { play(fb::HapticKind::MediumImpact); }
void QZVibrationsManager::HeavyImpact() { play(fb::HapticKind::HeavyImpact); }
void QZVibrationsManager::SoftImpact() { play(fb::HapticKind::SoftImpact); }
void QZVibrationsManager::RigidImpact() { play(fb::HapticKind::RigidImpact); }
void QZVibrationsManager::Success() { play(fb::HapticKind::Success); }
void QZVibrationsManager::Failure() { play(fb::HapticKind::Failure); }

void QZVibrationsManager::play(fb::HapticKind kind) {
  // The switch is read from the store on each request, so SetVibration takes effect from the next
  // haptic on.
  if (IsVibrationEnabled()) engine().haptics().play(kind, kHapticOptions);
}

}  // namespace game
