#pragma once
// The screen that chooses the device mode of the levels to play.
#include <string>
#include <vector>

#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// The mode select screen (screen name ModeSelect, menu scene), on the screen's root object.
/// The chosen mode is kept in the store under "CURRENT_LEVELTYPE" (the LevelType number) and
/// restored into `AppDataManager::currentGameMode` each time the screen is shown; choosing a
/// mode, or continuing with the stored one, opens the level select screen.
///
/// "CurrentMode" receives the number the pressed mode button carries in scene data (or the
/// stored mode on activation); nothing reads it. The highlight of the current mode is
/// `hoverImage[n]` for the LevelType numbered n (PC 0, MOBILE 1, LAPTOP 2).
class Screen_ModeSelect : public fb::Component {
  FB_COMPONENT(Screen_ModeSelect)
 public:
  std::string titleName;                  // written into the top bar when shown
  std::vector<fb::Ref<fb::Image>> hoverImage;  // the mode buttons' highlights, by LevelType number

  static void describe(fb::TypeBuilder<Screen_ModeSelect>& t);

  /// Restores the stored mode into the current mode, highlights it and writes the title. A
  /// stored number that is no mode is logged and the current mode stays.
  void onEnable() override;

  void Button_PCModeClicked(int currentHover);
  void Button_MobileModeClicked(int currentHover);
  void Button_LaptopModeClicked(int currentHover);
  /// Continues with the stored mode.
  void ModeSelect();

  /// "CURRENT_LEVELTYPE", read with the current mode as its default.
  int CURRENT_LEVELTYPE() const;
  void SetCURRENT_LEVELTYPE(int value);

 private:
  /// Hides every highlight and writes `currentHover` to "CurrentMode".
  void HoverSetter(int currentHover);
  void chooseMode(LevelType mode, int currentHover);
  /// Shows the highlight of `AppDataManager::currentGameMode`, where one is wired.
  void highlightCurrentMode();
  /// Makes the stored mode current; a stored number that is no mode is logged and ignored.
  void restoreStoredMode();
  void openLevelSelect();
};

}  // namespace game
