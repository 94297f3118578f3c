// The trace keeps the promises of docs/architecture.md: every line carries `t`, `frame`, `event`
// and exactly the fields of its kind. A run of the real binary makes every kind happen; its lines
// are parsed back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"
#include "support/trace_shapes.hpp"

namespace fb {
namespace {

using nlohmann::json;
using test::documentedShapes;
using test::EventShape;
using test::problemsWith;

// Parsing is told not to throw, so a bad line is reported and skipped and the rest are still read.
// Skipping shifts later indexes, which is why callers check the size before they index.
std::vector<json> parseLines(const std::string& trace) {
  std::vector<json> lines;
  std::istringstream in(trace);
  for (std::string text; std::getline(in, text);) {
    json line = json::parse(text, nullptr, false);
    if (line.is_discarded()) ADD_FAILURE() << "not JSON: " << text;
    else lines.push_back(std::move(line));
  }
  return lines;
}

TEST(TraceRun, EveryKindCarriesItsTimeFrameAndDocumentedFields) {
  const std::string fixtures = test::EngineTest::fixturesDir();
  // Other checkouts may run this test at the same time: the file is this process's own.
  const std::string path = ::testing::TempDir() + "/trace_events_" + std::to_string(getpid()) + ".jsonl";
  // At 50 frames a second frame 7 must carry t = 7 / 50 = 0.14. The tolerance of 5e-7 below is
  // half a unit in the sixth decimal.
  constexpr int kFps = 50;
  test::RunResult run = test::runGame("--headless --content " + fixtures + " --scene TR_Events --script " +
                                      fixtures + "/scripts/trace_events.script --fps " + std::to_string(kFps) +
                                      " --trace " + path);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<json> lines = parseLines(test::readFile(path));
  ASSERT_FALSE(lines.empty());

  std::set<std::string> seen;
  long lastFrame = 0;
  for (const json& line : lines) {
    const std::string problems = problemsWith(line);
    EXPECT_EQ(problems, "") << line.dump();
    // A line with problems may lack the event or frame that is read next, so it is left out after
    // being reported.
    if (!problems.empty()) continue;
    seen.insert(line["event"].get<std::string>());
    const long frame = line["frame"].get<long>();
    // Several lines may share a frame, so equal numbers are fine and only a step backwards fails.
    EXPECT_GE(frame, lastFrame) << "lines come in the order of their frames: " << line.dump();
    lastFrame = frame;
    EXPECT_NEAR(line["t"].get<double>(), frame / static_cast<double>(kFps), 5e-7)
        << "t is the virtual clock of its frame: " << line.dump();
  }
  // Only kinds whose source is the engine have to appear. Lines of other kinds are still checked
  // for their shape above when they occur.
  for (const EventShape& shape : documentedShapes())
    if (shape.source == test::EventSource::Engine)
      EXPECT_TRUE(seen.count(shape.event)) << "the run made no '" << shape.event << "' line";
}

// The tests of this fixture drive an engine inside the test process, while the TraceRun tests
// start the game binary and read its trace file.
class TraceTest : public test::EngineTest {};

// No game code deletes a key, so the run above never shows that shape of a store line.
TEST_F(TraceTest, StoreLinesCarryTheKeyAndExactlyOneOfIntFloatOrDeleted) {
  // One frame runs first, so the store calls fall in frame 1, which the last check expects.
  step();
  engine().store().setInt("LEVEL", 3);
  engine().store().setFloat("SOUND_VOLUME", 0.25f);
  engine().store().deleteKey("LEVEL");

  const std::vector<json> lines = parseLines(trace());
  // Three calls give three lines in call order. This must be fatal, since the checks below index
  // the vector.
  ASSERT_EQ(lines.size(), 3u) << trace();
  for (const json& line : lines) EXPECT_EQ(problemsWith(line), "") << line.dump();
  EXPECT_EQ(lines[0]["int"], 3);
  // 0.25 is exact in binary, so it survives the way from float to JSON and back and can be
  // compared for equality.
  EXPECT_EQ(lines[1]["float"], 0.25);
  EXPECT_EQ(lines[2]["deleted"], true);
  EXPECT_EQ(lines[2]["key"], "LEVEL");
  EXPECT_EQ(lines[2]["frame"], 1);
}

// A byte that is not UTF-8 made the JSON writer throw and ended the run.
TEST_F(TraceTest, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  loadFixtureScene("Core_Runner");
  step();
  // Loading the scene and the first frame may write lines of their own. Cutting off this prefix
  // later leaves the three lines made below.
  const std::string before = trace();
  // Bad bytes enter by several routes: a log text, a scene name quoted in a message, and a
  // recorded state with one in its object path and another in a value.
  engine().log("bad \xff byte");
  engine().scenes().loadScene("No\xc3Scene");
  step();
  engine().trace()->recordState("dump", "Canvas/\xfe", [](DataWriter& w) {
    w.beginObject();
    w.key("name");
    w.value(std::string_view("\x80"));
    w.endObject();
  });

  const std::vector<json> lines = parseLines(trace().substr(before.size()));
  ASSERT_EQ(lines.size(), 3u) << trace();
  EXPECT_EQ(lines[0]["text"], "bad \uFFFD byte");
  EXPECT_NE(lines[1]["text"].get<std::string>().find("'No\uFFFDScene' was not loaded"), std::string::npos)
      << lines[1].dump();
  EXPECT_EQ(lines[2]["object"], "Canvas/\uFFFD");
  EXPECT_EQ(lines[2]["state"]["name"], "\uFFFD");
}

TEST(TraceRun, AScriptNamingAnObjectWithABadByteRunsToItsEnd) {
  const std::string fixtures = test::EngineTest::fixturesDir();
  const std::string base = ::testing::TempDir() + "/trace_bad_byte_" + std::to_string(getpid());
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before the game opens it.
  std::ofstream(base + ".script") << "at 0.1 click Canvas/\xffNext\n";
  // The run lasts 0.5 seconds so that the step at 0.1 is reached with time to spare.
  test::RunResult run = test::runGame("--headless --content " + fixtures + " --scene Core_Runner --script " + base +
                                      ".script --seconds 0.5 --trace " + base + ".jsonl");
  EXPECT_EQ(run.status, 1) << "the step names no object: " << run.output;
  const std::vector<json> lines = parseLines(test::readFile(base + ".jsonl"));
  ASSERT_FALSE(lines.empty()) << run.output;
  std::size_t found = 0;
  // The event is tested first, so text is only read from log lines. The path must show up with its
  // bad byte replaced, in exactly one of them.
  for (const json& line : lines)
    if (line["event"] == "log" && line["text"].get<std::string>().find("Canvas/\uFFFDNext") != std::string::npos) ++found;
  EXPECT_EQ(found, 1u) << run.output;
}

}  // namespace
}  // namespace fb
