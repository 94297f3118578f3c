#pragma once
// The phone screen of an app install.
#include "interactions/device_screen.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// On a phone screen panel a task activates: 0.5 s of real time later the bar fills in 8 s of
/// scaled time. When full, the panel's UIScaleTween plays, `gameObject_AppIcon` appears and the
/// level advances (after a revive, if it has failed meanwhile). A panel without a UIScaleTween
/// stops at a full bar and does not advance.
class AndroidAppIInstallation : public fb::Component {
  FB_COMPONENT(AndroidAppIInstallation)
 public:
  fb::Ref<fb::Image> image_InstallationFillBar;
  fb::Ref<fb::GameObject> gameObject_AppIcon;

  static void describe(fb::TypeBuilder<AndroidAppIInstallation>& t);

  void onCreate() override;
  void authoringProblems(std::vector<fb::AuthoringProblem>& out) const override;
  void onEnable() override;
  void onUpdate() override;

  bool filling() const { return canInstallNow; }

 private:
  fb::Routine Installing();
  void complete();

  bool canInstallNow = false;
  FillingBar bar_;
};

}  // namespace game
