#pragma once
// The bar above the screens: title, back button, settings button.
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// The first live top bar of a scene is `Instance`; a later one destroys its own object.
/// Screens write their title into `text_Title` when they become active. Callers test `Instance`
/// before use: screens call ShowButtonBack from their deactivation hooks, which also run while a
/// scene is torn down and the bar may already be gone.
class TopBar : public fb::Component {
  FB_COMPONENT(TopBar)
 public:
  static fb::Ref<TopBar> Instance;

  fb::Ref<fb::Text> text_Title;
  fb::Ref<fb::GameObject> buttonBack;

  static void describe(fb::TypeBuilder<TopBar>& t);

  void onCreate() override;

  void Show();  // activates the bar's object
  void Hide();  // deactivates the bar's object
  /// Deactivates the back button, then a medium haptic.
  void HideButtonBack();
  /// When the bar and its button still exist: activates the back button, then a medium haptic.
  void ShowButtonBack();
  void Button_BackClicked();      // GUIManager Back, button sound, medium haptic
  void Button_SettingsClicked();  // opens Settings, button sound, medium haptic
};

}  // namespace game
