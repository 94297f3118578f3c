/*
 * Handles the home screen's buttons and keeps its three toggles in line with the sound, music and
 * vibrations managers. A toggle press flips the switch in its manager, UpdateUI reads it back to
 * choose the icon, and the feedback comes last. Other buttons open screens by name, lead to
 * external pages or ask the app to quit. Showing the screen also clears what a level may have left
 * behind, a changed time scale or paused audio.
 */
#include "menus/screen_main_menu.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "audio_haptics/button_feedback.hpp"
#include "audio_haptics/qz_music_manager.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "audio_haptics/qz_vibrations_manager.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "ui_framework/external_links.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

namespace {
constexpr int kDummyCoins = 100000;

/// The icon of a toggle: the Image on the first child of the button's object.
fb::Image* toggleIcon(const fb::Ref<fb::Image>& button) {
  // A button object without children has no icon; the test also keeps child(0) in range.
  if (!button || button->gameObject().childCount() == 0) return nullptr;
  return button->gameObject().child(0)->getComponent<fb::Image>();
}

// Without a screen manager the request is dropped, while the button handlers still give their
// feedback.
void openScreen(QZScreenName name) {
  if (GUIManager::Instance) GUIManager::Instance->OpenScreenExplicitly(name);
}
}  // namespace

void Screen_Main::describe(fb::TypeBuilder<Screen_Main>& t) {
  t.FB_FIELD(titleName)
      .FB_FIELD(button_sound)
      .FB_FIELD(button_Music)
      .FB_FIELD(button_vibration)
      .FB_FIELD(sprite_soundOn)
      .FB_FIELD(sprite_soundOff)
      .FB_FIELD(sprite_MusicOn)
      .FB_FIELD(sprite_MusicOff)
      .FB_FIELD(sprite_vibrationOn)
      .FB_FIELD(sprite_vibrationOff);
  t.FB_OP(Button_PlayClicked)
      .FB_OP(Button_SettingClicked)
      .FB_OP(Button_GarageClicked)
      .FB_OP(Button_SoundOnClicked)
      .FB_OP(Button_MusicOnClicked)
      .FB_OP(Button_VibrationOnClicked)
      .FB_OP(Button_PrivacyPolicyClicked)
      .FB_OP(Button_MoreGameClicked)
      .FB_OP(Button_CrossPromoClicked)
      .FB_OP(RateGame)
      .FB_OP(ExitButtonClick)
      .FB_OP(Button_DummyAddCoins)
      .FB_OP(UpdateUI);
}

FB_REGISTER_COMPONENT(Screen_Main)

void Screen_Main::onEnable() {
  setTimeScale(engine().time(), TimeScale::Normal);
  engine().audio().setPaused(false);
  if (AppDataManager* appData = AppDataManager::Instance.get(); appData && appData->PRIVACY_POLICY_ID() == 0)
    appData->isPrivacyAccept = true;
  UpdateUI();
  if (TopBar::Instance) {
    TopBar::Instance->HideButtonBack();
    if (TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
  }
}

void Screen_Main::onDisable() {
  if (TopBar::Instance) TopBar::Instance->ShowButtonBack();
}

void Screen_Main::Button_PlayClicked() {
  openScreen(QZScreenName::ModeSelect);
  buttonFeedback();
}

void Screen_Main::Button_SettingClicked() {
  openScreen(QZScreenName::Settings);
  buttonFeedback();
}

void Screen_Main::Button_GarageClicked() {
  openScreen(QZScreenName::Garage);
  buttonFeedback();
}

void Screen_Main::Button_SoundOnClicked() {
  // The new value is the opposite of the manager's own switch, so a change made elsewhere is
  // respected. Without a manager nothing flips.
  if (QZSoundManager* sound = QZSoundManager::Instance.get()) sound->SetSound(!sound->IsSoundEnabled());
  UpdateUI();
  buttonFeedback();
}

void Screen_Main::Button_MusicOnClicked() {
  if (QZMusicManager* music = QZMusicManager::Instance.get()) music->SetMusic(!music->IsMusicEnabled());
  UpdateUI();
  buttonFeedback();
}

void Screen_Main::Button_VibrationOnClicked() {
  if (QZVibrationsManager* vibrations = QZVibrationsManager::Instance.get())
    vibrations->SetVibration(!vibrations->IsVibrationEnabled());
  UpdateUI();
  buttonFeedback();
}

void Screen_Main::Button_PrivacyPolicyClicked() {
  if (AppDataManager::Instance) AppDataManager::Instance->isPrivacyAccept = false;
  openPrivacyPolicy(*this);
  buttonFeedback();
}

void Screen_Main::Button_MoreGameClicked() {
  buttonFeedback();
  openPublisherPage(*this);
}

void Screen_Main::Button_CrossPromoClicked() { openStorePage(*this, engine().app().settings().crossPromotedAppId); }

void Screen_Main::RateGame() { openStorePage(*this, engine().app().appIdentifier()); }

void Screen_Main::ExitButtonClick() { engine().app().quit(); }

void Screen_Main::Button_DummyAddCoins() {
  AppDataManager* appData = AppDataManager::Instance.get();
  if (!appData) return;
  // Added in 64 bits because the sum can pass the int range: with a 32-bit int, 2147483600 +
  // 100000 gives 2147583600, which min lowers to 2147483647 before the cast.
  const std::int64_t coins = std::int64_t{appData->COINS()} + kDummyCoins;
  appData->SetCOINS(static_cast<int>(std::min<std::int64_t>(coins, std::numeric_limits<int>::max())));
}

// Writes to the managers as well as to the icons: with sound on, a stored volume of 0.4 becomes 1.
// Sound and music are each handled only when both manager and button exist, so one missing part
// leaves the other toggles working.
void Screen_Main::UpdateUI() {
  if (QZSoundManager* sound = QZSoundManager::Instance.get(); sound && button_sound) {
    const bool on = sound->IsSoundEnabled();
    sound->setSOUND_VOLUME(on ? 1.0f : 0.0f);
    refreshVolumeToggle(button_sound, on, sprite_soundOn, sprite_soundOff);
  }
  if (QZMusicManager* music = QZMusicManager::Instance.get(); music && button_Music) {
    const bool on = music->IsMusicEnabled();
    music->setMUSIC_VOLUME(on ? 1.0f : 0.0f);
    refreshVolumeToggle(button_Music, on, sprite_MusicOn, sprite_MusicOff);
  }
  // Vibration has no volume to store, so only its sprite changes, and the icon keeps its size.
  fb::Image* icon = toggleIcon(button_vibration);
  if (QZVibrationsManager* vibrations = QZVibrationsManager::Instance.get(); vibrations && icon)
    icon->sprite = vibrations->IsVibrationEnabled() ? sprite_vibrationOn : sprite_vibrationOff;
}

void Screen_Main::refreshVolumeToggle(const fb::Ref<fb::Image>& button, bool enabled,
                                      const std::shared_ptr<const fb::Sprite>& on,
                                      const std::shared_ptr<const fb::Sprite>& off) {
  fb::Image* icon = toggleIcon(button);
  if (!icon) return;
  icon->sprite = enabled ? on : off;
  // Must follow the sprite change, since the native size is that of the sprite now set.
  icon->setNativeSize();
}

}  // namespace game
