#include "menus/privacy_first_start.hpp"

#include "level_play/app_data_manager.hpp"
#include "platform/engine.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_screen.hpp"

namespace game {

FB_REGISTER_COMPONENT(PrivacyPolicyFirstStart)

// On the first frame, not on creation: the screen manager's start-up must have pushed the screen
// this popup opens over, or the request by name is ignored.
void PrivacyPolicyFirstStart::onStart() {
  AppDataManager* appData = AppDataManager::Instance.get();
  GUIManager* gui = GUIManager::Instance.get();
  if (!appData || !gui) {
    engine().log("PrivacyPolicyFirstStart: no AppDataManager or GUIManager; the privacy popup is not offered");
    return;
  }
  if (appData->PRIVACY_POLICY_ID() == 0) gui->OpenScreenExplicitly(QZScreenName::PrivacyPolicy);
}

}  // namespace game
