/*
 * Turns the program's arguments into a CommandLine, or into one error text. parseCommandLine looks
 * each word up in a table of flags or a table of options with a value, whose setters check and
 * store it. Once all words are read, monkeyProblem, botProblem and checkProblem judge the
 * combinations, so the order of options on the line does not matter. Along the way it collects the
 * options a replay of a monkey's run needs, quoted by shellWord.
 */
#include "app/command_line.hpp"

#include "platform/headless/input_script.hpp"
#include "platform/text.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace app {

namespace {
bool toDouble(const std::string& s, double& out) { return fb::parseNumber(s, out); }
// A length of game time, within what a run may last.
bool toSeconds(const std::string& s, double& out) {
  // The comparisons also turn away what is not a finite length: NaN fails the first and infinity
  // the second.
  return toDouble(s, out) && out >= 0 && out <= fb::kLongestRunSeconds;
}
bool toInt(const std::string& s, long long& out) { return fb::parseInteger(s, out); }

// Returns the first rule broken, or an empty text when the options fit together. The caller says
// whether --events was given, since the stored count alone does not show whether it came from the
// user. The rules for a missing --monkey come first, so the later ones can take it as present.
std::string monkeyProblem(const CommandLine& cl, bool eventsGiven) {
  const bool monkey = cl.monkey.seed.has_value();
  if (!monkey && eventsGiven) return "--events goes with --monkey";
  if (!monkey && !cl.monkey.failureScript.empty()) return "--failure-script goes with --monkey";
  if ((monkey || cl.invariants) && !cl.headless) return std::string(monkey ? "--monkey" : "--invariants") + " runs headless: add --headless";
  if (!monkey) return {};
  if (!cl.run.scriptPath.empty()) return "--monkey plays its own input: it does not go with --script";
  if (cl.run.seconds) return "--monkey runs until its events are played: it does not go with --seconds";
  if (!cl.run.dataDir.empty())
    return "--monkey plays on progress in memory, so its script replays: it does not go with --data-dir";
  return {};
}
// The longest run at the highest --fps.
constexpr long long kMostFrames = static_cast<long long>(fb::kLongestRunSeconds) * 1000;
// An empty level means no bot was asked for, and then only a stray --json is wrong. The word all
// is told apart from a level's name here, but whether a named level exists is not checked at this
// point.
std::string botProblem(const CommandLine& cl) {
  const bool bot = !cl.bot.level.empty();
  if (!bot) return cl.bot.json ? "--json goes with --bot" : "";
  if (!cl.headless) return "--bot runs headless: add --headless";
  if (cl.monkey.seed || cl.invariants) return "--bot plays its own input: it does not go with --monkey or --invariants";
  if (!cl.run.scriptPath.empty()) return "--bot plays its own input: it does not go with --script";
  if (!cl.level.empty()) return "--bot names its level: it does not go with --level";
  if (cl.run.seconds) return "--bot plays until a level is won or stuck: it does not go with --seconds";
  if (!cl.run.dataDir.empty()) return "--bot plays each level on fresh progress in memory: it does not go with --data-dir";
  if (cl.bot.level == "all" && !cl.run.tracePath.empty()) return "--trace goes with --bot of one level, not all";
  return {};
}
// Works in the same way: without --check only a stray --with-bot is wrong. --headless is not asked
// for, unlike with --monkey and --bot.
std::string checkProblem(const CommandLine& cl) {
  if (!cl.check) return cl.checkWithBot ? "--with-bot goes with --check" : "";
  if (!cl.bot.level.empty() || cl.monkey.seed || cl.invariants || !cl.run.scriptPath.empty() || !cl.level.empty())
    return "--check plays nothing of its own choosing: it does not go with --bot, --monkey, --invariants, --script or --level";
  if (!cl.run.tracePath.empty() || cl.run.seconds || !cl.run.dataDir.empty() || !cl.screenshot.empty())
    return "--check writes only its report: it does not go with --trace, --seconds, --data-dir or --screenshot";
  return {};
}
}  // namespace

