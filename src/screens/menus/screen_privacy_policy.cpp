/*
 * Shows the popup with either its accept or its close button, chosen by a flag in the app data
 * manager, and leaves it through the GUI manager's back step.
 */
#include "menus/screen_privacy_policy.hpp"

#include "level_play/app_data_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "ui_framework/gui_manager.hpp"

namespace game {

void Screen_PrivacyPolicy::describe(fb::TypeBuilder<Screen_PrivacyPolicy>& t) {
  t.FB_FIELD(button_Accept).FB_FIELD(button_Close);
  t.FB_OP(Button_Back);
}

FB_REGISTER_COMPONENT(Screen_PrivacyPolicy)

void Screen_PrivacyPolicy::onEnable() {
  setTimeScale(engine().time(), TimeScale::Normal);
  AppDataManager* appData = AppDataManager::Instance.get();
  // The time scale is already back to normal here. Without the manager neither button is touched,
  // so both keep the state they had.
  if (!appData) {
    engine().log("Screen_PrivacyPolicy: no AppDataManager; the showing is not recorded");
    return;
  }
  appData->SetPRIVACY_POLICY_ID(1);
  const bool accept = appData->isPrivacyAccept;
  if (button_Accept) button_Accept->gameObject().setActive(accept);
  if (button_Close) button_Close->gameObject().setActive(!accept);
}

void Screen_PrivacyPolicy::Button_Back() {
  if (GUIManager::Instance) GUIManager::Instance->Back();
}

}  // namespace game
