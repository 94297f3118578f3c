#pragma once
// The device screen of a boot.
#include "interactions/device_screen.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// On a screen panel a task activates: 1 s of real time later the bar fills in 5 s of scaled
/// time with its percentage label; when full, 2 s of real time later `LCD` goes off and the
/// level advances (after a revive, if it has failed meanwhile). Hiding the panel resets the bar
/// to 0 ("0%") and shows `text_Installation` again. Without its bar or its label it never fills.
class Bootable : public fb::Component {
  FB_COMPONENT(Bootable)
 public:
  fb::Ref<fb::Image> image_FillBar;
  fb::Ref<fb::Text> text_Percentage;
  fb::Ref<fb::GameObject> LCD;
  fb::Ref<fb::Text> text_Installation;

  static void describe(fb::TypeBuilder<Bootable>& t);

  void onCreate() override;
  void authoringProblems(std::vector<fb::AuthoringProblem>& out) const override;
  void onEnable() override;
  void onUpdate() override;
  void onDisable() override;

  bool filling() const { return canInstall; }

 private:
  fb::Routine Install();
  fb::Routine GotoNextPoint(bool isLCD_Off);

  bool canInstall = false;
  FillingBar bar_;
};

}  // namespace game
