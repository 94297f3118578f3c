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
/// stored mode on activation); nothing reads it.
class Screen_ModeSelect : public fb::Component {
  FB_COMPONENT(Screen_ModeSelect)
 public:
  std::string titleName;                  // written into the top bar when shown
  std::vector<fb::Ref<fb::Image>> hoverImage;  // the mode buttons' highlights; only ever hidden here

  static void describe(fb::TypeBuilder<Screen_ModeSelect>& t);

  /// Restores the stored mode into the current mode and writes the title. A stored number
  /// that is no mode is logged and the current mode stays.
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
  /// Makes the stored mode current; false (after logging) when the stored number is no mode.
  void restoreStoredMode();
  void openLevelSelect();
};

}  // namespace game
