/*
 * Feeds script text to parseInputScript and checks both outcomes: faulty lines must fail with a
 * message that names the mistake, and good ones must become ScriptSteps with the right arguments,
 * points and lengths. Good scripts go through parsed(), faulty ones through a table of scripts and
 * expected message parts. A step's end matters beyond its own line, because a gesture may not
 * start while an earlier one still holds the pointer.
 */
#include "platform/headless/input_script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fb {
namespace {

// Parses a script that must be good. A failure is reported with its message but does not end the
// test, so the callers check the number of steps before they index them.
std::vector<ScriptStep> parsed(const std::string& text) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(parseInputScript(text, "ok.script", steps, error)) << error;
  return steps;
}

TEST(InputScriptTest, BadLinesNameTheFileTheLineAndWhatIsWrong) {
  struct Case {
    const char* script;
    // Looked for anywhere in the message, so a row can leave out the file and line or the tail of
    // a long list.
    const char* error;
  } cases[] = {
      {"at 1 frobnicate", "s.script:1: unknown command 'frobnicate' (commands: ad, ads, axis, click, drag,"},
      {"at 1 drag 1,2 3,4", "s.script:1: 'drag' reads 'drag FROM TO over SECONDS'"},
      {"at 1 drag @Level/Ram Stick over 1", "s.script:1: 'drag' reads 'drag FROM TO over SECONDS': 1 point(s) given"},
      {"at 1 drag 1,2 3,4 5,6 over 1", "'drag' reads 'drag FROM TO over SECONDS': 3 point(s) given"},
      {"at 1 drag 1,2 @ over 1", "'@' names no object"},
      {"at 1 drag 1,2 3;4 over 1", "'3;4' is no point (x,y in screen pixels, or @Path/To/Object)"},
      {"at 1 drag 1,2 3,4 over 0", "'0' after 'over' is not a length in seconds above 0"},
      {"at 1 drag 1,2 3,4 over soon", "'soon' after 'over' is not a length in seconds above 0"},
      {"at 1 hold @Level/Fan for", "'hold' reads 'hold POINT for SECONDS'"},
      {"at 1 hold 1,2 over 2", "'hold' reads 'hold POINT for SECONDS'"},
      {"at 1 swipe sideways", "'sideways' is no swipe direction (left, right, up, down)"},
      {"at 1 swipe left at", "'swipe' reads 'swipe left|right|up|down [at POINT]'"},
      {"at 1 swipe left from 1,2", "'swipe' reads 'swipe left|right|up|down [at POINT]'"},
      {"at 1 swipe up at 1,2 3,4", "2 points given"},
      {"at 1 key w for -1", "'-1' after 'for' is not a length in seconds above 0"},
      // Numbers past what the player can take used to crash it or make the run's frame count undefined.
      {"at 1e300 click Box", "'1e300' is not a time in seconds from 0 to 1000000"},
      {"at 1 hold 1,2 for 1e300", "'1e300' after 'for' is not a length in seconds above 0 and at most 1000000"},
      {"at 1 press 1e300 10", "'press' needs two numbers (x y in screen pixels)"},
      {"at 1 axis Horizontal 1e39", "'axis' needs a number"},
      {"at 1 drag 1e39,2 3,4 over 1", "'1e39,2' is no point"},
      {"at 1 key w sideways", "'key' reads 'key NAME down', 'key NAME up' or 'key NAME for SECONDS'"},
      {"at 1 scroll up", "'scroll' needs a number (wheel steps)"},
      {"at 0.1 frame -0.1", "'-0.1' after 'frame' is not a length in seconds from 0 to 1000000"},
      // A hand-edited recording whose frame times no longer add up would replay other frames than it shows.
      {"at 0.1 frame 0.1\nat 0.3 frame 0.1", "s.script:2: the frame at 0.3 lasts 0.1 s, so the frames so far end at 0.2"},
      {"at 1 ad Rewarded_Android shown", "'ad' needs loaded, failed, completed, skipped or showfailed"},
      {"at 1 ads", "'ads' reads 'ads initfailed [ERROR]' or 'ads report REPORT'"},
      {"at 1 ads initfailed Broken", "'Broken' is no ads error (Unknown, NotInitialized, NoFill,"},
      {"at 1 ads report arrived X", "a report is one of initializationComplete, initializationFailed, loaded,"},
      {"at 1 ads report loaded", "the report 'loaded' reads 'loaded UNIT'"},
      {"at 1 ads report failedToLoad X", "reads 'failedToLoad UNIT Unknown' (ERROR: Unknown,"},
      {"at 1 ads report showComplete X Done", "'Done' is no show completion (Completed, Skipped, Unknown)"},
      {"at 1 drag 1,2 3,4 over 1\nat 1.5 tap Box", "s.script:2: 'tap' at 1.5 comes while the 'drag' of line 1 still holds the pointer (until 2)"},
      {"at 1 hold 1,2 for 1\nat 1.2 key w down\nat 1.9 press 5 5", "s.script:3: 'press' at 1.9 comes while the 'hold' of line 1"},
      {"at 0 swipe up\nat 0.1 swipe down", "s.script:2: 'swipe' at 0.1 comes while the 'swipe' of line 1"},
  };
  // The rows with several lines check rules between steps. A hold from 1 for 1 second lasts until
  // 2, so the press at 1.9 clashes, while the key at 1.2 passes because it does not need the
  // pointer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(parseInputScript(c.script, "s.script", steps, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(steps.empty());
  }
}

