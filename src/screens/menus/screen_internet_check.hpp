#pragma once
// The connectivity popup.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// The connectivity popup (screen name InternetCheck). While it is shown over a level the
/// countdown stands still; closing it gives the countdown back the pause state it had before,
/// so a level paused by the pause screen stays paused.
class Screen_InternetCheck : public fb::Component {
  FB_COMPONENT(Screen_InternetCheck)
 public:
  static void describe(fb::TypeBuilder<Screen_InternetCheck>& t);

  void onEnable() override;
  void onDisable() override;
  /// Online again: closes the popup. Still offline: logs "Error. Check internet connection!" and
  /// keeps it. Then button sound and medium haptic.
  void Button_RetryClicked();

 private:
  bool heldPause_ = false;  // this popup set the controller's isPaused
  bool pausedBefore_ = false;
};

}  // namespace game
