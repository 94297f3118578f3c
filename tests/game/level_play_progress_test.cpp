// The level progression store and the game data store: persistent keys, defaults, the mode
// cycle, and the rule that a second copy created by a scene reload destroys itself.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "level_play/app_data_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

// LP_Boot: 3 PC levels, 2 laptop levels, 2 mobile levels.
class ProgressTest : public fb::test::EngineTest {
 protected:
  // The first frame is part of booting, because that is when the first level of each mode is
  // unlocked. The assertion guards the accessors below, which dereference the instances unchecked.
  void boot() {
    loadFixtureScene("LP_Boot");
    step();
    ASSERT_TRUE(LevelsManager::Instance && AppDataManager::Instance);
  }
  LevelsManager& levels() { return *LevelsManager::Instance; }
  AppDataManager& appData() { return *AppDataManager::Instance; }
  fb::KeyValueStore& store() { return engine().store(); }
  // Gives -1 for a key that was never written, which tells it apart from a stored 0.
  int storedInt(const std::string& key) { return store().getInt(key, -1); }
};

TEST_F(ProgressTest, FreshInstallUnlocksTheFirstLevelOfEachModeOnTheFirstFrame) {
  loadFixtureScene("LP_Boot");
  // Loading the scene alone writes nothing; the keys appear only with the frame that follows.
  EXPECT_FALSE(store().hasKey("PCLevel0Unlocked"));
  step();
  EXPECT_EQ(storedInt("PCLevel0Unlocked"), 1);
  EXPECT_EQ(storedInt("MOBILELevel0Unlocked"), 1);
  EXPECT_EQ(storedInt("LAPTOPLevel0Unlocked"), 1);
  EXPECT_TRUE(levels().IsLevelUnlocked(levels().pcLevels.at(0)));
  EXPECT_FALSE(levels().IsLevelUnlocked(levels().pcLevels.at(1)));
  EXPECT_EQ(levels().GetNextLevel(LevelType::PC), levels().pcLevels.at(0)) << "the catalogue's own record";
}

