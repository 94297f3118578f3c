#pragma once
// The device screen of files extracted from a USB stick.
#include "interactions/device_screen.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// On a screen panel a task activates: 1 s of real time later the bar fills in 5 s of scaled
/// time with its percentage label, `text_Status` reading "Extracting Files.... " below half and
/// "Window Installing.... " from half on. When full the panel shrinks to nothing in 0.5 s, then
/// the level advances (after a revive, if it has failed meanwhile) and the panel goes inactive.
/// Without its bar or its label it never fills.
class ExtractingFile : public fb::Component {
  FB_COMPONENT(ExtractingFile)
 public:
  fb::Ref<fb::Image> image_FillBar;
  fb::Ref<fb::Text> text_Percentage;
  fb::Ref<fb::Text> text_Status;

  static void describe(fb::TypeBuilder<ExtractingFile>& t);

  void onCreate() override;
  void authoringProblems(std::vector<fb::AuthoringProblem>& out) const override;
  void onEnable() override;
  void onUpdate() override;

  bool filling() const { return canInstall; }

 private:
  fb::Routine Install();
  void finishAfterShrink();

  bool canInstall = false;
  FillingBar bar_;
};

}  // namespace game
