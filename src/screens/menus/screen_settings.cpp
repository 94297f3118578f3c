/*
 * Lets the player change the sound, music and vibration settings and keeps the controls in step
 * with the managers that own them. A volume or vibration change is stored first; UpdateUI then
 * reads the managers again, so the screen shows what was really stored and not what was asked for.
 * Slider_SoundValueChanged alone stores without that refresh. Each manager is checked before use,
 * and a missing one leaves its own controls as they were. The link handlers open pages and do not
 * refresh.
 */
#include "menus/screen_settings.hpp"

#include "ads/qz_ads_manager.hpp"
#include "audio_haptics/button_feedback.hpp"
#include "audio_haptics/qz_music_manager.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "audio_haptics/qz_vibrations_manager.hpp"
#include "level_play/app_data_manager.hpp"
#include "platform/engine.hpp"
#include "ui_framework/external_links.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

namespace {
/// Puts the slider on `volume` and returns what it shows; without a slider, the volume itself.
float mirror(const fb::Ref<fb::Slider>& slider, float volume) {
  // A missing slider still yields the volume, so a progress image can be filled without one.
  if (!slider) return volume;
  slider->setValueWithoutNotify(volume);
  // Read back instead of returning `volume`, so the fill agrees with the slider even where the
  // slider limits the value to its range.
  return slider->value();
}

void setFill(const fb::Ref<fb::Image>& image, float amount) {
  if (image) image->setFillAmount(amount);
}

void setVibration(bool enabled) {
  if (QZVibrationsManager::Instance) QZVibrationsManager::Instance->SetVibration(enabled);
}
}  // namespace

void Screen_Settings::describe(fb::TypeBuilder<Screen_Settings>& t) {
  t.FB_FIELD(titleName)
      .FB_FIELD(soundSlider)
      .FB_FIELD(musicSlider)
      .FB_FIELD(imageSoundProgress)
      .FB_FIELD(imageMusicProgress)
      .FB_FIELD(button_sound)
      .FB_FIELD(sprite_soundOn)
      .FB_FIELD(sprite_soundOff)
      .FB_FIELD(image_vibrationOn)
      .FB_FIELD(image_vibrationOff);
  t.FB_OP(SetValueOfSound)
      .FB_OP(SetValueOfMusic)
      .FB_OP(Slider_SoundValueChanged)
      .FB_OP(Button_SoundClicked_Plus)
      .FB_OP(Button_SoundClicked_Negtive)
      .FB_OP(Button_MusicClicked_Plus)
      .FB_OP(Button_MusicClicked_Negtive)
      .FB_OP(Button_VibrationOnClicked)
      .FB_OP(Button_VibrationOffClicked)
      .FB_OP(Button_PrivacyClicked)
      .FB_OP(Button_CloseClicked)
      .FB_OP(Button_MoreGameClicked)
      .FB_OP(Button_RateUsClicked)
      .FB_OP(RateGame)
      .FB_OP(UpdateUI);
}

FB_REGISTER_COMPONENT(Screen_Settings)

