/*
 * Plays the press sound, then the medium haptic; either still happens when the other one's manager
 * is absent.
 */
#include "audio_haptics/button_feedback.hpp"

#include "audio_haptics/qz_sound_manager.hpp"
#include "audio_haptics/qz_vibrations_manager.hpp"

namespace game {

void buttonFeedback() {
  if (QZSoundManager::Instance) QZSoundManager::Instance->Play(static_cast<int>(SoundType::BUTTON));
  if (QZVibrationsManager::Instance) QZVibrationsManager::Instance->MediumImpact();
}

}  // namespace game
