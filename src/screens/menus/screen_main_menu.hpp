#pragma once
// The menu scene's home screen, and the store and privacy links the menu screens share.
#include <memory>
#include <string>

#include "platform/assets.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// The home screen (screen name Main), on the screen's root object: play, garage, settings, on/off
/// toggles for sound, music and vibration, the privacy page and store links.
///
/// The toggles keep no state: each refresh reads the switches from the sound, music and
/// vibrations managers. A toggle's icon is the Image on the first child of its button's object.
/// A refresh while sound (or music) is on stores full volume, so a partial volume chosen on the
/// settings screen becomes 1 whenever this screen is shown.
class Screen_Main : public fb::Component {
  FB_COMPONENT(Screen_Main)
 public:
  std::string titleName;  // written into the top bar when shown
  fb::Ref<fb::Image> button_sound;
  fb::Ref<fb::Image> button_Music;
  fb::Ref<fb::Image> button_vibration;
  std::shared_ptr<const fb::Sprite> sprite_soundOn;
  std::shared_ptr<const fb::Sprite> sprite_soundOff;
  std::shared_ptr<const fb::Sprite> sprite_MusicOn;
  std::shared_ptr<const fb::Sprite> sprite_MusicOff;
  std::shared_ptr<const fb::Sprite> sprite_vibrationOn;
  std::shared_ptr<const fb::Sprite> sprite_vibrationOff;

  static void describe(fb::TypeBuilder<Screen_Main>& t);

  /// Time scale 1, the audio pause cleared, the privacy popup's accept button armed while the
  /// popup was never shown, the toggles refreshed, the back button hidden and the title written.
  void onEnable() override;
  void onDisable() override;  // shows the top bar's back button again

  void Button_PlayClicked();     // opens ModeSelect
  void Button_SettingClicked();  // opens Settings
  void Button_GarageClicked();   // opens Garage
  // The toggles switch first and give the button feedback after, so switching sound off clicks
  // silently and switching vibration on is felt at once.
  void Button_SoundOnClicked();
  void Button_MusicOnClicked();
  void Button_VibrationOnClicked();
  /// Arms the privacy popup's close button (isPrivacyAccept false) and opens the privacy page.
  void Button_PrivacyPolicyClicked();
  void Button_MoreGameClicked();   // the publisher's page in the store
  void Button_CrossPromoClicked(); // the cross-promoted app's store page; no feedback
  void RateGame();                 // this app's store page; no feedback
  void ExitButtonClick();          // asks the app to quit
  /// Testing control: 100000 more coins, saturating at the largest storable count.
  void Button_DummyAddCoins();

  /// Shows each toggle's icon for its current switch and stores full or zero volume to match.
  void UpdateUI();

 private:
  void refreshVolumeToggle(const fb::Ref<fb::Image>& button, bool enabled, const std::shared_ptr<const fb::Sprite>& on,
                           const std::shared_ptr<const fb::Sprite>& off);
};

}  // namespace game
