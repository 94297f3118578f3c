/*
 * Opens the rating popup and passes it the app's identifier, from one component that outlives
 * scene loads. The popup belongs to the current scene, so it is found through the screen manager
 * on each request.
 */
#include "menus/qz_rate_manager.hpp"

#include "platform/singleton.hpp"
#include "platform/engine.hpp"
#include "platform/world.hpp"
#include "ui_framework/gui_manager.hpp"
#include "menus/screen_rating_popup.hpp"

namespace game {

fb::Ref<QZRateManager> QZRateManager::Instance;

void QZRateManager::describe(fb::TypeBuilder<QZRateManager>& t) { t.FB_OP(RateGame); }

FB_REGISTER_COMPONENT(QZRateManager)

void QZRateManager::onCreate() {
  // A duplicate leaves here, before it could be marked to survive the next load.
  if (!fb::claimSingleton(Instance, *this)) return;
  engine().world().keepAcrossLoads(&gameObject());
}

void QZRateManager::RateGame() {
  GUIManager* gui = GUIManager::Instance.get();
  if (!gui) {
    engine().log("QZRateManager: no screen manager in this scene; the rating popup is not shown");
    return;
  }
  gui->OpenScreenExplicitly(QZScreenName::RatingPopUp);
  // Read only after the open request: if no popup opened, the top panel is another screen or none,
  // and the lookup gives null.
  fb::GameObject* top = gui->CURRENTPANEL();
  Screen_RatingPopUp* popup = top ? top->getComponent<Screen_RatingPopUp>() : nullptr;
  if (!popup) {
    engine().log("QZRateManager: the screen on top after opening RatingPopUp has no Screen_RatingPopUp");
    return;
  }
  popup->Show(engine().app().appIdentifier());
}

}  // namespace game
