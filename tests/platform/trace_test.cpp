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

namespace fb {
namespace {

using nlohmann::json;

enum class Kind { String, Number, Bool, Object };

struct Field {
  const char* name;
  Kind kind;
};

struct EventShape {
  const char* event;
  std::vector<Field> fields;  // all present
  std::vector<Field> oneOf;   // exactly one of these besides (empty: none)
};

// The kinds and fields docs/architecture.md lists under "The trace".
const std::vector<EventShape>& documentedShapes() {
  static const std::vector<EventShape> shapes = {
      {"sceneLoaded", {{"scene", Kind::String}}, {}},
      {"activated", {{"object", Kind::String}}, {}},
      {"deactivated", {{"object", Kind::String}}, {}},
      {"sound", {{"clip", Kind::String}, {"object", Kind::String}, {"volume", Kind::Number}}, {}},
      {"haptic", {{"kind", Kind::String}}, {}},
      {"store", {{"key", Kind::String}}, {{"int", Kind::Number}, {"float", Kind::Number}, {"deleted", Kind::Bool}}},
      {"timeScale", {{"scale", Kind::Number}}, {}},
      {"link", {{"url", Kind::String}}, {}},
      {"log", {{"text", Kind::String}}, {}},
      {"adsCall", {{"call", Kind::String}}, {}},
      {"adsReport", {{"report", Kind::String}}, {}},
      {"dump", {{"object", Kind::String}, {"state", Kind::Object}}, {}},
  };
  return shapes;
}

bool isKind(const json& value, Kind kind) {
  switch (kind) {
    case Kind::String: return value.is_string();
    case Kind::Number: return value.is_number();
    case Kind::Bool: return value.is_boolean();
    case Kind::Object: return value.is_object();
  }
  return false;
}

bool hasSixDecimalsAtMost(double value) { return std::round(value * 1e6) / 1e6 == value; }

/// Every number in `value`, also inside objects and arrays, is rounded to six decimals.
bool numbersRounded(const json& value) {
  if (value.is_number_float()) return hasSixDecimalsAtMost(value.get<double>());
  if (value.is_structured())
    for (const json& item : value)
      if (!numbersRounded(item)) return false;
  return true;
}

/// What is wrong with one line against its documented shape; empty when nothing is.
std::string problemsWith(const json& line) {
  std::string problems;
  auto problem = [&](const std::string& what) { problems += what + "; "; };
  if (!line.contains("t") || !line["t"].is_number()) problem("no number t");
  if (!line.contains("frame") || !line["frame"].is_number_integer() || line["frame"].get<long>() < 0)
    problem("no frame number");
  if (!line.contains("event") || !line["event"].is_string()) return problems + "no event name";
  if (!numbersRounded(line)) problem("a number with more than six decimals");

  const std::string event = line["event"].get<std::string>();
  const EventShape* shape = nullptr;
  for (const EventShape& s : documentedShapes())
    if (event == s.event) shape = &s;
  if (!shape) return problems + "undocumented event '" + event + "'";

  std::set<std::string> allowed = {"t", "frame", "event"};
  for (const Field& f : shape->fields) {
    allowed.insert(f.name);
    if (!line.contains(f.name)) problem(std::string("no '") + f.name + "'");
    else if (!isKind(line[f.name], f.kind)) problem(std::string("'") + f.name + "' of the wrong type");
  }
  int alternatives = 0;
  for (const Field& f : shape->oneOf) {
    allowed.insert(f.name);
    if (line.contains(f.name)) {
      ++alternatives;
      if (!isKind(line[f.name], f.kind)) problem(std::string("'") + f.name + "' of the wrong type");
    }
  }
  if (!shape->oneOf.empty() && alternatives != 1) problem("not exactly one value field");
  for (const auto& [key, value] : line.items())
    if (!allowed.count(key)) problem("undocumented field '" + key + "'");
  return problems;
}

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
    if (!problems.empty()) continue;
    seen.insert(line["event"].get<std::string>());
    const long frame = line["frame"].get<long>();
    EXPECT_GE(frame, lastFrame) << "lines come in the order of their frames: " << line.dump();
    lastFrame = frame;
    EXPECT_NEAR(line["t"].get<double>(), frame / static_cast<double>(kFps), 5e-7)
        << "t is the virtual clock of its frame: " << line.dump();
  }
  for (const EventShape& shape : documentedShapes())
    EXPECT_TRUE(seen.count(shape.event)) << "the run made no '" << shape.event << "' line";
}

class TraceTest : public test::EngineTest {};

// No game code deletes a key, so the run above never shows that shape of a store line.
TEST_F(TraceTest, StoreLinesCarryTheKeyAndExactlyOneOfIntFloatOrDeleted) {
  step();
  engine().store().setInt("LEVEL", 3);
  engine().store().setFloat("SOUND_VOLUME", 0.25f);
  engine().store().deleteKey("LEVEL");

  const std::vector<json> lines = parseLines(trace());
  ASSERT_EQ(lines.size(), 3u) << trace();
  for (const json& line : lines) EXPECT_EQ(problemsWith(line), "") << line.dump();
  EXPECT_EQ(lines[0]["int"], 3);
  EXPECT_EQ(lines[1]["float"], 0.25);
  EXPECT_EQ(lines[2]["deleted"], true);
  EXPECT_EQ(lines[2]["key"], "LEVEL");
  EXPECT_EQ(lines[2]["frame"], 1);
}

// A byte that is not UTF-8 made the JSON writer throw and ended the run.
TEST_F(TraceTest, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  loadFixtureScene("Core_Runner");
  step();
  const std::string before = trace();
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
  std::ofstream(base + ".script") << "at 0.1 click Canvas/\xffNext\n";
  test::RunResult run = test::runGame("--headless --content " + fixtures + " --scene Core_Runner --script " + base +
                                      ".script --seconds 0.5 --trace " + base + ".jsonl");
  EXPECT_EQ(run.status, 1) << "the step names no object: " << run.output;
  const std::vector<json> lines = parseLines(test::readFile(base + ".jsonl"));
  ASSERT_FALSE(lines.empty()) << run.output;
  std::size_t found = 0;
  for (const json& line : lines)
    if (line["event"] == "log" && line["text"].get<std::string>().find("Canvas/\uFFFDNext") != std::string::npos) ++found;
  EXPECT_EQ(found, 1u) << run.output;
}

}  // namespace
}  // namespace fb
