/*
 * Runs a timed progress panel. Enabling it starts a one-second real-time wait, after which
 * `canInstall` lets the per-frame update fill the bar and rewrite the labels. A full bar clears
 * the flag and starts a shrink tween, whose completion advances the level and then hides the
 * panel.
 */
#include "interactions/extracting_file.hpp"

#include "level_play/level_advance.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

void ExtractingFile::describe(fb::TypeBuilder<ExtractingFile>& t) {
  t.FB_FIELD(image_FillBar).FB_FIELD(text_Percentage).FB_FIELD(text_Status);
}

void ExtractingFile::onCreate() { logAuthoringProblems(*this); }

void ExtractingFile::authoringProblems(std::vector<fb::AuthoringProblem>& out) const {
  if (!image_FillBar || !text_Percentage)
    out.push_back({!image_FillBar ? "image_FillBar" : "text_Percentage", "no image_FillBar or text_Percentage; it never fills"});
  if (!text_Status) out.push_back({"text_Status", "no text_Status; the extraction shows no status"});
}

void ExtractingFile::onEnable() {
  traceScreenOpened(*this, "ExtractingFile");
  startRoutine(Install());
}

fb::Routine ExtractingFile::Install() {
  co_await fb::WaitRealtime(1);
  canInstall = true;
}

void ExtractingFile::onUpdate() {
  if (!canInstall || !image_FillBar || !text_Percentage) return;
  fb::Image& bar = *image_FillBar;
  const float fill = bar_.fill(bar, 5);
  text_Percentage->text = percentageLabel(fill);
  if (text_Status) text_Status->text = fill >= 0.5f ? "Window Installing.... " : "Extracting Files.... ";
  if (fill < 1) return;
  // Cleared before the tween starts: the next frame would otherwise find the bar still full and
  // start a second shrink, and each completed shrink advances the level.
  canInstall = false;
  traceScreenFinished(*this, "ExtractingFile", "extracted");
  // The callback runs half a second later, so it holds a `Ref` and looks the component up again;
  // if that comes back null, nothing advances.
  fb::Ref<ExtractingFile> self = this;
  fb::TweenOptions shrink;
  shrink.onComplete = [self] {
    if (ExtractingFile* screen = self.get()) screen->finishAfterShrink();
  };
  engine().tweens().scale(gameObject(), fb::Vec3(0), 0.5f, std::move(shrink));
}

// An advance that falls due while the level awaits a revive waits on the task sequencer, so the
// panel can go at once.
void ExtractingFile::finishAfterShrink() {
  advanceTaskList(*this);
  gameObject().setActive(false);
}

FB_REGISTER_COMPONENT(ExtractingFile)

}  // namespace game
