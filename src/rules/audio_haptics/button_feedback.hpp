#pragma once
// The feedback of a button press, shared by every screen and bar.

namespace game {

/// The button sound (`QZSoundManager::Instance->Play(1)`) and a medium haptic
/// (`QZVibrationsManager::Instance->MediumImpact()`), each skipped when its manager is absent.
void buttonFeedback();

}  // namespace game
