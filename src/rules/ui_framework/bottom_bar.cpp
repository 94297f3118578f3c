/*
 * Connects the bar's two buttons to the screen stack and the publisher link, and shows or hides
 * the bar by switching its whole object on or off.
 */
#include "ui_framework/bottom_bar.hpp"

#include "audio_haptics/button_feedback.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "ui_framework/external_links.hpp"
#include "ui_framework/gui_manager.hpp"

namespace game {

fb::Ref<BottomBar> BottomBar::Instance;

void BottomBar::describe(fb::TypeBuilder<BottomBar>& t) {
  t.FB_OP(Button_SettingsClicked)
      .FB_OP(Button_MoreGameClicked)
      .FB_OP(Show)
      .FB_OP(Hide);
}

FB_REGISTER_COMPONENT(BottomBar)

void BottomBar::onCreate() {
  fb::claimSingleton(Instance, *this);
}

void BottomBar::Button_SettingsClicked() {
  // Does nothing when Settings is already on top or no screen is open; the button feedback follows
  // either way.
  if (GUIManager::Instance) GUIManager::Instance->OpenScreenExplicitly(QZScreenName::Settings);
  buttonFeedback();
}

void BottomBar::Button_MoreGameClicked() {
  buttonFeedback();
  openPublisherPage(*this);
}

void BottomBar::Show() { gameObject().setActive(true); }

void BottomBar::Hide() { gameObject().setActive(false); }

}  // namespace game
