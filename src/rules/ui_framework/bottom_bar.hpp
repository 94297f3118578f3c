#pragma once
// The bar below the screens: settings and the publisher's other games.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// The first live bottom bar of a scene is `Instance`; a later one destroys its own object.
/// Its operations are wired to controls in scene data.
class BottomBar : public fb::Component {
  FB_COMPONENT(BottomBar)
 public:
  static fb::Ref<BottomBar> Instance;

  static void describe(fb::TypeBuilder<BottomBar>& t);

  void onCreate() override;

  void Button_SettingsClicked();  // opens Settings, button sound, medium haptic
  /// Button sound, medium haptic, then the store's search for the publisher's games:
  /// "market://search?q=pub:" + the URL-encoded publisher name from the game's settings (none
  /// set: nothing opens, logged).
  void Button_MoreGameClicked();
  void Show();
  void Hide();
};

}  // namespace game
