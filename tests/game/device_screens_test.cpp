// The device progress screens: each opens as a task object, fills its bar on scaled time after
// its start wait, finishes and advances the level once, on the frames the timings promise.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "interactions/device_screen.hpp"
#include "interactions/installation.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "level_play_support.hpp"

namespace game {
namespace {

using test::traceField;

// Level indices of SCR_DeviceScreens, one level per screen.
constexpr int kTemp = 0, kVirus = 1, kSoftware = 2, kBoot = 3, kExtract = 4, kApp = 5, kBareApp = 6;
// Indexed by the constants above and also used as object names under "Levels/", so the order here,
// the constants and the scene's level list must agree.
const char* const kLevelNames[] = {"Temp", "Virus", "Software", "Boot", "Extract", "App", "BareApp"};

/// One trace line of `event` about `object`, with its time.
struct TraceLine {
  // Stays negative when no line matched; callers test `t >= 0` to tell a find from a miss.
  double t = -1;
  std::string line;
};

// Tests start one level of the shared scene, then step frame by frame and read times from the
// trace. Object paths carry the level's name, so each helper looks at the current level's screen.
class DeviceScreensTest : public fb::test::EngineTest {
 protected:
  void startLevel(int index) {
    level_ = kLevelNames[index];
    loadFixtureScene("SCR_DeviceScreens");
    // The level is chosen between loading and the first frame, because the two steps below already
    // start it.
    LevelsManager::Instance->currentSelectedLevel = LevelsManager::Instance->pcLevels.at(index);
    step();
    step();
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(LevelHandler::Instance) << "the level did not start";
  }
  std::string path(const std::string& rest) const { return "Levels/" + level_ + "/" + rest; }
  // One ahead of the running task: 1 while the first task is on, 2 after its advance.
  int arrayIndex() { return LevelHandler::Instance->arrayIndex; }
  fb::Image& bar() { return *object(path("Panel/Bar"))->getComponent<fb::Image>(); }
  std::string percent() { return text(path("Panel/Percent")); }
  double now() { return time().realtime(); }
  /// Steps until a new trace line of `event` mentioning `detail` appears (at most `seconds`).
  TraceLine stepUntil(const std::string& event, const std::string& detail, double seconds = 20) {
    // Only text written from here on is searched, so an earlier line of the same event cannot
    // satisfy the wait.
    const std::size_t from = trace().size();
    for (long frame = 0; frame < std::lround(seconds * 60); ++frame) {
      step();
      // Returns in the very frame the line appears, so the caller can check or change the state
      // before another frame passes.
      if (TraceLine found = last(event, detail, from); found.t >= 0) return found;
    }
    // This failure does not end the test. The caller gets t = -1, and time differences taken from
    // it will fail as well.
    ADD_FAILURE() << "no '" << event << "' line with '" << detail << "' within " << seconds << " s";
    return {};
  }
  /// The last trace line of `event` mentioning `detail`, from the trace offset `from` on.
  TraceLine last(const std::string& event, const std::string& detail, std::size_t from = 0) {
    TraceLine found;
    std::istringstream lines(trace().substr(from));
    // Goes through to the end, each match replacing the one before, so the latest stays. The
    // number starts 4 characters after the key's position, the length of `"t":`, and stod stops at
    // the first character that is not part of it.
    for (std::string line; std::getline(lines, line);)
      if (traceField(line, "event") == event && line.find(detail) != std::string::npos)
        found = {std::stod(line.substr(line.find("\"t\":") + 4)), line};
    return found;
  }
  // Collects the values drawn for the current level's bar in trace order. Filtering by the full
  // path keeps bars of other levels out when a test goes through several.
  std::vector<double> progressValues() {
    std::vector<double> values;
    std::istringstream lines(trace());
    for (std::string line; std::getline(lines, line);)
      if (traceField(line, "event") == "progress" && traceField(line, "object") == path("Panel/Bar"))
        values.push_back(std::stod(line.substr(line.find("\"value\":") + 8)));
    return values;
  }

