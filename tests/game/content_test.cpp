// The game's own scene data: every file loads, and the first level can be won through the UI.
#include <gtest/gtest.h>

#include "platform/content.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace {

// Built from the source root compiled in as a macro, so it names the game's own data and not the
// test fixtures.
std::string gameContent() { return std::string(FIXBENCH_SOURCE_DIR) + "/content"; }

class GameContentTest : public fb::test::EngineTest {};

TEST_F(GameContentTest, EverySceneAndTemplateLoads) {
  // Restarts the engine on the game's content, so that checkAll() examines those files.
  restart(gameContent());
  std::vector<std::string> problems = engine().content().checkAll();
  std::string all;
  // Joined into one text so that a failure prints every problem at once.
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

TEST(GameContent, TheFirstLevelIsWonFromTheMainMenuThroughItsButtons) {
  std::string trace = ::testing::TempDir() + "/first_level.jsonl";
  auto run = fb::test::runGame("--headless --script " + fb::test::EngineTest::fixturesDir() +
                               "/scripts/first_level.script --trace " + trace);
  // The trace has a fixed file name. Without this stop a run that failed could be judged by a
  // trace already lying there.
  ASSERT_EQ(run.status, 0) << run.output;
  std::string t = fb::test::readFile(trace);
  EXPECT_FALSE(fb::test::traceLines(t, {"\"sceneLoaded\"", "GamePlay"}).empty());
  EXPECT_FALSE(fb::test::traceLines(t, {"\"activated\"", "\"Canvas/Win\""}).empty()) << "no win screen";
  EXPECT_FALSE(fb::test::traceLines(t, {"\"store\"", "PCLevel1Unlocked"}).empty());
  EXPECT_FALSE(fb::test::traceLines(t, {"\"dump\"", "EARNED CASH: "}).empty());
}

}  // namespace
