/*
 * Holds the continuation that the popup's button runs. Enabling the popup clears it, so Show must
 * come after opening; a continuation stored earlier would be wiped. Without one, the button plays
 * its sound and goes back.
 */
#include "menus/screen_game_loader.hpp"

#include <utility>

#include "audio_haptics/qz_sound_manager.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

void Screen_GameLoader::describe(fb::TypeBuilder<Screen_GameLoader>& t) {
  t.FB_FIELD(titleName);
  t.FB_OP(LaterBtnClicked);
}

FB_REGISTER_COMPONENT(Screen_GameLoader)

void Screen_GameLoader::onEnable() {
  // Otherwise a continuation left from an earlier showing would run on this one.
  continueAction = nullptr;
  if (TopBar::Instance && TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
}

void Screen_GameLoader::Show(TapToContinueAction action) { continueAction = std::move(action); }

void Screen_GameLoader::LaterBtnClicked() {
  if (continueAction) {
    // A copy runs: the continuation may reopen this popup, which clears the stored one.
    TapToContinueAction action = continueAction;
    action();
    return;
  }
  if (QZSoundManager::Instance) QZSoundManager::Instance->Play(SoundType::BUTTON);
  if (GUIManager::Instance) GUIManager::Instance->Back();
}

}  // namespace game