TEST(InputScriptTest, GesturesReadTheirPointsAndLengths) {
  // The gestures meet end to start: the drag runs from 1 to 1.4, the hold from 1.4 to 3.4, and the
  // swipe starts at 3.4. That is allowed; only an overlap is an error.
  std::vector<ScriptStep> steps = parsed(
      "at 1 drag @Canvas/Page - 1/Ram Stick @Level/Slot over 0.4\n"
      "at 1.4 hold 1100.5,-3 for 2\n"
      "at 3.4 swipe left at @Level/Panel\n"
      "at 4 swipe down\n"
      "at 4 key d for 1.5\n"
      "at 4 key escape down\n"
      "at 4 ads report showComplete Rewarded_Android Skipped\n");
  ASSERT_EQ(steps.size(), 7u);
  ASSERT_EQ(steps[0].points.size(), 2u);
  // A path may hold spaces, so the first point runs up to the next @ and not to the first blank.
  EXPECT_EQ(steps[0].points[0].object, "Canvas/Page - 1/Ram Stick");
  EXPECT_EQ(steps[0].points[1].object, "Level/Slot");
  EXPECT_DOUBLE_EQ(steps[0].end(), 1.4);
  ASSERT_EQ(steps[1].points.size(), 1u);
  EXPECT_EQ(steps[1].points[0].pixels, Vec2(1100.5f, -3));
  EXPECT_TRUE(steps[1].points[0].object.empty());
  EXPECT_DOUBLE_EQ(steps[1].seconds, 2);
  EXPECT_EQ(steps[2].args, std::vector<std::string>{"left"});
  EXPECT_EQ(steps[2].points[0].object, "Level/Panel");
  // A swipe has no length in the script and takes kSwipeSeconds. That must be at most 0.6, or the
  // swipe at 3.4 would run into the one at 4, and above 0.1 for the swipes at 0 and 0.1 to clash
  // in the table of faulty scripts.
  EXPECT_DOUBLE_EQ(steps[2].seconds, kSwipeSeconds);
  EXPECT_TRUE(steps[3].points.empty());
  // The word "for" stays as the second argument, while its number goes into the length: 4 + 1.5 =
  // 5.5.
  EXPECT_EQ(steps[4].args, (std::vector<std::string>{"d", "for"}));
  EXPECT_DOUBLE_EQ(steps[4].end(), 5.5);
  EXPECT_DOUBLE_EQ(steps[5].end(), 4);
}

TEST(InputScriptTest, RecordingsReadFrameLengthsKeyNamesWithSpacesAndWheelSteps) {
  std::vector<ScriptStep> steps = parsed(
      "at 0.1 frame 0.1\n"
      "at 0.1 key left shift down\n"
      "at 0.25 frame 0.15\n"
      "at 0.25 scroll -1.5\n"
      "at 0.25 key page up for 2\n");
  ASSERT_EQ(steps.size(), 5u);
  // The time of a frame step is its end: 0.1, then 0.1 + 0.15 = 0.25. Key and scroll steps are
  // left out of the list.
  EXPECT_EQ(recordedFrames(steps), (std::vector<double>{0.1, 0.15}));
  EXPECT_DOUBLE_EQ(steps[2].end(), 0.25) << "a frame holds nothing past its own time";
  // The key name takes both words; only the "down" after it, or the "for" before a length, is
  // split off.
  EXPECT_EQ(steps[1].args, (std::vector<std::string>{"left shift", "down"}));
  EXPECT_EQ(steps[3].args, std::vector<std::string>{"-1.5"});
  EXPECT_EQ(steps[4].args, (std::vector<std::string>{"page up", "for"}));
  EXPECT_DOUBLE_EQ(steps[4].end(), 2.25);
}

}  // namespace
}  // namespace fb
