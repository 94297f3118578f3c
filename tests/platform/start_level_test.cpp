// `fixbench --level MODE:N` as a designer or a script starts it: the real binary and its trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace {

using fb::test::readFile;
using fb::test::RunResult;
using fb::test::traceLines;

// A content folder that has scenes but not the game's own, used to provoke refusals.
std::string fixtures() { return fb::test::EngineTest::fixturesDir(); }

TEST(StartLevel, PlaysTheNamedLevelOfItsModeLockedOrNotAndSavesNoUnlock) {
  struct Case {
    const char* level;
    // The flag counts levels from 1 and the objects from 0, so "pc:3" is PC2; the phone mode's
    // objects are named MOBILE.
    std::string levelObject;  // in the game scene
  } cases[] = {
      {"pc:1", "Levels/PC0"}, {"pc:3", "Levels/PC2"}, {"laptop:1", "Levels/LAPTOP0"}, {"phone:1", "Levels/MOBILE0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Drops the seven characters of "Levels/", leaving a folder name such as "PC0" with no slash
    // in it.
    const std::string dir = ::testing::TempDir() + "/start_level_" + c.levelObject.substr(7);
    // A store or trace left by an earlier run would change the counts below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string trace = dir + "/trace.jsonl";
    RunResult r = fb::test::runGame(std::string("--headless --level ") + c.level + " --data-dir " + dir +
                                    " --seconds 0.5 --trace " + trace);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string lines = readFile(trace);
    EXPECT_EQ(traceLines(lines, {"\"sceneLoaded\"", "\"scene\":\"GamePlay\""}).size(), 1u);
    EXPECT_EQ(traceLines(lines, {"\"activated\"", "\"object\":\"" + c.levelObject + "\""}).size(), 1u);
    // The prefix matches the level object and whatever lies under it. A second level activated by
    // mistake would raise the count.
    EXPECT_EQ(traceLines(lines, {"\"activated\"", "\"object\":\"Levels/"}).size(), 2u) << "its object and its first step";
    // Only the first level of each mode is unlocked, as at every start.
    for (const std::string& write : traceLines(lines, {"\"store\""}))
      EXPECT_NE(write.find("Level0Unlocked"), std::string::npos) << write;
  }
}

TEST(StartLevel, ABadLevelIsRefusedNamingTheFlagAndTheLevelsThereAre) {
  // In turn: below the first level, an unknown mode, past the last level of two modes, no number,
  // text after the number, and no mode.
  for (const char* level : {"pc:0", "tablet:1", "pc:99", "phone:99", "pc", "pc:1x", ":1"}) {
    SCOPED_TRACE(level);
    RunResult r = fb::test::runGame(std::string("--headless --seconds 0.1 --level ") + level);
    EXPECT_EQ(r.status, 1);
    // The bad value is repeated as typed and followed by the valid ranges, so the output alone
    // tells how to correct the call.
    EXPECT_NE(r.output.find(std::string("fixbench: --level ") + level +
                            ": no such level; the levels are pc:1 to pc:10, laptop:1 to laptop:10, phone:1 to phone:10"),
              std::string::npos)
        << r.output;
  }
}

TEST(StartLevel, AContentFolderWithoutTheGameIsRefusedNamingTheFlag) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"", "fixbench: cannot start with scene 'GamePlay' (chosen by --level)"},
      {" --scene Core_Runner", "fixbench: --level pc:1: the first scene has no level catalogue (LevelsManager)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // `c.args` is empty or begins with its own space, so it can be joined directly to the folder.
    RunResult r = fb::test::runGame("--headless --seconds 0.1 --level pc:1 --content " + fixtures() + c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

}  // namespace
