#pragma once
// The game's command line: the same binary runs in a window or headless.
#include <optional>
#include <string>

#include "app/bot.hpp"
#include "app/monkey.hpp"
#include "platform/headless/headless_runner.hpp"

namespace app {

struct CommandLine {
  bool headless = false;
  bool help = false;
  fb::HeadlessOptions run;  // content, scene, script, data dir, seed; trace, seconds, fps
  std::string level;        // "pc:1": start in that level (checked once the catalogue is loaded)
  int windowWidth = 1280;
  int windowHeight = 720;
  bool fullscreen = false;
  bool mute = false;
  std::string record;       // --record FILE: the window build writes the player's input there as a script
  std::string screenshot;
  std::optional<int> screenshotFrames;
  std::optional<double> screenshotAfter;
  MonkeyOptions monkey;     // --monkey SEED, --events N, --failure-script FILE
  bool invariants = false;  // --invariants: check the game's invariants every frame
  BotOptions bot;           // --bot LEVEL|all, --json
  bool check = false;       // --check: report the content's problems instead of playing
  bool checkWithBot = false;  // --with-bot: --check also plays each level with the bot
};

/// Parses argv. On a bad or unknown flag returns nullopt with `error` saying which and why.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error);
std::string usage();
/// `word` as a shell reads it back: quoted when it holds anything but plain path characters.
std::string shellWord(const std::string& word);

}  // namespace app
