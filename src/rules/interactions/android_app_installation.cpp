/*
 * Fills a bar over time on a panel and then advances the level. Enabling starts a real-time wait,
 * the wait raises a flag, and the frame update fills the bar only while that flag is up. A full
 * bar lowers the flag before completion runs, so one wait leads to at most one completion.
 */
#include "interactions/android_app_installation.hpp"

#include "level_play/level_advance.hpp"
#include "platform/engine.hpp"

namespace game {

void AndroidAppIInstallation::describe(fb::TypeBuilder<AndroidAppIInstallation>& t) {
  t.FB_FIELD(image_InstallationFillBar).FB_FIELD(gameObject_AppIcon);
}

void AndroidAppIInstallation::onCreate() { logAuthoringProblems(*this); }

void AndroidAppIInstallation::authoringProblems(std::vector<fb::AuthoringProblem>& out) const {
  if (!image_InstallationFillBar)
    out.push_back({"image_InstallationFillBar", "no image_InstallationFillBar; the app never installs"});
  if (!getComponent<fb::UIScaleTween>())
    out.push_back({"components", "no UIScaleTween on the panel; a full bar will not advance the level"});
}

void AndroidAppIInstallation::onEnable() {
  traceScreenOpened(*this, "AndroidAppIInstallation");
  startRoutine(Installing());
}

fb::Routine AndroidAppIInstallation::Installing() {
  co_await fb::WaitRealtime(0.5);
  canInstallNow = true;
}

void AndroidAppIInstallation::onUpdate() {
  if (!canInstallNow || !image_InstallationFillBar) return;
  fb::Image& bar = *image_InstallationFillBar;
  // The share of a frame is its scaled time over 8, so a 0.1 s frame adds 0.0125.
  const float fill = bar_.fill(bar, 8);
  if (fill < 1) return;
  canInstallNow = false;
  complete();
}

void AndroidAppIInstallation::complete() {
  // Looked up first because the tween gates the whole step, including the finish trace and the
  // icon.
  fb::UIScaleTween* pop = getComponent<fb::UIScaleTween>();
  if (!pop) return;
  traceScreenFinished(*this, "AndroidAppIInstallation", "installed");
  pop->setEnabled(true);
  if (gameObject_AppIcon) gameObject_AppIcon->setActive(true);
  advanceTaskList(*this);
}

FB_REGISTER_COMPONENT(AndroidAppIInstallation)

}  // namespace game
