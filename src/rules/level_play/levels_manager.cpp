/*
 * Turns a win into stored progress: LevelCompleted passes the selected level to
 * UnlockAndSetNextLevel, which unlocks the index after it and either advances the mode's
 * next-level key or, past the last level, switches mode through ModeCompleted. GetNextLevel later
 * reads that key back and turns the index into a record. Progress is keyed by mode name and list
 * position, so reordering a catalogue hands saved unlocks, stars and times to other levels.
 */
#include "level_play/levels_manager.hpp"

#include <algorithm>

#include "level_play/app_data_manager.hpp"
#include "platform/singleton.hpp"
#include "platform/engine.hpp"

namespace game {

fb::Ref<LevelsManager> LevelsManager::Instance;

namespace {

/// The mode that follows `type` in the cycle PC -> LAPTOP -> MOBILE -> PC.
bool followingMode(LevelType type, LevelType& next) {
  switch (type) {
    case LevelType::PC: next = LevelType::LAPTOP; return true;
    case LevelType::LAPTOP: next = LevelType::MOBILE; return true;
    case LevelType::MOBILE: next = LevelType::PC; return true;
  }
  return false;
}

std::string nextLevelKey(LevelType type) { return std::string("Next") + levelTypeName(type) + "Level"; }

}  // namespace

void LevelsManager::describe(fb::TypeBuilder<LevelsManager>& t) {
  // currentSelectedLevel is chosen at run time from the catalogue; authoring it would give a
  // record that is in no list.
  t.FB_FIELD(pcLevels)
      .FB_FIELD(mobileLevels)
      .FB_FIELD(laptopLevels)
      .FB_FIELD(isTesting)
      .FB_FIELD(currentLevelNumber);
}

void LevelsManager::onCreate() {
  // A duplicate stops here, before it marks its object to survive scene loads or selects a test
  // level.
  if (!fb::claimSingleton(Instance, *this)) return;
  engine().world().keepAcrossLoads(&gameObject());
  if (isTesting) currentSelectedLevel = pcLevels.at(currentLevelNumber);
}

void LevelsManager::onStart() {
  UnlockLevel(mobileLevels.at(0));
  UnlockLevel(laptopLevels.at(0));
  UnlockLevel(pcLevels.at(0));
}

const LevelsList* LevelsManager::levelsOf(LevelType type) const {
  switch (type) {
    case LevelType::PC: return &pcLevels;
    case LevelType::MOBILE: return &mobileLevels;
    case LevelType::LAPTOP: return &laptopLevels;
  }
  return nullptr;
}

int LevelsManager::GetLevelIndex(const std::shared_ptr<Level>& level) const {
  if (!level) return -1;
  const LevelsList* list = levelsOf(level->type);
  return list ? list->IndexOf(level.get()) : 0;
}

// Takes the index separately so that UnlockAndSetNextLevel can build the key of the following
// level, which may have no record.
std::string LevelsManager::levelKey(const Level& level, int index, const char* suffix) const {
  return std::string(levelTypeName(level.type)) + "Level" + std::to_string(index) + suffix;
}

std::string LevelsManager::levelKey(const Level& level, const char* suffix) const {
  const LevelsList* list = levelsOf(level.type);
  return levelKey(level, list ? list->IndexOf(&level) : 0, suffix);
}

void LevelsManager::UnlockLevel(const std::shared_ptr<Level>& level) {
  if (level) engine().store().setInt(levelKey(*level, "Unlocked"), 1);
}

bool LevelsManager::IsLevelUnlocked(const std::shared_ptr<Level>& level) const {
  return level && engine().store().getInt(levelKey(*level, "Unlocked"), 0) == 1;
}

void LevelsManager::LevelCompleted() {
  if (!currentSelectedLevel) {
    engine().log("LevelsManager: no level is selected; the completion is not recorded");
    return;
  }
  UnlockAndSetNextLevel(currentSelectedLevel);
}

void LevelsManager::UnlockAndSetNextLevel(const std::shared_ptr<Level>& level) {
  const LevelsList* list = levelsOf(level->type);
  if (!list) return;
  const int next = GetLevelIndex(level) + 1;
  fb::KeyValueStore& store = engine().store();
  // Written even past the end: winning index 9 of 10 levels unlocks index 10, so a level appended
  // there later is already open.
  store.setInt(levelKey(*level, next, "Unlocked"), 1);
  if (next < list->Count()) {
    // Follows the level just won, not the furthest one reached: winning index 2 again stores 3,
    // even if 7 was stored before.
    store.setInt(nextLevelKey(level->type), next);
    return;
  }
  // The last level of its mode: the game moves on to the following mode, from its first level.
  ModeCompleted(level);
  AppDataManager* appData = AppDataManager::Instance.get();
  if (!appData) {
    engine().log("LevelsManager: no AppDataManager; the mode cannot move on");
    return;
  }
  appData->SetSHOW_FOOTSTEP(0);
  // ModeCompleted has already changed currentGameMode, so this rewinds the mode being entered, not
  // the one just finished. Finishing PC sets the laptop mode's next level to 0 and leaves its
  // unlocks, stars and times alone.
  store.setInt(nextLevelKey(appData->currentGameMode), 0);
}

void LevelsManager::ModeCompleted(const std::shared_ptr<Level>& level) {
  LevelType next{};
  if (!level || !followingMode(level->type, next)) return;
  if (AppDataManager* appData = AppDataManager::Instance.get()) appData->currentGameMode = next;
}

std::shared_ptr<Level> LevelsManager::GetNextLevel(LevelType type) const {
  const LevelsList* list = levelsOf(type);
  // Must come before the clamp: an empty list would give it an upper bound of -1, below the lower
  // bound, which std::clamp does not allow.
  if (!list || list->Count() == 0) return nullptr;
  const int stored = engine().store().getInt(nextLevelKey(type), 0);
  // A stored index past the catalogue (a level unlocked but not authored) plays the last authored one.
  const int index = std::clamp(stored, 0, list->Count() - 1);
  // The stored index is left as it is. With 10 levels a stored 12 plays index 9, and plays 12
  // itself once the catalogue is long enough.
  if (index != stored)
    engine().log("LevelsManager: " + nextLevelKey(type) + " is " + std::to_string(stored) + " but the " +
                 levelTypeName(type) + " catalogue has " + std::to_string(list->Count()) + " levels; level " +
                 std::to_string(index) + " is played");
  return list->at(index);
}

int LevelsManager::GetLevelStarsAchieved(const std::shared_ptr<Level>& level) const {
  return level ? engine().store().getInt(levelKey(*level, "StarsAchieved"), 0) : 0;
}

// Overwrites the stored count even with a lower one; keeping the best result is up to the caller.
void LevelsManager::SetLevelStarsAchieved(const std::shared_ptr<Level>& level, int stars) {
  if (level) engine().store().setInt(levelKey(*level, "StarsAchieved"), stars);
}

float LevelsManager::GetLevelTime(const std::shared_ptr<Level>& level) const {
  return level ? engine().store().getFloat(levelKey(*level, "TimeCompleted"), 0) : 0;
}

void LevelsManager::SetLevelTime(const std::shared_ptr<Level>& level, float seconds) {
  if (level) engine().store().setFloat(levelKey(*level, "TimeCompleted"), seconds);
}

FB_REGISTER_COMPONENT(LevelsManager)

}  // namespace game
