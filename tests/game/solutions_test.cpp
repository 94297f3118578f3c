// The shipped levels' worked examples (tests/solutions) win them through the player's input alone,
// and tapping everywhere on the screen for a level's whole time wins none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"
#include "support/trace_shapes.hpp"

namespace {

namespace fs = std::filesystem;

struct ShippedLevel {
  std::string name;  // as the solution files and --level spell it: "pc-1" and "pc:1"
  std::string flag;
  float levelTime = 0;
};

void PrintTo(const ShippedLevel& level, std::ostream* out) { *out << level.flag; }

std::string contentDir() { return fb::test::EngineTest::fixturesDir() + "/../../content"; }
std::string solutionsDir() { return fb::test::EngineTest::fixturesDir() + "/../solutions"; }

/// The catalogue's levels, mode by mode, as the level select numbers them.
std::vector<ShippedLevel> shippedLevels() {
  std::ifstream in(contentDir() + "/templates/LevelCatalogue.json");
  const nlohmann::json catalogue = nlohmann::json::parse(in)["object"]["components"][0];
  std::vector<ShippedLevel> levels;
  for (auto [list, mode] : {std::pair{"pcLevels", "pc"}, {"laptopLevels", "laptop"}, {"mobileLevels", "phone"}}) {
    int n = 0;
    for (const auto& level : catalogue[list])
      ++n, levels.push_back({fmt::format("{}-{}", mode, n), fmt::format("{}:{}", mode, n), level["levelTime"].get<float>()});
  }
  return levels;
}

bool won(const std::string& trace) {
  return !fb::test::traceLines(trace, {"\"activated\"", "\"Canvas/Win\""}).empty();
}

fb::test::RunResult play(const ShippedLevel& level, const std::string& script, const std::string& trace,
                         float seconds) {
  return fb::test::runGame(fmt::format("--headless --level {} --script '{}' --seconds {} --trace '{}'", level.flag,
                                       script, seconds, trace));
}

// The bot wins every level in CI; these scripts are the levels' worked examples, played as written.
TEST(ShippedLevels, EachSolutionScriptWinsItsLevelFromAFreshStart) {
  int played = 0;
  for (const ShippedLevel& level : shippedLevels()) {
    SCOPED_TRACE(level.name);
    const std::string script = solutionsDir() + "/" + level.name + ".script";
    if (!fs::exists(script)) continue;
    ++played;
    const std::string trace = ::testing::TempDir() + "/solution-" + level.name + ".jsonl";
    const fb::test::RunResult run = play(level, script, trace, level.levelTime);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string t = fb::test::readFile(trace);
    EXPECT_TRUE(won(t)) << "the script does not win its level within the level's time";
    EXPECT_TRUE(fb::test::traceLines(t, {"\"activated\"", "\"Canvas/Lose\""}).empty());
    std::istringstream lines(t);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(fb::test::problemsWith(nlohmann::json::parse(line)), "") << line;
  }
  EXPECT_GE(played, 5) << "the first level of each mode and PC 2 and 3 have scripts";
}

class TappingEverywhere : public ::testing::TestWithParam<ShippedLevel> {};

// The levels used to be a row of HUD buttons that any tapping finished.
TEST_P(TappingEverywhere, ManyTimesASecondForTheWholeLevelTimeDoesNotWinIt) {
  constexpr int kColumns = 16, kRows = 9;
  constexpr double kTapEvery = 0.05;
  const ShippedLevel& level = GetParam();
  const std::string script = ::testing::TempDir() + "/taps-" + level.name + ".script";
  {
    std::ofstream out(script);
    int tap = 0;
    for (double at = 0.5; at < level.levelTime; at += kTapEvery, ++tap) {
      const int cell = tap % (kColumns * kRows);
      const float x = (cell % kColumns + 0.5f) * 1280.0f / kColumns;
      const float y = (cell / kColumns + 0.5f) * 720.0f / kRows;
      out << fmt::format("at {:.3f} press {:.1f} {:.1f}\nat {:.3f} release\n", at, x, y, at + 0.02);
    }
  }
  const std::string trace = ::testing::TempDir() + "/taps-" + level.name + ".jsonl";
  const fb::test::RunResult run = play(level, script, trace, level.levelTime + 5);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(won(fb::test::readFile(trace)));
}

// One case a level, so the runs spread over the test runner's jobs.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, TappingEverywhere, ::testing::ValuesIn(shippedLevels()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