// Winning level i unlocks i + 1 and makes it the next level of its mode. After the last level the
// game moves on from PC to LAPTOP to MOBILE and back to PC, the new mode starts again at index 0
// and SHOW_FOOTSTEP becomes 0.
TEST_F(ProgressTest, CompletingALevelUnlocksTheNextAndAfterTheLastMovesToTheFollowingMode) {
  struct Row {
    const char* what;
    LevelType mode;
    int index;
    std::map<std::string, int> stored;    // progress before the win
    std::map<std::string, int> expected;  // keys after it
    LevelType modeAfter;
    int showFootstepAfter;
    // An index into the list of modeAfter, which is not the list of the level played when the mode
    // changes.
    int nextIndexOfModeAfter;
  };
  // The replayed level 1 sets NextPCLevel to 2 although 6 was stored, so the value is overwritten
  // and not kept at its highest. A last level still unlocks the index past its list, such as
  // PCLevel3Unlocked with three levels, but leaves its own next index alone: it stays 2 for PC,
  // and the -1 in the laptop and mobile rows means the key was never written.
  const Row rows[] = {
      {"first PC level", LevelType::PC, 0, {}, {{"PCLevel1Unlocked", 1}, {"NextPCLevel", 1}}, LevelType::PC, 1, 1},
      {"middle PC level replayed", LevelType::PC, 1, {{"NextPCLevel", 6}, {"PCLevel2Unlocked", 1}},
       {{"PCLevel2Unlocked", 1}, {"NextPCLevel", 2}}, LevelType::PC, 1, 2},
      {"last PC level", LevelType::PC, 2, {{"NextPCLevel", 2}, {"NextLAPTOPLevel", 1}},
       {{"PCLevel3Unlocked", 1}, {"NextPCLevel", 2}, {"NextLAPTOPLevel", 0}}, LevelType::LAPTOP, 0, 0},
      {"last laptop level", LevelType::LAPTOP, 1, {{"NextMOBILELevel", 1}},
       {{"LAPTOPLevel2Unlocked", 1}, {"NextLAPTOPLevel", -1}, {"NextMOBILELevel", 0}}, LevelType::MOBILE, 0, 0},
      {"last mobile level", LevelType::MOBILE, 1, {{"NextPCLevel", 2}},
       {{"MOBILELevel2Unlocked", 1}, {"NextMOBILELevel", -1}, {"NextPCLevel", 0}}, LevelType::PC, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new run per row gives an empty store, so no row sees the progress of the one before. The
    // stored values go in after boot(), whose first frame writes keys of its own.
    restart(fixturesDir());
    boot();
    for (const auto& [key, value] : row.stored) store().setInt(key, value);
    // LevelCompleted() takes no arguments, so the mode and the selected level together tell it
    // what was won, and both must be set first.
    appData().currentGameMode = row.mode;
    levels().currentSelectedLevel = levels().levelsOf(row.mode)->at(row.index);

    levels().LevelCompleted();

    for (const auto& [key, value] : row.expected) EXPECT_EQ(storedInt(key), value) << key;
    EXPECT_EQ(appData().currentGameMode, row.modeAfter);
    EXPECT_EQ(appData().SHOW_FOOTSTEP(), row.showFootstepAfter);
    EXPECT_EQ(levels().GetNextLevel(appData().currentGameMode),
              levels().levelsOf(row.modeAfter)->at(row.nextIndexOfModeAfter))
        << "the next-level button's choice";
  }
}

TEST_F(ProgressTest, StoredNextIndexPastTheCatalogueGivesItsLastLevelAndSaysWhy) {
  boot();
  // There are two mobile levels, so index 7 is cut back to 1, the last one.
  store().setInt("NextMOBILELevel", 7);
  EXPECT_EQ(levels().GetNextLevel(LevelType::MOBILE), levels().mobileLevels.at(levels().mobileLevels.Count() - 1));
  ASSERT_FALSE(logLines().empty());
  // Looks only at the newest log line, so nothing that logs may come between GetNextLevel() and
  // this check.
  EXPECT_NE(logLines().back().find("NextMOBILELevel is 7"), std::string::npos) << logLines().back();
}

TEST_F(ProgressTest, StarsAndTimesAreKeptPerLevelOfEachMode) {
  boot();
  // Both records have index 1 in their own lists, so only the mode at the front of the key keeps
  // their progress apart. The laptop level must still have no stars after the mobile one got 3.
  auto mobile1 = levels().mobileLevels.at(1);
  auto laptop1 = levels().laptopLevels.at(1);
  EXPECT_EQ(levels().GetLevelStarsAchieved(mobile1), 0);
  levels().SetLevelStarsAchieved(mobile1, 3);
  levels().SetLevelTime(laptop1, 12.5f);
  EXPECT_EQ(storedInt("MOBILELevel1StarsAchieved"), 3);
  EXPECT_FLOAT_EQ(store().getFloat("LAPTOPLevel1TimeCompleted", -1), 12.5f);
  EXPECT_EQ(levels().GetLevelStarsAchieved(mobile1), 3);
  EXPECT_FLOAT_EQ(levels().GetLevelTime(laptop1), 12.5f);
  EXPECT_EQ(levels().GetLevelStarsAchieved(levels().laptopLevels.at(1)), 0);
  EXPECT_EQ(levels().GetLevelIndex(std::make_shared<Level>()), -1) << "a record in no list";
}

TEST_F(ProgressTest, GameDataReadsFixedDefaultsAndStoresUnderItsKeys) {
  boot();
  AppDataManager& data = appData();
  // Each row pairs a store key with its getter and setter as member pointers, so one loop can
  // check them all. The key need not match the method's name: RotateCamera is kept under "Drag".
  struct Row {
    const char* key;
    int (AppDataManager::*get)() const;
    void (AppDataManager::*set)(int);
    int fallback;
  };
  const Row rows[] = {{"COINS", &AppDataManager::COINS, &AppDataManager::SetCOINS, 500},
                      {"Drag", &AppDataManager::RotateCamera, &AppDataManager::SetRotateCamera, 0},
                      {"LEVEL_SESSIONS", &AppDataManager::LEVEL_SESSIONS, &AppDataManager::SetLEVEL_SESSIONS, 0},
                      {"SHOW_FOOTSTEP", &AppDataManager::SHOW_FOOTSTEP, &AppDataManager::SetSHOW_FOOTSTEP, 1},
                      {"GRAPHICS_QUALITY", &AppDataManager::GRAPHICS_QUALITY, &AppDataManager::SetGRAPHICS_QUALITY, 3},
                      {"PRIVACY_POLICY_ID", &AppDataManager::PRIVACY_POLICY_ID,
                       &AppDataManager::SetPRIVACY_POLICY_ID, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    // The getter runs before the key is looked for, which shows that reading a default does not
    // write it to the store.
    EXPECT_EQ((data.*row.get)(), row.fallback);
    EXPECT_FALSE(store().hasKey(row.key)) << "nothing is set up on first start";
    (data.*row.set)(42);
    // The setter stores 42 as given for every key, GRAPHICS_QUALITY included, so limiting a value
    // to a range is left to the callers.
    EXPECT_EQ(storedInt(row.key), 42);
    EXPECT_EQ((data.*row.get)(), 42);
  }
  EXPECT_EQ(data.currentGameMode, LevelType::PC);
  EXPECT_EQ(data.SCENE_MAIN, "MainMenu");
  EXPECT_EQ(data.SCENE_GAMEPLAY, "GamePlay");
  EXPECT_EQ(data.reviveCurrencyCost, 2000);
  EXPECT_TRUE(data.isPrivacyAccept);
}

TEST_F(ProgressTest, ReloadingTheFirstSceneKeepsTheLiveStoresAndDestroysTheCopies) {
  boot();
  AppDataManager* firstData = &appData();
  LevelsManager* firstLevels = &levels();
  // Values that differ from a new object's defaults, so a copy taking over from the live store
  // would show up in the last two checks.
  firstData->currentGameMode = LevelType::MOBILE;
  firstLevels->currentSelectedLevel = firstLevels->mobileLevels.at(1);

  loadFixtureScene("LP_Boot");
  // The copies from the second load are gone only after a frame has run.
  step();

  EXPECT_EQ(AppDataManager::Instance.get(), firstData);
  EXPECT_EQ(LevelsManager::Instance.get(), firstLevels);
  int dataCopies = 0, levelCopies = 0;
  for (const auto& root : world().roots()) {
    // Each comparison adds 1 for a root that holds the component, so a surviving copy would make
    // the count 2.
    dataCopies += root->getComponent<AppDataManager>() != nullptr;
    levelCopies += root->getComponent<LevelsManager>() != nullptr;
  }
  EXPECT_EQ(dataCopies, 1);
  EXPECT_EQ(levelCopies, 1);
  EXPECT_EQ(firstData->currentGameMode, LevelType::MOBILE);
  EXPECT_EQ(firstLevels->currentSelectedLevel, firstLevels->mobileLevels.at(1));
}

}  // namespace
}  // namespace game
