// The bot: its walk planner, a shipped level won through a player's input alone, the step an
// unwinnable level is stuck on, and the flags it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/bot_path.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace {

using fb::test::readFile;
using fb::test::RunResult;
using testing::HasSubstr;

std::string temp(const std::string& name) { return ::testing::TempDir() + "/" + name; }

// A 4 x 4 floor split by a wall at x = 2 with one gap, 3 <= z <= 3.6.
bool wallWithGap(fb::Vec2 p) { return std::abs(p.x - 2) < 0.2f && !(p.y >= 3 && p.y <= 3.6f); }

TEST(BotPath, GoesRoundAWallThroughItsGapAndNeverAcrossABlockedCell) {
  app::PathPlanner planner({{0, 0}, {4, 4}}, 0.1f, wallWithGap);
  auto inGoal = [](fb::Vec2 p) { return p.x > 3.5f && p.y < 1; };
  const auto way = planner.plan({0.5f, 0.5f}, {3.75f, 0.5f}, 0.6f, inGoal);
  ASSERT_TRUE(way.has_value());
  ASSERT_FALSE(way->empty());
  EXPECT_TRUE(inGoal(way->back()));
  fb::Vec2 from{0.5f, 0.5f};
  bool throughGap = false;
  for (fb::Vec2 to : *way) {
    for (float t = 0; t <= 1; t += 0.01f) {
      const fb::Vec2 p = from + (to - from) * t;
      EXPECT_FALSE(wallWithGap(p)) << "crosses the wall at " << p.x << "," << p.y;
      throughGap = throughGap || (std::abs(p.x - 2) < 0.2f);
    }
    from = to;
  }
  EXPECT_TRUE(throughGap);
}

TEST(BotPath, AGoalInsideClosedWallsHasNoWay) {
  // A closed ring of wall around (3, 3).
  auto box = [](fb::Vec2 p) {
    const fb::Vec2 d = glm::abs(p - fb::Vec2(3, 3));
    return std::max(d.x, d.y) < 0.8f && std::max(d.x, d.y) >= 0.5f;
  };
  app::PathPlanner planner({{0, 0}, {4, 4}}, 0.1f, box);
  auto inGoal = [](fb::Vec2 p) { return std::abs(p.x - 3) < 0.3f && std::abs(p.y - 3) < 0.3f; };
  EXPECT_FALSE(planner.plan({0.5f, 0.5f}, {3, 3}, 0.5f, inGoal).has_value());
}

// A bot that moved the level on by calling the game itself would leave out the interactions'
// own events: each of them only follows the input a player gives.
TEST(Bot, WinsTheFirstPcLevelWithThreeStarsThroughInputAloneAndTheSameWayEveryTime) {
  const RunResult first = fb::test::runGame("--headless --bot pc:1 --json --trace " + temp("bot_a.jsonl"));
  const RunResult again = fb::test::runGame("--headless --bot pc:1 --json --trace " + temp("bot_b.jsonl"));
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_THAT(first.output, testing::ContainsRegex(
      R"(\{"level":"pc:1","won":true,"stars":3,"seconds":[0-9.]+,"limit":[0-9]+,"inputs":[1-9][0-9]*\})"));
  const std::string trace = readFile(temp("bot_a.jsonl"));
  EXPECT_EQ(trace, readFile(temp("bot_b.jsonl")));
  const std::vector<std::string> order = {
      R"("event":"itemPicked","frame")",       R"("event":"itemDropped","frame")",
      R"("event":"partSnapped","frame")",      R"("object":"Levels/PC0/RamJobA/Stick")",
      R"("event":"partSnapped","frame")",      R"("object":"Levels/PC0/RamJobB/Stick")",
      R"("event":"deviceScreenFinished")",     R"("object":"Canvas/Win")"};
  std::size_t at = 0;
  for (const std::string& needle : order) {
    const std::size_t found = trace.find(needle, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << needle;
    at = found + needle.size();
  }
  EXPECT_THAT(trace, testing::Not(HasSubstr("advance ignored")));
  EXPECT_THAT(trace, testing::Not(HasSubstr("advance refused")));
}

// A stillness count kept from before the screwdriver's spin let the bot tap it again the frame
// it was free, before it flew on: two screws were driven by overlapping cycles.
TEST(Bot, DrivesEachScrewOfTheBatterySwapWithATapOfItsOwn) {
  const RunResult run = fb::test::runGame("--headless --bot laptop:4 --trace " + temp("bot_screws.jsonl"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string trace = readFile(temp("bot_screws.jsonl"));
  std::size_t at = 0;
  for (int screw = 1; screw <= 4; ++screw) {
    const std::string needle = R"("screw":)" + std::to_string(screw) + ",";
    const std::size_t found = trace.find(needle, at);
    ASSERT_NE(found, std::string::npos) << "screw " << screw << " was not driven on a tap of its own";
    at = found;
  }
  EXPECT_THAT(trace, testing::Not(HasSubstr(R"("screw":5,)")));
}

TEST(Bot, AnUnwinnableLevelExitsWithOneNamingTheStepItIsStuckOn) {
  const RunResult run = fb::test::runGame("--headless --content " + fb::test::EngineTest::fixturesDir() +
                                          " --scene PL_Win --bot pc:2");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("pc:2       no"));
  EXPECT_THAT(run.output, HasSubstr("--bot pc:2: stuck on task 0 of 2 (\"Find the fault\"): the level's time ran out"));
}

TEST(Bot, RefusesFlagsThatDoNotGoWithIt) {
  struct Case {
    std::string args, message;
    int status;
  };
  const Case cases[] = {
      {"--bot pc:1", "--bot runs headless", 2},
      {"--headless --json", "--json goes with --bot", 2},
      {"--headless --bot pc:1 --script x.script", "it does not go with --script", 2},
      {"--headless --bot pc:1 --monkey 3", "it does not go with --monkey", 2},
      {"--headless --bot pc:1 --seconds 5", "it does not go with --seconds", 2},
      {"--headless --bot pc:1 --data-dir /tmp", "it does not go with --data-dir", 2},
      {"--headless --bot all --trace t.jsonl", "--trace goes with --bot of one level", 2},
      {"--headless --bot pc:99", "--level pc:99: no such level", 1},
  };
  for (const Case& c : cases) {
    const RunResult run = fb::test::runGame(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.message)) << c.args;
  }
}

}  // namespace
