#pragma once
// The settings screen: continuous volumes, the vibration switch and the menu links.
#include <memory>
#include <string>

#include "platform/assets.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// The settings screen (screen name Settings), on the screen's root object. It keeps no state:
/// every value it shows is read back from the sound, music and vibrations managers, and every
/// change goes through them (the volume setters clamp to 0..1, so the plus and minus buttons
/// stop at the ends). Each showing requests an interstitial.
class Screen_Settings : public fb::Component {
  FB_COMPONENT(Screen_Settings)
 public:
  std::string titleName;  // written into the top bar when shown
  fb::Ref<fb::Slider> soundSlider;  // range 0..1, like the volumes
  fb::Ref<fb::Slider> musicSlider;
  fb::Ref<fb::Image> imageSoundProgress;  // fill mirrors the sound slider
  fb::Ref<fb::Image> imageMusicProgress;  // fill mirrors the music slider
  fb::Ref<fb::Image> button_sound;        // its own sprite shows whether sound is on
  std::shared_ptr<const fb::Sprite> sprite_soundOn;
  std::shared_ptr<const fb::Sprite> sprite_soundOff;
  fb::Ref<fb::Image> image_vibrationOn;   // exactly one of the two is active
  fb::Ref<fb::Image> image_vibrationOff;

  static void describe(fb::TypeBuilder<Screen_Settings>& t);

  /// Refresh, title, then an interstitial request without the game loader or a continuation.
  void onEnable() override;

  void SetValueOfSound();          // stores the sound slider's value and refreshes
  void SetValueOfMusic();          // stores the music slider's value and refreshes
  void Slider_SoundValueChanged(); // stores the sound slider's value, no refresh
  // Steps bound in scene data; each refreshes and gives the button feedback.
  void Button_SoundClicked_Plus(float volume);
  void Button_SoundClicked_Negtive(float volume);
  void Button_MusicClicked_Plus(float volume);
  void Button_MusicClicked_Negtive(float volume);
  void Button_VibrationOnClicked();   // switches on; its haptic confirms it
  void Button_VibrationOffClicked();  // switches off; its own haptic is then suppressed
  /// Arms the privacy popup's close button (isPrivacyAccept false) and opens the privacy page.
  void Button_PrivacyClicked();
  void Button_CloseClicked();     // back to the previous screen
  void Button_MoreGameClicked();  // the publisher's page in the store
  /// This app's store page by the identifier the build was made with (the settings).
  void Button_RateUsClicked();
  /// This app's store page by the running app identifier; no feedback.
  void RateGame();

  /// Sound indicator, sliders, progress fills and vibration images from the stored values.
  /// The sliders are set without notifying: mirroring a stored value is not a change by the
  /// player and must not be written back.
  void UpdateUI();

 private:
  void changeSoundVolume(float delta);
  void changeMusicVolume(float delta);
};

}  // namespace game
