/*
 * Lets the player pick a device mode, stores the pick and opens the level list for it. The stored
 * number leads and AppDataManager::currentGameMode follows: chooseMode writes the store, reads it
 * back through restoreStoredMode, moves the highlight and only then opens the level select screen,
 * which lists the levels of the current mode. Activation restores and highlights in the same order
 * but opens nothing.
 */
#include "gameplay/screen_mode_select.hpp"

#include <string>

#include "audio_haptics/button_feedback.hpp"
#include "level_play/app_data_manager.hpp"
#include "platform/engine.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

namespace {
constexpr const char* kCurrentLevelTypeKey = "CURRENT_LEVELTYPE";
constexpr const char* kCurrentModeKey = "CurrentMode";

// The store can hold any integer, so it is checked against the known modes before it is cast; a 3,
// for instance, is turned away.
bool isMode(int value) {
  return value == static_cast<int>(LevelType::PC) || value == static_cast<int>(LevelType::MOBILE) ||
         value == static_cast<int>(LevelType::LAPTOP);
}
}  // namespace

void Screen_ModeSelect::describe(fb::TypeBuilder<Screen_ModeSelect>& t) {
  t.FB_FIELD(titleName).FB_FIELD(hoverImage);
  t.FB_OP(Button_PCModeClicked)
      .FB_OP(Button_MobileModeClicked)
      .FB_OP(Button_LaptopModeClicked)
      .FB_OP(ModeSelect);
}

FB_REGISTER_COMPONENT(Screen_ModeSelect)

int Screen_ModeSelect::CURRENT_LEVELTYPE() const {
  // The default for a store without the key: the current mode, or 0 (PC) when there is no
  // AppDataManager.
  const int current = AppDataManager::Instance ? static_cast<int>(AppDataManager::Instance->currentGameMode) : 0;
  return engine().store().getInt(kCurrentLevelTypeKey, current);
}

void Screen_ModeSelect::SetCURRENT_LEVELTYPE(int value) { engine().store().setInt(kCurrentLevelTypeKey, value); }

void Screen_ModeSelect::onEnable() {
  // Has to come before highlightCurrentMode, since it hides every highlight, including the one
  // shown there.
  HoverSetter(CURRENT_LEVELTYPE());
  restoreStoredMode();
  highlightCurrentMode();
  if (TopBar::Instance && TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
}

void Screen_ModeSelect::HoverSetter(int currentHover) {
  for (const fb::Ref<fb::Image>& image : hoverImage)
    if (image) image->gameObject().setActive(false);
  engine().store().setInt(kCurrentModeKey, currentHover);
}

void Screen_ModeSelect::highlightCurrentMode() {
  if (!AppDataManager::Instance) return;
  const auto mode = static_cast<std::size_t>(AppDataManager::Instance->currentGameMode);
  // A mode beyond the end of the list, or one without an image, leaves all highlights hidden.
  if (mode < hoverImage.size() && hoverImage[mode]) hoverImage[mode]->gameObject().setActive(true);
}

void Screen_ModeSelect::restoreStoredMode() {
  const int stored = CURRENT_LEVELTYPE();
  AppDataManager* appData = AppDataManager::Instance.get();
  if (!isMode(stored)) {
    engine().log(std::string("Screen_ModeSelect: the stored ") + kCurrentLevelTypeKey + " " + std::to_string(stored) +
                 " is no device mode (0 PC, 1 MOBILE, 2 LAPTOP); the current mode stays");
    return;
  }
  if (appData) appData->currentGameMode = static_cast<LevelType>(stored);
}

void Screen_ModeSelect::chooseMode(LevelType mode, int currentHover) {
  SetCURRENT_LEVELTYPE(static_cast<int>(mode));
  // The number goes to the store only and does not choose the highlight: LAPTOP with a
  // currentHover of 5 stores 5 but lights hoverImage[2].
  HoverSetter(currentHover);
  restoreStoredMode();
  highlightCurrentMode();
  openLevelSelect();
  buttonFeedback();
}

void Screen_ModeSelect::Button_PCModeClicked(int currentHover) { chooseMode(LevelType::PC, currentHover); }
void Screen_ModeSelect::Button_MobileModeClicked(int currentHover) { chooseMode(LevelType::MOBILE, currentHover); }
void Screen_ModeSelect::Button_LaptopModeClicked(int currentHover) { chooseMode(LevelType::LAPTOP, currentHover); }

void Screen_ModeSelect::ModeSelect() {
  // Brings the current mode in line with the store before the level list is built from it.
  restoreStoredMode();
  openLevelSelect();
  buttonFeedback();
}

void Screen_ModeSelect::openLevelSelect() {
  if (GUIManager::Instance) GUIManager::Instance->OpenScreenExplicitly(QZScreenName::LevelSelect);
}

}  // namespace game
