/*
 * Drives a progress panel whose ending depends on `currentInstallScreen`. Enabling it starts a
 * one-second wait, then `canInstall` lets each frame run `fillStep`, which fills the bar and picks
 * the ending. Timed endings go on to `GotoNextPoint`, the disk failure waits for its button
 * handler, and a Null screen just stops. Hiding the panel runs `onDisable`, which prepares the
 * next showing according to the kind of screen.
 */
#include "interactions/installation.hpp"

#include "audio_haptics/button_feedback.hpp"
#include "level_play/level_advance.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {

void setActive(const fb::Ref<fb::Image>& image, bool active) {
  if (image) image->gameObject().setActive(active);
}

}  // namespace

void Installation::describe(fb::TypeBuilder<Installation>& t) {
  t.FB_FIELD(currentInstallScreen)
      .FB_FIELD(image_HighTemp)
      .FB_FIELD(image_LowTemp)
      .FB_FIELD(image_FillBar)
      .FB_FIELD(text_Percentage)
      .FB_FIELD(isTempratureLow)
      .FB_FIELD(LCD)
      .FB_FIELD(text_Installation)
      .FB_FIELD(image_SoftwareScreen);
  t.FB_OP(Disable).FB_OP(Button_RestartClicked).FB_OP(Button_HardiveOkClicked);
}

void Installation::onCreate() { logAuthoringProblems(*this); }

void Installation::authoringProblems(std::vector<fb::AuthoringProblem>& out) const {
  if (!image_FillBar || !text_Percentage)
    out.push_back({!image_FillBar ? "image_FillBar" : "text_Percentage", "no image_FillBar or text_Percentage; it never fills"});
  // Two entries because `fillStep` shows index 0 for the failure and index 1 for the finished
  // install.
  if (currentInstallScreen == InstallScreen::InstallSoftware && image_SoftwareScreen.size() < 2)
    out.push_back({"image_SoftwareScreen", "an InstallSoftware screen needs two image_SoftwareScreen entries (failure, installed)"});
  if (currentInstallScreen == InstallScreen::Temp && (!image_HighTemp || !image_LowTemp || !text_Installation))
    out.push_back({"currentInstallScreen", "a Temp screen needs image_HighTemp, image_LowTemp and text_Installation"});
}

void Installation::onEnable() {
  traceScreenOpened(*this, fb::enumName(currentInstallScreen));
  startRoutine(Install());
}

fb::Routine Installation::Install() {
  co_await fb::WaitRealtime(1);
  canInstall = true;
}

void Installation::onUpdate() {
  if (canInstall && image_FillBar && text_Percentage) fillStep();
}

void Installation::fillStep() {
  fb::Image& bar = *image_FillBar;
  const float fill = bar_.fill(bar, 5);
  text_Percentage->text = percentageLabel(fill);
  switch (currentInstallScreen) {
    case InstallScreen::InstallSoftware:
      if (isHD_Demage) {
        // Tested with "less than" because the fill moves in frame-sized steps and may jump past
        // 0.4; the bar stops on the first frame at or above it, about two seconds of scaled time
        // from empty.
        if (fill < 0.4f) return;
        canInstall = false;
        showSoftwareScreen(0);
        // Cleared for good, so the next run takes the other branch and fills to the end.
        isHD_Demage = false;
        finish("diskFailure");
      } else if (fill >= 1) {
        // Every ending clears the flag first; with the bar still full, the next frame would
        // otherwise start another `GotoNextPoint` and advance the level twice.
        canInstall = false;
        showSoftwareScreen(1);
        finish("installed");
        startRoutine(GotoNextPoint(false));
      }
      return;
    case InstallScreen::Temp:
      if (fill >= 1) {
        canInstall = false;
        completeTemp();
      }
      return;
    case InstallScreen::VirusScanner:
      if (fill >= 1) {
        canInstall = false;
        finish("clean");
        startRoutine(GotoNextPoint(false));
      }
      return;
    case InstallScreen::Null:
      if (fill >= 1) {
        canInstall = false;
        finish("done");
      }
      return;
  }
}

void Installation::completeTemp() {
  // Read before the flag is set below. If it starts false, this run shows the high image and
  // passes false on, so the LCD goes off; the next run reads true, shows the low image and turns
  // the LCD on.
  const bool low = isTempratureLow;
  setActive(low ? image_LowTemp : image_HighTemp, true);
  finish(low ? "low" : "high");
  startRoutine(GotoNextPoint(low));
  isTempratureLow = true;
}

void Installation::finish(const char* result) { traceScreenFinished(*this, fb::enumName(currentInstallScreen), result); }

void Installation::showSoftwareScreen(std::size_t index) {
  // An index past the end is skipped, so a short list costs the picture but not the rest of the
  // ending.
  if (index < image_SoftwareScreen.size()) setActive(image_SoftwareScreen[index], true);
}

fb::Routine Installation::GotoNextPoint(bool isLCD_Off) {
  co_await fb::WaitRealtime(2);
  if (currentInstallScreen == InstallScreen::Null) co_return;
  // The argument goes straight to `setActive`, so despite its name a true `isLCD_Off` switches the
  // LCD on.
  if (currentInstallScreen == InstallScreen::Temp && LCD) LCD->setActive(isLCD_Off);
  advanceTaskList(*this);
}

void Installation::resetBar() {
  // Comes before the check for the bar and label, so filling stops even when there is nothing to
  // reset.
  canInstall = false;
  if (!image_FillBar || !text_Percentage) return;
  bar_.set(*image_FillBar, 0);
  text_Percentage->text = kResetPercentageLabel;
}

void Installation::Disable() {
  // Needed for an InstallSoftware screen above all: its branch of `onDisable` leaves the bar
  // alone, so this call is what empties it after the disk failure.
  resetBar();
  gameObject().setActive(false);
}

// The panel is already going inactive here, so the reset leaves its own flag alone: a panel
// hidden with its parent comes back with it.
void Installation::onDisable() {
  switch (currentInstallScreen) {
    case InstallScreen::Temp:
      resetBar();
      setActive(image_LowTemp, false);
      setActive(image_HighTemp, false);
      if (text_Installation) text_Installation->gameObject().setActive(true);
      return;
    case InstallScreen::VirusScanner:
      resetBar();
      return;
    case InstallScreen::InstallSoftware:
      // Bounded by the list size as well as by the two result screens, so a short list is not read
      // past its end.
      for (std::size_t i = 0; i < 2 && i < image_SoftwareScreen.size(); ++i) setActive(image_SoftwareScreen[i], false);
      return;
    case InstallScreen::Null:
      return;
  }
}

void Installation::Button_RestartClicked() {
  if (LCD) LCD->setActive(false);
  // The panel is hidden before the advance, so if the next task shows this same panel again, it
  // stays shown.
  Disable();
  advanceTaskList(*this);
  buttonFeedback();
}

void Installation::Button_HardiveOkClicked() {
  Disable();
  advanceTaskList(*this);
}

FB_REGISTER_COMPONENT(Installation)

}  // namespace game
