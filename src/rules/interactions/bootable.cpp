/*
 * Runs a panel through a wait, a filling bar with a label, and a second wait that ends in a level
 * advance. The first routine raises a flag, the frame update fills while it is up, and the full
 * bar starts the second routine. Disabling puts the display back for the next activation.
 */
#include "interactions/bootable.hpp"

#include "level_play/level_advance.hpp"
#include "platform/engine.hpp"

namespace game {

void Bootable::describe(fb::TypeBuilder<Bootable>& t) {
  t.FB_FIELD(image_FillBar).FB_FIELD(text_Percentage).FB_FIELD(LCD).FB_FIELD(text_Installation);
}

void Bootable::onCreate() { logAuthoringProblems(*this); }

void Bootable::authoringProblems(std::vector<fb::AuthoringProblem>& out) const {
  if (!image_FillBar || !text_Percentage)
    out.push_back({!image_FillBar ? "image_FillBar" : "text_Percentage", "no image_FillBar or text_Percentage; it never boots"});
  if (!text_Installation) out.push_back({"text_Installation", "no text_Installation; a reset shows no caption"});
}

void Bootable::onEnable() {
  traceScreenOpened(*this, "Bootable");
  startRoutine(Install());
}

fb::Routine Bootable::Install() {
  co_await fb::WaitRealtime(1);
  canInstall = true;
}

void Bootable::onUpdate() {
  if (!canInstall || !image_FillBar || !text_Percentage) return;
  fb::Image& bar = *image_FillBar;
  const float fill = bar_.fill(bar, 5);
  text_Percentage->text = percentageLabel(fill);
  if (fill < 1) return;
  // Updates go on during the 2 s wait below, so a flag left up would start another advance each
  // frame.
  canInstall = false;
  traceScreenFinished(*this, "Bootable", "booted");
  startRoutine(GotoNextPoint(false));
}

fb::Routine Bootable::GotoNextPoint(bool isLCD_Off) {
  co_await fb::WaitRealtime(2);
  if (LCD) LCD->setActive(isLCD_Off);
  advanceTaskList(*this);
}

void Bootable::onDisable() {
  // The next activation must wait its full second again before the bar moves.
  canInstall = false;
  if (image_FillBar) bar_.set(*image_FillBar, 0);
  if (text_Percentage) text_Percentage->text = kResetPercentageLabel;
  if (text_Installation) text_Installation->gameObject().setActive(true);
}

FB_REGISTER_COMPONENT(Bootable)

}  // namespace game
