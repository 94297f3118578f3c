/*
 * Pauses a level while the popup is up and hands back the earlier pause state when it closes. The
 * pause follows onEnable and onDisable; the retry button only checks reachability and closes the
 * popup or requests it again.
 */
#include "menus/screen_internet_check.hpp"

#include "audio_haptics/button_feedback.hpp"
#include "level_play/game_manager.hpp"
#include "platform/engine.hpp"
#include "ui_framework/gui_manager.hpp"

namespace game {

void Screen_InternetCheck::describe(fb::TypeBuilder<Screen_InternetCheck>& t) {
  t.FB_OP(Button_RetryClicked);
}

FB_REGISTER_COMPONENT(Screen_InternetCheck)

void Screen_InternetCheck::onEnable() {
  GameManager* game = GameManager::Instance.get();
  // Without a controller nothing was saved, so onDisable must not write pausedBefore_ into one
  // that appeared meanwhile.
  heldPause_ = game != nullptr;
  if (!game) return;
  pausedBefore_ = game->isPaused;
  game->isPaused = true;
}

void Screen_InternetCheck::onDisable() {
  GameManager* game = GameManager::Instance.get();
  if (heldPause_ && game) game->isPaused = pausedBefore_;
  heldPause_ = false;
}

void Screen_InternetCheck::Button_RetryClicked() {
  GUIManager* gui = GUIManager::Instance.get();
  if (engine().app().reachability() != fb::NetworkReachability::NotReachable) {
    if (gui) gui->Back();
  } else {
    engine().log("Error. Check internet connection!");
    if (gui) gui->OpenScreenExplicitly(QZScreenName::InternetCheck);
  }
  buttonFeedback();
}

}  // namespace game