// Makes a word safe to paste into a shell command. A word of plain characters stays as it is;
// anything else goes into single quotes, and so does the empty word, which would vanish otherwise.
// A single quote inside closes the quotes, adds an escaped quote and opens them again: it's
// becomes 'it'\''s'.
std::string shellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.,:/=+@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The limits and defaults here are plain text, not built from the constants the parser checks
// against, so a change to either has to be made in both places.
std::string usage() {
  return "usage: fixbench [options]\n"
         "  --headless           run without a window on the virtual clock\n"
         "  --content DIR        scene data folder (default: the game's content/)\n"
         "  --scene NAME         start with this scene instead of the first one\n"
         "  --level MODE:N       start in level N (from 1) of mode pc, laptop or phone, e.g. pc:1;\n"
         "                       it need not be unlocked, and nothing is saved for choosing it\n"
         "  --script FILE        play an input script (one 'at <seconds> <command>' a line)\n"
         "  --trace FILE         write the run's trace as JSON lines ('-' for standard output)\n"
         "  --seconds S          stop after S seconds of game time (at most 1000000)\n"
         "  --fps N              frames a second of the virtual clock (default 60)\n"
         "  --seed N             fixes every random draw of the game (default 1)\n"
         "  --data-dir DIR       where progress is kept (default: $XDG_DATA_HOME/fixbench)\n"
         "  --window WxH         window size, headless the screen size (default 1280x720)\n"
         "  --fullscreen         start full screen\n"
         "  --mute               no sound\n"
         "  --record FILE        write the player's input into FILE as an input script, as the game\n"
         "                       runs; --headless --script FILE plays it again (its header says how)\n"
         "  --screenshot FILE    save a PNG of the window, then quit (with --frames or --after)\n"
         "  --frames N           take the screenshot after N frames (at most 1000000000)\n"
         "  --after S            take the screenshot after S seconds\n"
         "  --monkey SEED        play random taps, drags, holds, keys and back presses (with --headless),\n"
         "                       checking the game's invariants every frame; on a failure writes the\n"
         "                       input script that plays it again and exits with 1\n"
         "  --events N           how many random steps --monkey plays (default 1000)\n"
         "  --failure-script F   where --monkey writes a failing run's script (default monkey-SEED.script)\n"
         "  --invariants         check the game's invariants every frame (replays of a monkey's script)\n"
         "  --bot LEVEL|all      play a level (as --level names it, e.g. pc:1) or every level headless\n"
         "                       through a player's input, each from fresh progress; prints level, won,\n"
         "                       stars, seconds used, level time and inputs; exits with 1, naming the\n"
         "                       step, when a level is not won with three stars\n"
         "  --json               with --bot: one JSON object a line (level, won, stars, seconds, limit, inputs)\n"
         "  --check              load every scene, template and level of the content without playing and\n"
         "                       print each problem a designer can make, one a line ('file: object: field:\n"
         "                       what is wrong'); exits with 1 when there is any, else prints a summary\n"
         "  --with-bot           with --check: also play each level with the bot; a level it cannot win\n"
         "                       in the level's time is a problem\n"
         "  --help               show this text\n";
}

