#pragma once
// The shipped levels as the benchmarks play them: the game's content on quiet devices, one level
// selected, its solution script driving the player's input.
#include <memory>
#include <string>

#include "level_play/level_records.hpp"
#include "platform/engine.hpp"
#include "platform/headless/script_player.hpp"

namespace fb::bench {

struct ShippedLevel {
  const char* solution;  // tests/solutions/<name>.script
  game::LevelType mode;
  int index;
};

inline constexpr ShippedLevel kShippedLevels[] = {
    {"pc-1", game::LevelType::PC, 0},         {"pc-2", game::LevelType::PC, 1},
    {"pc-3", game::LevelType::PC, 2},         {"laptop-4", game::LevelType::LAPTOP, 3},
    {"phone-1", game::LevelType::MOBILE, 0}};

/// The game's engine over a memory store, silent audio, scripted ads and a log that keeps nothing.
std::unique_ptr<Engine> makeGameEngine(Vec2 screen = {1280, 720});

/// Loads the game scene with `level` selected and returns its solution script, attached to the
/// engine's input. Null with `error` saying what is missing.
std::unique_ptr<ScriptPlayer> startShippedLevel(Engine& engine, const ShippedLevel& level, std::string& error);

/// Whether the level being played has been won.
bool shippedLevelWon();

}  // namespace fb::bench
