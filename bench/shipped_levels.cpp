/*
 * Builds an engine on in-memory and silent backends, then readies one level to be played by its
 * script. An engine from makeGameEngine goes to startShippedLevel, which parses the script, loads
 * the scene, selects the level and attaches the player; the caller then steps the engine and polls
 * shippedLevelWon. Selection and win state go through the game's static Instance references, not
 * through the engine argument.
 */
#include "shipped_levels.hpp"

#include <fstream>
#include <sstream>
#include <vector>

#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"
#include "platform/store.hpp"

namespace fb::bench {

namespace {

std::vector<ScriptStep> solutionSteps(const std::string& name, std::string& error) {
  const std::string path = FIXBENCH_SOURCE_DIR "/tests/solutions/" + name + ".script";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ScriptStep> steps;
  // Inserting rdbuf() leaves the state of `in` alone, so !in still means the file did not open; a
  // parser message is kept in preference to the "no <path>" text.
  if (!in || !parseInputScript(text.str(), path, steps, error)) error = error.empty() ? "no " + path : error;
  return steps;
}

}  // namespace

std::unique_ptr<Engine> makeGameEngine(Vec2 screen) {
  EngineBackends backends;
  backends.store = makeMemoryStore([](const std::string&) {});
  backends.audio = std::make_unique<SilentAudioDevice>();
  backends.ads = std::make_unique<ScriptedAdsSdk>();
  backends.log = std::make_unique<DiscardLogSink>();
  EngineConfig config;
  config.contentDir = FIXBENCH_SOURCE_DIR "/content";
  // Reads contentDir, so it must follow that assignment.
  config.settings = loadGameSettings(config.contentDir + "/settings.json");
  config.screenSize = screen;
  return std::make_unique<Engine>(std::move(config), std::move(backends));
}

std::unique_ptr<ScriptPlayer> startShippedLevel(Engine& engine, const ShippedLevel& level, std::string& error) {
  std::vector<ScriptStep> steps = solutionSteps(level.solution, error);
  // Success is judged by `error` alone and nothing here clears it, so the caller must pass it in
  // empty.
  if (!error.empty()) return nullptr;
  error = engine.scenes().loadSceneNow("GamePlay");
  game::LevelsManager* levels = game::LevelsManager::Instance.get();
  if (!error.empty() || !levels || !game::AppDataManager::Instance) {
    if (error.empty()) error = "the game scene has no level catalogue";
    return nullptr;
  }
  // The index counts from zero within its mode: laptop-4 is index 3 of LAPTOP.
  levels->currentSelectedLevel = levels->levelsOf(level.mode)->at(level.index);
  game::AppDataManager::Instance->currentGameMode = level.mode;
  auto player = std::make_unique<ScriptPlayer>(engine, std::move(steps), level.solution, nullptr);
  player->attach();
  return player;
}

// Without a GameManager instance this is false rather than a null access.
bool shippedLevelWon() { return game::GameManager::Instance && game::GameManager::Instance->isLevelComplete; }

}  // namespace fb::bench
