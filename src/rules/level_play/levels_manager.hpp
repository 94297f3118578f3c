#pragma once
// The level progression store: the catalogue of the three modes and the player's progress.
#include <memory>
#include <string>

#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Lives for the whole run (kept across scene loads; a later copy destroys itself). Progress is
/// kept in the key-value store under keys built from the level's mode name and its index in
/// its mode's list: "<MODE>Level<i>Unlocked", "<MODE>Level<i>StarsAchieved",
/// "<MODE>Level<i>TimeCompleted" (float) and "Next<MODE>Level". Unlocking only ever adds levels.
class LevelsManager : public fb::Component {
  FB_COMPONENT(LevelsManager)
 public:
  static fb::Ref<LevelsManager> Instance;

  LevelsList pcLevels;
  LevelsList mobileLevels;
  LevelsList laptopLevels;
  /// The level the next gameplay scene plays: a record of the catalogue, shared by identity.
  std::shared_ptr<Level> currentSelectedLevel;
  bool isTesting = false;      // select pcLevels[currentLevelNumber] when created
  int currentLevelNumber = 0;  // also a counter of the level select screen

  static void describe(fb::TypeBuilder<LevelsManager>& t);

  void onCreate() override;
  /// Unlocks the first level of each mode, at every start of the app.
  void onStart() override;

  /// Position of `level` in its mode's list by identity; -1 when absent (or null), 0 for a
  /// type outside the three modes.
  int GetLevelIndex(const std::shared_ptr<Level>& level) const;
  bool IsLevelUnlocked(const std::shared_ptr<Level>& level) const;
  /// Records a win of `currentSelectedLevel`: unlocks the following level and makes it the
  /// mode's next level; after a mode's last level the game moves on to the following mode.
  void LevelCompleted();
  /// The level the mode continues with: a stored index outside the catalogue gives its nearest
  /// end (logged); null only for a mode without levels.
  std::shared_ptr<Level> GetNextLevel(LevelType type) const;
  /// Makes the mode after the level's mode current: PC -> LAPTOP -> MOBILE -> PC.
  void ModeCompleted(const std::shared_ptr<Level>& level);
  int GetLevelStarsAchieved(const std::shared_ptr<Level>& level) const;
  void SetLevelStarsAchieved(const std::shared_ptr<Level>& level, int stars);
  float GetLevelTime(const std::shared_ptr<Level>& level) const;
  void SetLevelTime(const std::shared_ptr<Level>& level, float seconds);

  /// The list of a mode; null for a type outside the three modes.
  const LevelsList* levelsOf(LevelType type) const;

 private:
  void UnlockLevel(const std::shared_ptr<Level>& level);
  void UnlockAndSetNextLevel(const std::shared_ptr<Level>& level);
  /// mode name + "Level" + index + suffix.
  std::string levelKey(const Level& level, int index, const char* suffix) const;
  std::string levelKey(const Level& level, const char* suffix) const;
};

}  // namespace game
