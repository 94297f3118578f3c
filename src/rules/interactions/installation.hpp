#pragma once
// The device screens of the temperature check, the virus scan and the software install.
#include <vector>

#include "interactions/device_screen.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

enum class InstallScreen : int { Temp = 0, VirusScanner = 1, InstallSoftware = 2, Null = 3 };

/// On a screen panel that a task activates. One second of real time after the panel becomes
/// active its bar starts to fill, by a fifth a second of scaled time (it stands still at time
/// scale 0), with the percentage label following. When full:
/// - Temp shows the high reading (the low one when `isTempratureLow`; every later reading is
///   low) and 2 s of real time later switches `LCD` off for a high reading, on for a low one,
///   and advances the level;
/// - VirusScanner advances the level 2 s later;
/// - InstallSoftware stops at 40 % the first time and shows the disk failure
///   (`image_SoftwareScreen[0]`), whose OK button (`Button_HardiveOkClicked`) hides the panel
///   and advances; the next time it fills to 100 %, shows `image_SoftwareScreen[1]` and
///   advances 2 s later;
/// - Null stops.
/// Hiding a Temp or VirusScanner panel resets its bar to 0 ("0%"); an InstallSoftware panel
/// keeps its fill and hides both result screens. A timed advance that falls due while the level
/// has failed waits for the revive. Without its bar or its label the panel never fills.
class Installation : public fb::Component {
  FB_COMPONENT(Installation)
 public:
  InstallScreen currentInstallScreen = InstallScreen::Temp;
  fb::Ref<fb::Image> image_HighTemp;
  fb::Ref<fb::Image> image_LowTemp;
  fb::Ref<fb::Image> image_FillBar;
  fb::Ref<fb::Text> text_Percentage;
  bool isTempratureLow = false;
  fb::Ref<fb::GameObject> LCD;
  fb::Ref<fb::Text> text_Installation;
  std::vector<fb::Ref<fb::Image>> image_SoftwareScreen;  // [0] disk failure, [1] installed

  static void describe(fb::TypeBuilder<Installation>& t);

  void onCreate() override;
  void authoringProblems(std::vector<fb::AuthoringProblem>& out) const override;
  void onEnable() override;
  void onUpdate() override;
  void onDisable() override;

  /// Resets the bar and hides the panel.
  void Disable();
  void Button_RestartClicked();
  void Button_HardiveOkClicked();

  bool filling() const { return canInstall; }

 private:
  fb::Routine Install();
  fb::Routine GotoNextPoint(bool isLCD_Off);
  void fillStep();
  void completeTemp();
  void finish(const char* result);
  void showSoftwareScreen(std::size_t index);
  void resetBar();

  bool canInstall = false;
  bool isHD_Demage = true;  // the first software install fails at 40 %
  FillingBar bar_;
};

}  // namespace game

FB_ENUM(game::InstallScreen, FB_ENUM_VALUE(game::InstallScreen, Temp), FB_ENUM_VALUE(game::InstallScreen, VirusScanner),
        FB_ENUM_VALUE(game::InstallScreen, InstallSoftware), FB_ENUM_VALUE(game::InstallScreen, Null))