  std::string level_;
};

struct Timing {
  int level;
  double startWait;    // real seconds from opening to the first fill
  double fillSeconds;  // scaled seconds from empty to full
  double advanceAfter; // real seconds from full to the advance
  const char* result;
};

// Each screen opens with its task, fills in its time, and advances once, on the very frame due.
TEST_F(DeviceScreensTest, EachScreenFillsInItsTimeThenAdvancesTheLevelOnce) {
  // Virus, for example, finishes 1 + 5 = 6 s after opening and advances 2 s later. Software has 2
  // s because it fails at 40 % of a 5 s bar.
  const Timing rows[] = {
      {kVirus, 1, 5, 2, "clean"},        {kSoftware, 1, 2, 0, "diskFailure"}, {kBoot, 1, 5, 2, "booted"},
      {kExtract, 1, 5, 0.5, "extracted"}, {kApp, 0.5, 8, 0, "installed"},
  };
  for (const Timing& row : rows) {
    SCOPED_TRACE(kLevelNames[row.level]);
    startLevel(row.level);
    // The screen opened during startLevel's own steps, so its line is looked up in the existing
    // trace, not waited for.
    const TraceLine opened = last("deviceScreenOpened", path("Panel"));
    ASSERT_GE(opened.t, 0) << "the first task opens the screen";
    EXPECT_EQ(bar().fillAmount(), 0);

    const TraceLine finished = stepUntil("deviceScreenFinished", path("Panel"));
    // The tolerance is far below a frame's 0.0167 s, so finishing one frame early or late fails.
    EXPECT_NEAR(finished.t - opened.t, row.startWait + row.fillSeconds, 1e-6);
    EXPECT_EQ(traceField(finished.line, "result"), row.result);
    if (row.level == kSoftware) continue;  // the failure waits for its OK button (below)
    EXPECT_EQ(bar().fillAmount(), 1);
    const std::vector<double> values = progressValues();
    // A 5 s fill must leave 300 lines and the 8 s one 480.
    EXPECT_EQ(static_cast<long>(values.size()), std::lround(row.fillSeconds * 60)) << "one progress line a frame while filling";
    EXPECT_EQ(values.back(), 1);

    if (row.advanceAfter == 0) {
      EXPECT_EQ(arrayIndex(), 2) << "advances in the frame it is full";
    } else {
      EXPECT_EQ(arrayIndex(), 1);
      // The second task activates "After", so that object's trace line gives the time of the
      // advance.
      const TraceLine advanced = stepUntil("activated", path("After"));
      EXPECT_NEAR(advanced.t - finished.t, row.advanceAfter, 1e-6);
    }
    // Longer than the longest advance wait of 2 s, so a second advance still pending would show.
    stepSeconds(3);
    EXPECT_EQ(arrayIndex(), 2) << "advanced exactly once";
  }
}

TEST_F(DeviceScreensTest, PercentageLabelHasTwoDigitsRoundedHalfAwayFromZero) {
  // 0.125 is exact in binary and gives 12.5, which must become 13; rounding half to even would
  // give 12. Two digits are a minimum, as 0.996 gives 99.6 and so "100 %".
  const std::pair<float, const char*> rows[] = {
      {0, "00 %"}, {0.05f, "05 %"}, {0.125f, "13 %"}, {0.126f, "13 %"}, {0.4f, "40 %"}, {0.5f, "50 %"}, {0.994f, "99 %"}, {0.996f, "100 %"}, {1, "100 %"},
  };
  for (auto [fill, label] : rows) EXPECT_EQ(percentageLabel(fill), label) << fill;
}

TEST_F(DeviceScreensTest, SoftwareFailsAtFortyPercentThenInstallsAfterTheOkButton) {
  startLevel(kSoftware);
  stepUntil("deviceScreenFinished", "diskFailure");
  EXPECT_TRUE(active(path("Panel/DiskFailure")));
  EXPECT_EQ(percent(), "40 %");
  const float stopped = bar().fillAmount();
  EXPECT_NEAR(stopped, 0.4f, 1e-4);
  // The remaining 60 % of a 5 s bar would take just these 3 s, so a bar that kept running would
  // now be full.
  stepSeconds(3);
  EXPECT_EQ(bar().fillAmount(), stopped) << "the bar stops at the failure";
  EXPECT_EQ(arrayIndex(), 1) << "only the OK button goes on from a failure";

  click(path("Panel/DiskFailure/Ok"));
  EXPECT_EQ(arrayIndex(), 2);
  EXPECT_TRUE(active(path("Panel"))) << "the next task shows the install again";
  EXPECT_FALSE(active(path("Panel/DiskFailure")));
  EXPECT_EQ(bar().fillAmount(), 0);
  // The reset text has no space and one digit, unlike percentageLabel's "00 %", so it shows that
  // the panel was reset and no fill has been drawn yet.
  EXPECT_EQ(percent(), "0%");

  // The panel has opened twice by now; last() gives the second opening.
  const TraceLine reopened = last("deviceScreenOpened", path("Panel"));
  const TraceLine installed = stepUntil("deviceScreenFinished", "installed");
  EXPECT_NEAR(installed.t - reopened.t, 6, 1e-6) << "1 s wait, then a whole 5 s fill";
  EXPECT_TRUE(active(path("Panel/Installed")));
  EXPECT_EQ(percent(), "100 %");
  stepSeconds(2);
  EXPECT_EQ(arrayIndex(), 3);
  stepSeconds(3);
  EXPECT_EQ(arrayIndex(), 3);
}

// Restart hides the panel, which ends the pending 2 s advance: one advance, not two.
TEST_F(DeviceScreensTest, RestartWithinTheTwoSecondsAdvancesOnceWithButtonFeedback) {
  startLevel(kSoftware);
  stepUntil("deviceScreenFinished", "diskFailure");
  click(path("Panel/DiskFailure/Ok"));
  stepUntil("deviceScreenFinished", "installed");
  // Halfway through the 2 s wait, so the automatic advance is still pending when Restart is
  // clicked.
  stepSeconds(1);
  // Remembers the trace length so that only the sound and haptic of this click are counted.
  const std::size_t before = trace().size();
  click(path("Panel/Installed/Restart"));
  EXPECT_EQ(arrayIndex(), 3);
  EXPECT_FALSE(active(path("LCD")));
  EXPECT_FALSE(active(path("Panel")));
  const std::string after = trace().substr(before);
  EXPECT_EQ(traceCount(after, "sound", "button"), 1);
  EXPECT_EQ(traceCount(after, "haptic", "MediumImpact"), 1);
  // Runs well past the second that was left of the old wait; a surviving advance would raise the
  // index to 4.
  stepSeconds(3);
  EXPECT_EQ(arrayIndex(), 3);
}

TEST_F(DeviceScreensTest, TempReadsHighThenLowSwitchingTheLcdEachTime) {
  startLevel(kTemp);
  stepUntil("deviceScreenFinished", "\"result\":\"high\"");
  EXPECT_TRUE(active(path("Panel/High")));
  EXPECT_FALSE(active(path("Panel/Low")));
  EXPECT_TRUE(active(path("LCD")));
  // The high reading's advance hides the panel before the second task shows it again, so this line
  // marks the start of the second reading.
  stepUntil("activated", path("Panel"));  // the second task shows the panel again
  EXPECT_FALSE(active(path("LCD"))) << "a high reading turns the display off";
  EXPECT_EQ(arrayIndex(), 2);
  EXPECT_FALSE(active(path("Panel/High"))) << "hiding the panel reset it";
  EXPECT_TRUE(active(path("Panel/Caption")));
  EXPECT_EQ(bar().fillAmount(), 0);

  stepUntil("deviceScreenFinished", "\"result\":\"low\"");
  EXPECT_TRUE(active(path("Panel/Low")));
  stepUntil("activated", path("After"));
  EXPECT_TRUE(active(path("LCD"))) << "a low reading turns the display on";
}

struct HideCase {
  int level;
  float fillKept;  // after hiding the panel at 30 %
  const char* label;
};

TEST_F(DeviceScreensTest, HidingAPanelResetsTempVirusAndBootButKeepsASoftwareFill) {
  // Software is the exception: hidden at 30 %, it keeps both the bar and its label.
  const HideCase rows[] = {{kTemp, 0, "0%"}, {kVirus, 0, "0%"}, {kBoot, 0, "0%"}, {kSoftware, 0.3f, "30 %"}};
  for (const HideCase& row : rows) {
    SCOPED_TRACE(kLevelNames[row.level]);
    startLevel(row.level);
    stepSeconds(1 + 1.5);  // the wait, then 30 % of a 5 s bar
    ASSERT_NEAR(bar().fillAmount(), 0.3f, 1e-4);
    object(path("Panel"))->setActive(false);
    EXPECT_NEAR(bar().fillAmount(), row.fillKept, 1e-4);
    EXPECT_EQ(percent(), row.label);
    if (row.level == kBoot) {
      // Asks for the caption's own flag, since its parent panel is now inactive.
      EXPECT_TRUE(object(path("Panel/Caption"))->activeSelf());
    }
  }
}

TEST_F(DeviceScreensTest, AtTimeScaleZeroNoBarMovesButTheWaitsRunOut) {
  startLevel(kVirus);
  stepSeconds(0.5);  // the game controller sets time scale 1 for its first half second
  // Frozen any sooner, the scale would be set back to 1 by the controller.
  setTimeScale(time(), TimeScale::Frozen);
  stepSeconds(3);
  // The wait has run out and filling has begun, yet the bar stays at 0 because each frame adds
  // scaled time, which is zero.
  EXPECT_TRUE(object(path("Panel"))->getComponent<Installation>()->filling()) << "the 1 s start wait is real time";
  EXPECT_EQ(bar().fillAmount(), 0);
  setTimeScale(time(), TimeScale::Normal);
  stepUntil("deviceScreenFinished", path("Panel"));
  // Frozen only after the bar is full, because the fill itself needs scaled time.
  setTimeScale(time(), TimeScale::Frozen);
  stepSeconds(2);
  EXPECT_EQ(arrayIndex(), 2) << "the 2 s finish wait is real time";
}

// An advance falling due while the level has failed is not lost: it comes after the revive.
TEST_F(DeviceScreensTest, AnAdvanceDueDuringAFailureWaitsForTheRevive) {
  startLevel(kVirus);
  stepUntil("deviceScreenFinished", path("Panel"));
  GameManager::Instance->LevelFailed();
  // The 2 s finish wait runs out in here, while the level counts as failed.
  stepSeconds(3);
  EXPECT_EQ(arrayIndex(), 1);
  GameManager::Instance->ReviveGame();
  // One frame after the revive is enough; the wait does not start again.
  step();
  EXPECT_EQ(arrayIndex(), 2);
}

TEST_F(DeviceScreensTest, ExtractionStatusTurnsAtHalfAndThePanelShrinksAway) {
  startLevel(kExtract);
  while (bar().fillAmount() < 0.49f) step();
  // A 5 s bar grows by 1/300 a frame, so the loop above stops just past 0.49 and still below the
  // half where the text changes.
  EXPECT_EQ(text(path("Panel/Status")), "Extracting Files.... ");
  while (bar().fillAmount() < 0.5f) step();
  EXPECT_EQ(text(path("Panel/Status")), "Window Installing.... ");
  stepUntil("activated", path("After"));
  EXPECT_FALSE(active(path("Panel")));
  // The shrink has to be complete by the time of the advance, 0.5 s after the bar is full.
  EXPECT_EQ(object(path("Panel"))->transform().localScale, fb::Vec3(0));
}

TEST_F(DeviceScreensTest, AppInstallPopsItsPanelAndShowsTheIconUnlessItHasNoScaleTween) {
  startLevel(kApp);
  stepUntil("deviceScreenFinished", path("Panel"));
  EXPECT_TRUE(active(path("Panel/Icon")));
  EXPECT_TRUE(object(path("Panel"))->getComponent<fb::UIScaleTween>()->enabled());
  EXPECT_EQ(arrayIndex(), 2);

  startLevel(kBareApp);
  // Start wait, fill and one second to spare, in which an advance would have shown.
  stepSeconds(0.5 + 8 + 1);
  EXPECT_EQ(bar().fillAmount(), 1);
  EXPECT_FALSE(active(path("Panel/Icon")));
  EXPECT_EQ(arrayIndex(), 1) << "without its scale tween the app install stops at a full bar";
  bool logged = false;
  // Comparing with 0 asks for a line that begins with this text, so the class name must be spelled
  // just as it is logged.
  for (const std::string& line : logLines()) logged |= line.find("AndroidAppIInstallation 'Levels/BareApp/Panel': no UIScaleTween") == 0;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace game
