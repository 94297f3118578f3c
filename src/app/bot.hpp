#pragma once
// `--bot LEVEL|all`: plays levels headless through a player's input (walking keys, the hand
// button, taps, drags, holds, swipes), each in a fresh engine with progress in memory, and
// reports for each whether it was won, with how many stars and in how much of its time.
#include <string>

#include "platform/headless/headless_runner.hpp"

namespace app {

struct BotOptions {
  std::string level;  // "pc:1" as --level names it, or "all"
  bool json = false;  // one JSON object a line instead of the table
};

/// How one level went for the bot.
struct LevelResult {
  std::string level;
  bool won = false;
  int stars = 0;
  double seconds = 0;  // from the level's first step to its completion, game time
  double limit = 0;    // the level's time
  long inputs = 0;
  double gameSeconds = 0;  // how long the whole run lasted
  std::string stuck;       // why it was not won
};

/// Plays one level (as --level names it) in a fresh engine over `run`'s content, fps, seed and
/// screen size. `status` is the run's exit status: not 0 with `stuck` empty when the run was
/// refused before the level began.
LevelResult playLevel(const std::string& level, const fb::HeadlessOptions& run, int& status);

/// Plays the levels over `run`'s content, fps, seed and screen size (its trace with one level
/// only). 0 when every level was won with three stars; 1, naming the step a level was stuck on,
/// when one was not.
int runBots(const BotOptions& bot, const fb::HeadlessOptions& run);

}  // namespace app