// Returns nothing exactly when error holds a message; on success error ends up empty. --help only
// sets its flag, so the caller has to act on it, and a wrong option beside it is still an error.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
  CommandLine cl;
  bool events = false;
  using Setter = std::function<bool(const std::string&)>;
  // A setter returns whether the value is valid. The numeric ones test the range before the cast
  // in the same && chain, so a number out of range is not narrowed, and end in a comma expression
  // that stores the value and yields true. The text ones store first and then refuse an empty
  // value, which does no harm as cl is dropped on an error.
  const std::map<std::string, Setter> withValue = {
      {"--content", [&](const std::string& v) { cl.run.contentDir = v; return !v.empty(); }},
      {"--scene", [&](const std::string& v) { cl.run.scene = v; return !v.empty(); }},
      {"--level", [&](const std::string& v) { cl.level = v; return !v.empty(); }},
      {"--script", [&](const std::string& v) { cl.run.scriptPath = v; return !v.empty(); }},
      {"--trace", [&](const std::string& v) { cl.run.tracePath = v; return !v.empty(); }},
      {"--data-dir", [&](const std::string& v) { cl.run.dataDir = v; return !v.empty(); }},
      {"--screenshot", [&](const std::string& v) { cl.screenshot = v; return !v.empty(); }},
      {"--record", [&](const std::string& v) { cl.record = v; return !v.empty(); }},
      {"--seconds", [&](const std::string& v) { double d; return toSeconds(v, d) && (cl.run.seconds = d, true); }},
      {"--after", [&](const std::string& v) { double d; return toSeconds(v, d) && (cl.screenshotAfter = d, true); }},
      {"--fps", [&](const std::string& v) { long long n; return toInt(v, n) && n >= 1 && n <= 1000 && (cl.run.fps = int(n), true); }},
      {"--frames", [&](const std::string& v) { long long n; return toInt(v, n) && n >= 1 && n <= kMostFrames && (cl.screenshotFrames = int(n), true); }},
      {"--monkey", [&](const std::string& v) { long long n; return toInt(v, n) && n >= 0 && (cl.monkey.seed = std::uint64_t(n), true); }},
      {"--events", [&](const std::string& v) {
         long long n;
         // Also notes that --events was given, for monkeyProblem; that assignment is the last
         // operand, so its true is the result.
         return toInt(v, n) && n >= 1 && n <= kMostMonkeyEvents && (cl.monkey.events = long(n), events = true);
       }},
      {"--bot", [&](const std::string& v) { cl.bot.level = v; return !v.empty(); }},
      {"--failure-script", [&](const std::string& v) { cl.monkey.failureScript = v; return !v.empty(); }},
      {"--seed", [&](const std::string& v) { long long n; return toInt(v, n) && n >= 0 && (cl.run.seed = std::uint64_t(n), true); }},
      {"--window", [&](const std::string& v) {
         // Splits at the first x, so 1280x720 gives 1280 and 720. Without an x the value is
         // refused before substr could be handed npos.
         auto x = v.find('x');
         long long w, h;
         if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h)) return false;
         // Both sides are bounded before they are narrowed to int: 160x120 is the smallest size
         // taken and 16384x16384 the largest.
         if (w < 160 || h < 120 || w > 16384 || h > 16384) return false;
         cl.windowWidth = int(w);
         cl.windowHeight = int(h);
         // The same size goes into the run's options, where headless runs take their screen size
         // from.
         cl.run.screenSize = {float(w), float(h)};
         return true;
       }},
  };
  // Options without a value: naming one sets its bool, and none of them reaches replayFlags.
  const std::map<std::string, bool*> flags = {
      {"--headless", &cl.headless}, {"--fullscreen", &cl.fullscreen}, {"--mute", &cl.mute}, {"--help", &cl.help},
      {"--invariants", &cl.invariants}, {"--json", &cl.bot.json}, {"--check", &cl.check},
      {"--with-bot", &cl.checkWithBot}};
  // What a replay of a monkey's script passes on: every flag that shapes the game.
  const std::set<std::string> notReplayed = {"--headless", "--monkey", "--events", "--failure-script", "--trace",
                                             "--invariants", "--seconds", "--script", "--record"};

  // Starts at 1 because argv[0] is the program itself. An option given twice is simply set twice,
  // so the last value counts.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (auto f = flags.find(arg); f != flags.end()) {
      *f->second = true;
      continue;
    }
    auto s = withValue.find(arg);
    if (s == withValue.end()) {
      error = "unknown option '" + arg + "'";
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      error = "'" + arg + "' needs a value";
      return std::nullopt;
    }
    // The next word is taken as the value whatever it looks like, so --script --trace reads a
    // script named --trace.
    std::string value = argv[++i];
    if (!s->second(value)) {
      error = "'" + value + "' is not a valid value for " + arg;
      return std::nullopt;
    }
    // Runs only after the setter accepted the value. The options keep their order, so a repeated
    // one ends with the same value in the replay. The value is quoted because the text is meant
    // for a shell, where a folder name with a space would fall apart.
    if (!notReplayed.count(arg)) cl.monkey.replayFlags += " " + arg + " " + shellWord(value);
  }
  // Checked after the loop, as --screenshot may come later on the line than --frames or --after.
  if ((cl.screenshotFrames || cl.screenshotAfter) && cl.screenshot.empty()) {
    error = "--frames and --after go with --screenshot";
    return std::nullopt;
  }
  if (!cl.record.empty() && cl.headless) {
    error = "--record writes down a player's input in the window: it does not go with --headless";
    return std::nullopt;
  }
  // The order decides which message is shown when several rules are broken: --check with --bot
  // pc:1 but no --headless is told to add --headless, since botProblem speaks before checkProblem.
  if (error = monkeyProblem(cl, events); !error.empty()) return std::nullopt;
  if (error = botProblem(cl); !error.empty()) return std::nullopt;
  if (error = checkProblem(cl); !error.empty()) return std::nullopt;
  return cl;
}

}  // namespace app