void Screen_Settings::onEnable() {
  UpdateUI();
  // The top bar is one shared instance, so the title is written at every showing and not just
  // once.
  if (TopBar::Instance && TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
  if (QZAdsManager::Instance) QZAdsManager::Instance->ShowInterstitialAd(false, {});
}

// The refresh puts the stored volume back on the slider without notifying, so it does not lead
// back into this handler.
void Screen_Settings::SetValueOfSound() {
  Slider_SoundValueChanged();
  UpdateUI();
}

void Screen_Settings::SetValueOfMusic() {
  if (QZMusicManager::Instance && musicSlider) QZMusicManager::Instance->setMUSIC_VOLUME(musicSlider->value());
  UpdateUI();
}

// The progress fill and the sound sprite keep their old look until something calls UpdateUI;
// SetValueOfSound is this step plus that refresh.
void Screen_Settings::Slider_SoundValueChanged() {
  if (QZSoundManager::Instance && soundSlider) QZSoundManager::Instance->setSOUND_VOLUME(soundSlider->value());
}

void Screen_Settings::Button_SoundClicked_Plus(float volume) { changeSoundVolume(volume); }

// The sign is turned here, so the plus and minus buttons can both be given the same positive step.
void Screen_Settings::Button_SoundClicked_Negtive(float volume) { changeSoundVolume(-volume); }

void Screen_Settings::Button_MusicClicked_Plus(float volume) { changeMusicVolume(volume); }

void Screen_Settings::Button_MusicClicked_Negtive(float volume) { changeMusicVolume(-volume); }

// Starts from the manager's stored volume and not from the slider, so the step works without a
// slider. With the setter's clamp, 0.9 plus 0.25 is stored as 1, and 0.1 minus 0.25 as 0.
void Screen_Settings::changeSoundVolume(float delta) {
  if (QZSoundManager* sound = QZSoundManager::Instance.get()) sound->setSOUND_VOLUME(sound->SOUND_VOLUME() + delta);
  UpdateUI();
  buttonFeedback();
}

void Screen_Settings::changeMusicVolume(float delta) {
  if (QZMusicManager* music = QZMusicManager::Instance.get()) music->setMUSIC_VOLUME(music->MUSIC_VOLUME() + delta);
  UpdateUI();
  buttonFeedback();
}

// The settings offer ON beside OFF, so ON switches on and stays on; the main menu's single
// button is the one that flips the switch.
void Screen_Settings::Button_VibrationOnClicked() {
  // The switch is set before the feedback runs. In the other order the feedback would follow the
  // old setting: no haptic on ON, and one on OFF.
  setVibration(true);
  UpdateUI();
  buttonFeedback();
}

void Screen_Settings::Button_VibrationOffClicked() {
  setVibration(false);
  UpdateUI();
  buttonFeedback();
}

void Screen_Settings::Button_PrivacyClicked() {
  // Cleared before the page opens, because the privacy popup reads the flag only while it is being
  // enabled; a later change would not swap its buttons.
  if (AppDataManager::Instance) AppDataManager::Instance->isPrivacyAccept = false;
  buttonFeedback();
  openPrivacyPolicy(*this);
}

void Screen_Settings::Button_CloseClicked() {
  if (GUIManager::Instance) GUIManager::Instance->Back();
  buttonFeedback();
}

void Screen_Settings::Button_MoreGameClicked() {
  buttonFeedback();
  openPublisherPage(*this);
}

void Screen_Settings::Button_RateUsClicked() {
  buttonFeedback();
  openStorePage(*this, engine().app().settings().appIdentifier);
}

void Screen_Settings::RateGame() { openStorePage(*this, engine().app().appIdentifier()); }

void Screen_Settings::UpdateUI() {
  const QZSoundManager* sound = QZSoundManager::Instance.get();
  const QZMusicManager* music = QZMusicManager::Instance.get();
  if (sound && button_sound) {
    button_sound->sprite = sound->IsSoundEnabled() ? sprite_soundOn : sprite_soundOff;
    // The on and off sprites can differ in size; without this the new one would be drawn at the
    // size of the old.
    button_sound->setNativeSize();
  }
  // The 0 for a missing manager never reaches an image, since the fills below are skipped under
  // the same condition.
  const float soundShown = sound ? mirror(soundSlider, sound->SOUND_VOLUME()) : 0;
  const float musicShown = music ? mirror(musicSlider, music->MUSIC_VOLUME()) : 0;
  if (music) setFill(imageMusicProgress, musicShown);
  if (sound) setFill(imageSoundProgress, soundShown);
  const QZVibrationsManager* vibrations = QZVibrationsManager::Instance.get();
  // Both images are needed: with one of them missing, neither is switched, so a lone image keeps
  // its state.
  if (vibrations && image_vibrationOn && image_vibrationOff) {
    const bool on = vibrations->IsVibrationEnabled();
    image_vibrationOn->gameObject().setActive(on);
    image_vibrationOff->gameObject().setActive(!on);
  }
}

}  // namespace game
