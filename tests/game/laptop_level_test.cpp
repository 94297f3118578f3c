// Laptop level 1's data: the turn it asks for cannot be left out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace {

const std::string kSolution = std::string(FIXBENCH_SOURCE_DIR) + "/tests/solutions/laptop-4.script";

/// The solution with every line holding `cut` left out.
std::string solutionWithout(const std::string& cut, const std::string& path) {
  std::istringstream in(fb::test::readFile(kSolution));
  std::ofstream out(path);
  int dropped = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(cut) != std::string::npos) ++dropped;
    else out << line << "\n";
  }
  EXPECT_EQ(dropped, 1) << "the solution no longer holds '" << cut << "'";
  return path;
}

// A camera view or lid that let the power button be tapped from the start would make the turn
// (the level's only MoveCamera step) skippable.
TEST(LaptopLevelOne, ThePowerButtonCannotBePressedUntilTheLaptopIsTurnedRound) {
  const std::string dir = ::testing::TempDir();
  const std::string script = solutionWithout("drag 200,500 560,500", dir + "/laptop_no_turn.script");
  const std::string trace = dir + "/laptop_no_turn.jsonl";
  auto run = fb::test::runGame("--headless --level laptop:4 --data-dir " + dir + "/laptop_no_turn_data --script " +
                               script + " --seconds 80 --trace " + trace);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string t = fb::test::readFile(trace);
  EXPECT_FALSE(fb::test::traceLines(t, {"\"glow\"", "PowerOn/PowerKey/Cap"}).empty()) << "the turn step never started";
  EXPECT_TRUE(fb::test::traceLines(t, {"\"partSeated\"", "PowerKey"}).empty());
  EXPECT_TRUE(fb::test::traceLines(t, {"\"activated\"", "\"Canvas/Win\""}).empty());
}

}  // namespace
