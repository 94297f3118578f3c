#include "ui_framework/top_bar.hpp"

#include "audio_haptics/button_feedback.hpp"
#include "audio_haptics/qz_vibrations_manager.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "ui_framework/gui_manager.hpp"

namespace game {

fb::Ref<TopBar> TopBar::Instance;

namespace {
void mediumImpact() {
  if (QZVibrationsManager::Instance) QZVibrationsManager::Instance->MediumImpact();
}
}  // namespace

void TopBar::describe(fb::TypeBuilder<TopBar>& t) {
  t.FB_FIELD(text_Title).FB_FIELD(buttonBack);
  t.FB_OP(Show)
      .FB_OP(Hide)
      .FB_OP(HideButtonBack)
      .FB_OP(ShowButtonBack)
      .FB_OP(Button_BackClicked)
      .FB_OP(Button_SettingsClicked);
}

FB_REGISTER_COMPONENT(TopBar)

void TopBar::onCreate() {
  fb::claimSingleton(Instance, *this);
}

void TopBar::Show() { gameObject().setActive(true); }

void TopBar::Hide() { gameObject().setActive(false); }

void TopBar::HideButtonBack() {
  if (buttonBack) buttonBack->setActive(false);
  mediumImpact();
}

// Screens call this from their deactivation hooks, which also run while a scene is torn down:
// a bar on its way out leaves its button and the haptics alone.
void TopBar::ShowButtonBack() {
  if (gameObject().isDestroyQueued() || !buttonBack) return;
  buttonBack->setActive(true);
  mediumImpact();
}

void TopBar::Button_BackClicked() {
  if (GUIManager::Instance) GUIManager::Instance->Back();
  buttonFeedback();
}

void TopBar::Button_SettingsClicked() {
  if (GUIManager::Instance) GUIManager::Instance->OpenScreenExplicitly(QZScreenName::Settings);
  buttonFeedback();
}

}  // namespace game
