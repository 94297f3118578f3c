#pragma once
// The screen that stands a level's countdown still.
#include <string>

#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// The pause screen (screen name Pause, gameplay scene), on the screen's root object. The HUD's
/// pause button marks the game paused before opening it; the time scale is left alone, so the
/// scene keeps running and only the countdown stands still. While the screen is shown the
/// on-screen touch controls are off. Offers resume, restart and the way home.
class Screen_Pause : public fb::Component {
  FB_COMPONENT(Screen_Pause)
 public:
  std::string titleName;                // written into the top bar when shown
  fb::Ref<fb::TouchControlRig> inputRig;  // disabled while the screen is shown

  static void describe(fb::TypeBuilder<Screen_Pause>& t);

  /// Requests an interstitial, writes the title, hides the top bar's back button, disables
  /// the rig.
  void onEnable() override;
  /// Shows the top bar's back button and enables the rig again.
  void onDisable() override;

  /// Closes the screen, lets the countdown run again, time scale 1, audio unpaused.
  void Button_ResumeClicked();
  void Button_RestartClicked();  // the same level again, through the scene loader
  void Button_HomeClicked();     // an interstitial request, then the menu scene
};

}  // namespace game
