/*
 * Turns a MODE:N text into a selected level in two stages: the request is stored as a callback in
 * the start-up options, and the text is parsed and checked against the catalogue only when that
 * callback runs, since the catalogue is reached through a manager instance that may be absent. One
 * mode table drives parsing, naming and listing, so the three agree on spelling and order.
 */
#include "app/start_level.hpp"

#include <fmt/format.h>

#include <charconv>

#include "level_play/app_data_manager.hpp"
#include "level_play/levels_manager.hpp"

namespace app {

namespace {

using game::LevelType;

// The game data store's name of the gameplay scene (AppDataManager::SCENE_GAMEPLAY).
constexpr const char* kGameScene = "GamePlay";

struct ModeName {
  const char* flag;
  LevelType type;
};
// In the order the mode select shows them.
constexpr ModeName kModes[] = {{"pc", LevelType::PC}, {"laptop", LevelType::LAPTOP}, {"phone", LevelType::MOBILE}};

// Counts of 3, 1 and 0 give "pc:1 to pc:3, laptop:1, no phone levels".
std::string existingLevels(const game::LevelsManager& levels) {
  std::string list;
  for (const ModeName& mode : kModes) {
    const int count = levels.levelsOf(mode.type)->Count();
    std::string entry = count == 0   ? fmt::format("no {} levels", mode.flag)
                        : count == 1 ? fmt::format("{}:1", mode.flag)
                                     : fmt::format("{0}:1 to {0}:{1}", mode.flag, count);
    list += (list.empty() ? "" : ", ") + entry;
  }
  return list;
}

/// The mode and the 1-based number `value` names; false when it is not "MODE:N".
bool readLevel(const std::string& value, LevelType& type, int& number) {
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) return false;
  const std::string mode = value.substr(0, colon);
  const char* digits = value.data() + colon + 1;
  const char* end = value.data() + value.size();
  auto [stop, error] = std::from_chars(digits, end, number);
  // The whole rest must be a number: "pc:", "pc:2x" and an overflowing value fail here, while
  // "pc:-1" parses and is left to the caller's range check.
  if (error != std::errc{} || stop != end || digits == end) return false;
  for (const ModeName& m : kModes)
    if (mode == m.flag) return type = m.type, true;
  return false;
}

// Returns an empty string on success, otherwise the error text; both managers stay unchanged on
// failure.
std::string selectLevel(const std::string& value) {
  game::LevelsManager* levels = game::LevelsManager::Instance.get();
  game::AppDataManager* appData = game::AppDataManager::Instance.get();
  if (!levels || !appData)
    return "--level " + value + ": the first scene has no level catalogue (LevelsManager) and game data (AppDataManager)";
  LevelType type = LevelType::PC;
  int number = 0;
  const bool known = readLevel(value, type, number);
  const game::LevelsList* list = known ? levels->levelsOf(type) : nullptr;
  if (!list || number < 1 || number > list->Count())
    return "--level " + value + ": no such level; the levels are " + existingLevels(*levels);
  // Numbers start at 1 but the list at 0, so "pc:1" takes entry 0.
  levels->currentSelectedLevel = list->at(number - 1);
  appData->currentGameMode = type;
  return {};
}

}  // namespace

std::vector<std::string> catalogueLevels() {
  std::vector<std::string> names;
  const game::LevelsManager* levels = game::LevelsManager::Instance.get();
  if (!levels) return names;
  for (const ModeName& mode : kModes)
    for (int number = 1; number <= levels->levelsOf(mode.type)->Count(); ++number)
      names.push_back(levelName(mode.type, number));
  return names;
}

std::string levelName(LevelType type, int number) {
  for (const ModeName& mode : kModes)
    if (mode.type == type) return fmt::format("{}:{}", mode.flag, number);
  // A type missing from the table gets its numeric value as prefix, which readLevel does not
  // accept.
  return fmt::format("{}:{}", static_cast<int>(type), number);
}

void startInLevel(const std::string& value, fb::StartupOptions& options) {
  if (options.scene.empty()) {
    options.scene = kGameScene;
    options.sceneSource = "--level";
  }
  // The text is captured by copy because the callback outlives this call.
  options.afterFirstScene = [value](fb::Engine&) { return selectLevel(value); };
}

}  // namespace app
