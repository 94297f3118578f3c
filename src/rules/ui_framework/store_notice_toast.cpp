/*
 * Plays the store's notices one at a time. Each frame the component compares its count of shown
 * notices with the store's list and starts a routine for the next one; a flag holds the others
 * back until that routine or a deactivation clears it.
 */
#include "ui_framework/store_notice_toast.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/singleton.hpp"

namespace game {

fb::Ref<StoreNoticeToast> StoreNoticeToast::Instance;

void StoreNoticeToast::describe(fb::TypeBuilder<StoreNoticeToast>& t) {
  t.FB_FIELD(panel).FB_FIELD(image_Background).FB_FIELD(text_Notice).FB_FIELD(showSeconds).FB_FIELD(fadeSeconds);
}

FB_REGISTER_COMPONENT(StoreNoticeToast)

void StoreNoticeToast::onCreate() {
  if (!fb::claimSingleton(Instance, *this)) return;
  engine().world().keepAcrossLoads(&gameObject());
  // The authored alphas count as full opacity, and setOpacity scales them: an authored 0.8 at
  // opacity 0.5 is drawn at 0.4.
  if (image_Background) backgroundAlpha_ = image_Background->color.a;
  if (text_Notice) textAlpha_ = text_Notice->color.a;
}

void StoreNoticeToast::onUpdate() {
  const auto& notices = engine().store().notices();
  if (showing_ || noticesShown_ >= notices.size()) return;
  showing_ = true;
  startRoutine(Show(notices[noticesShown_++].text));
}

// Deactivation ends the routine before its own cleanup, so the flag is cleared here; left set, it
// would block every later notice.
void StoreNoticeToast::onDisable() {
  showing_ = false;
  if (panel) panel->setActive(false);
}

fb::Routine StoreNoticeToast::Show(std::string text) {
  if (text_Notice) text_Notice->text = std::move(text);
  setOpacity(1);
  if (panel) panel->setActive(true);
  co_await fb::WaitRealtime(showSeconds);
  const double fadeStart = engine().time().realtime();
  // With fadeSeconds at 0 the body never runs, so nothing is divided by zero.
  for (double done = 0; done < fadeSeconds; done = engine().time().realtime() - fadeStart) {
    setOpacity(1 - static_cast<float>(done / fadeSeconds));
    co_await fb::NextFrame();
  }
  if (panel) panel->setActive(false);
  showing_ = false;
}

void StoreNoticeToast::setOpacity(float opacity) {
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (image_Background) image_Background->color.a = backgroundAlpha_ * opacity;
  if (text_Notice) text_Notice->color.a = textAlpha_ * opacity;
}

}  // namespace game
