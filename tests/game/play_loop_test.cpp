// A level played in the headless runner from its first task to the win screen, and in a second
// run to the failure and a revive by a rewarded video: what the trace must show.
#include <gtest/gtest.h>

#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace {

using fb::test::traceLines;

std::string play(const std::string& scene, const std::string& script) {
  std::string dir = fb::test::EngineTest::fixturesDir();
  std::string trace = ::testing::TempDir() + "/" + scene + ".jsonl";
  auto result = fb::test::runGame("--headless --content " + dir + " --scene " + scene + " --script " + dir +
                                  "/scripts/" + script + " --trace " + trace);
  EXPECT_EQ(result.status, 0) << result.output;
  return fb::test::readFile(trace);
}

/// Index of the first line holding all needles at or after `from`; fails the test when none.
std::size_t expectAfter(const std::string& trace, std::size_t from, const std::vector<std::string>& needles) {
  std::size_t at = std::string::npos;
  std::size_t lineStart = from;
  while (lineStart < trace.size()) {
    std::size_t end = trace.find('\n', lineStart);
    std::string line = trace.substr(lineStart, end - lineStart);
    bool all = true;
    for (const std::string& n : needles) all = all && line.find(n) != std::string::npos;
    if (all) {
      at = lineStart;
      break;
    }
    if (end == std::string::npos) break;
    lineStart = end + 1;
  }
  std::string joined;
  for (const std::string& n : needles) joined += n + " ";
  EXPECT_NE(at, std::string::npos) << "no line with " << joined << "after offset " << from;
  return at == std::string::npos ? trace.size() : at + 1;
}

TEST(PlayLoop, AQuickLevelIsWonWithCoinsStarsAndAnInterstitialOnTheWayToTheNextLevel) {
  std::string t = play("PL_Win", "pl_win.script");
  std::size_t at = expectAfter(t, 0, {"\"activated\"", "Stage/Canvas/HUD\""});
  at = expectAfter(t, at, {"\"activated\"", "Stage/Levels/Quick/Task0"});
  at = expectAfter(t, at, {"\"activated\"", "Stage/Levels/Quick/Task2"});  // the PC-on button advanced
  at = expectAfter(t, at, {"\"timeScale\"", "0.1"});                          // the win's slow motion
  at = expectAfter(t, at, {"\"store\"", "NextPCLevel", "\"int\":1"});
  at = expectAfter(t, at, {"\"activated\"", "Stage/Canvas/Win\""});
  at = expectAfter(t, at, {"\"store\"", "PCLevel0StarsAchieved", "\"int\":3"});
  at = expectAfter(t, at, {"\"haptic\"", "Success"});
  at = expectAfter(t, at, {"\"store\"", "\"COINS\""});
  at = expectAfter(t, at, {"\"dump\"", "EARNED CASH: "});
  at = expectAfter(t, at, {"\"adsCall\"", "show Interstitial_Android"});
  expectAfter(t, at, {"\"sceneLoaded\"", "PL_Win"});
  // The coins were credited exactly once: 500 at the start plus the reward on the screen.
  EXPECT_EQ(traceLines(t, {"\"store\"", "\"COINS\""}).size(), 1u);
}

TEST(PlayLoop, ALevelThatRunsOutOfTimeIsRevivedByACompletedRewardedVideo) {
  std::string t = play("PL_Fail", "pl_fail.script");
  std::size_t at = expectAfter(t, 0, {"\"activated\"", "Stage/Levels/Slow/Task0"});
  at = expectAfter(t, at, {"\"timeScale\"", "0.1"});
  at = expectAfter(t, at, {"\"activated\"", "Stage/Canvas/Revive\""});
  at = expectAfter(t, at, {"\"haptic\"", "Failure"});
  at = expectAfter(t, at, {"\"timeScale\"", "\"scale\":0.0"});
  at = expectAfter(t, at, {"\"adsCall\"", "show Rewarded_Android"});
  at = expectAfter(t, at, {"\"adsReport\"", "showComplete Rewarded_Android Completed"});
  at = expectAfter(t, at, {"\"deactivated\"", "Stage/Canvas/Revive\""});
  at = expectAfter(t, at, {"\"activated\"", "Stage/Canvas/HUD\""});
  // A second after the revive the countdown shows the full time less one tick.
  expectAfter(t, at, {"\"dump\"", "Stage/Game", "\"isLevelFailed\":false", "\"timer\":21.0"});
  EXPECT_TRUE(traceLines(t, {"\"activated\"", "Stage/Canvas/Lose\""}).empty()) << "the revive offer came first";
}

}  // namespace
