// The headless runner as a player would start it: the real binary, a script, a trace.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace {

using fb::test::readFile;
using fb::test::RunResult;

// Gives back the exit status and the printed text, which the tests check together.
RunResult run(const std::string& args) { return fb::test::runGame(args); }

std::string fixtures() { return fb::test::EngineTest::fixturesDir(); }

// Everything but the trace path is fixed, seed included, so two runs can differ in nothing else
// they are told. Callers may append further flags to the string.
std::string scriptedRun(const std::string& trace) {
  return "--headless --content " + fixtures() + " --scene Core_Runner --script " + fixtures() +
         "/scripts/runner.script --trace " + trace + " --seed 7";
}

TEST(Runner, SameScriptAndSeedGiveTheSameTraceByteForByte) {
  std::string dir = ::testing::TempDir();
  // The runs write to separate files, so the second cannot replace what the first is compared
  // with.
  RunResult first = run(scriptedRun(dir + "/trace1.jsonl"));
  RunResult second = run(scriptedRun(dir + "/trace2.jsonl"));
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_EQ(second.status, 0) << second.output;
  std::string a = readFile(dir + "/trace1.jsonl"), b = readFile(dir + "/trace2.jsonl");
  // Two empty traces would be equal, so the comparison needs this check to mean anything.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // The trace shows what the script did: the sound of the box, and a page view two pages on.
  EXPECT_NE(a.find("\"event\":\"sceneLoaded\""), std::string::npos);
  EXPECT_NE(a.find("\"clip\":\"button\""), std::string::npos);
  EXPECT_NE(a.find("\"object\":\"Canvas/Pages/Content\""), std::string::npos);
  // Two pages of 1280 to the left make -2560. Only the first coordinate is matched.
  EXPECT_NE(a.find("\"position\":[-2560.0"), std::string::npos) << a;
}

// For 1280x720 the middle is (640, 360), so the button's centre is (1140, 660); taking off half
// its size, 80 and 40, gives (1060, 620). For 720x1280 the same sum gives (780, 900), right of the
// 720 wide window: the rect is reported as it lies, not clipped to the screen.
TEST(Runner, ADumpOfAUiObjectGivesItsRectOnScreenFromTheTopLeft) {
  struct Case {
    const char* window;
    const char* rect;  // the Next button: 160 x 80, its centre 500 right of and 300 below the middle
  } cases[] = {
      {"1280x720", "\"screenRect\":[1060.0,620.0,160.0,80.0]"},
      {"720x1280", "\"screenRect\":[780.0,900.0,160.0,80.0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::string trace = ::testing::TempDir() + "/dump.jsonl";
    RunResult r = run(scriptedRun(trace) + " --window " + c.window);
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> lines = fb::test::traceLines(readFile(trace), {"\"dump\"", "Canvas/Next"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.rect), std::string::npos) << lines[0];
  }
}

// The three recorded frames bring the clock to 0.05, 0.25 and 0.26. From there 1/60 is added per
// frame: 0.277, 0.293, 0.31. The dump asked for at 0.3 therefore falls in frame 6.
TEST(Runner, ARecordingsFramesReplayAtTheirRecordedLengthsThenAtOneOverFps) {
  const std::string dir = ::testing::TempDir();
  {
    // The inner block closes the stream, so the script is fully written before the runner opens
    // it.
    std::ofstream script(dir + "/paced.script");
    script << "at 0.05 frame 0.05\nat 0.25 frame 0.2\nat 0.26 frame 0.01\nat 0.26 dump Canvas/Next\n"
              "at 0.3 dump Box\n";
  }
  RunResult r = run("--headless --content " + fixtures() + " --scene Core_Runner --script " + dir +
                    "/paced.script --fps 60 --trace " + dir + "/paced.jsonl");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string trace = readFile(dir + "/paced.jsonl");
  std::vector<std::string> recorded = fb::test::traceLines(trace, {"\"dump\"", "Canvas/Next"});
  std::vector<std::string> after = fb::test::traceLines(trace, {"\"dump\"", "\"object\":\"Box\""});
  ASSERT_EQ(recorded.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  // The dump shares its time with the third frame and must see that frame finished, not wait for a
  // fourth.
  EXPECT_NE(recorded[0].find("\"frame\":3,"), std::string::npos) << recorded[0];
  EXPECT_NE(recorded[0].find("\"t\":0.26}"), std::string::npos) << recorded[0];
  // Three frames of 1/60 after the recorded ones: the first clock at 0.3 or past it.
  EXPECT_NE(after[0].find("\"frame\":6,"), std::string::npos) << after[0];
  EXPECT_NE(after[0].find("\"t\":0.31}"), std::string::npos) << after[0];
}

TEST(Runner, BadScriptLinesAreRefusedWithTheirLineNumber) {
  RunResult order = run("--headless --content " + fixtures() + " --scene Core_Runner --script " + fixtures() +
                        "/scripts/bad_order.script");
  EXPECT_EQ(order.status, 1);
  EXPECT_NE(order.output.find("bad_order.script:2: steps must be in time order"), std::string::npos) << order.output;
  RunResult command = run("--headless --content " + fixtures() + " --scene Core_Runner --script " + fixtures() +
                          "/scripts/bad_command.script");
  EXPECT_EQ(command.status, 1);
  EXPECT_NE(command.output.find("bad_command.script:2: unknown command 'frobnicate'"), std::string::npos)
      << command.output;
}

// A --frames count beyond an int wrapped around: 4294967297 took the screenshot after one frame.
TEST(Runner, UnknownOrMalformedFlagsPrintTheUsageAndExitWithTwo) {
  // Covers unknown flags, missing values, text for a number, half a size, negative and huge
  // values, and flags refused in their combination. 1000000001 still fits an int, so it has to be
  // stopped by a limit and not by the overflow check.
  for (const char* args : {"--frobnicate", "--fps", "--fps zero", "--window 12", "--seconds -1", "--seconds 1e300", "--after 1e7", "--frames 3",
                           "--level", "--headless --record r.script", "--screenshot s.png --frames 4294967297", "--screenshot s.png --frames 1000000001"}) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.output.find("usage: fixbench"), std::string::npos) << args;
  }
  RunResult help = run("--help");
  // Asking for help is no error, so the exit status is 0.
  EXPECT_EQ(help.status, 0);
  for (const char* flag : {"--headless", "--content", "--scene", "--level", "--script", "--trace", "--seconds", "--fps", "--seed",
                           "--data-dir", "--window", "--fullscreen", "--mute", "--record", "--screenshot", "--frames", "--after"})
    EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
}

// The message has to lead to the spot: the scene file and the path of the object within it.
TEST(Runner, ABrokenSceneIsReportedNotRun) {
  RunResult r = run("--headless --content " + fixtures() + "/broken --scene WrongType");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("scenes/WrongType.json: object 'A/B'"), std::string::npos) << r.output;
}

}  // namespace
