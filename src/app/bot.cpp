/*
 * Plays one level or the whole catalogue headless and turns the outcomes into a report and an exit
 * status. runBots lists the levels and has playLevel run them one after another, each with its own
 * observer writing straight into that level's LevelResult. Before a frame's input the observer
 * lets the task actions play; after the frame it reads the game's singletons to note a win, a lack
 * of progress or a time overrun. runBots tells a refused run from a stuck one by whether `stuck`
 * is empty.
 */
#include "app/bot.hpp"

#include <fmt/format.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

#include "app/bot_actions.hpp"
#include "app/bot_input.hpp"
#include "app/start_level.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "platform/engine.hpp"
#include "platform/headless/script_player.hpp"

namespace app {

namespace {

// A step that has not moved on for this long is one the bot cannot finish.
constexpr double kStuckSeconds = 30;
// Past the level's own time by this much, the run ends whatever the game does.
constexpr double kPastLevelTime = 5;
// The win screen rates the play this long after the level completes; the run waits for it.
constexpr double kMostWaitForStars = 2;
constexpr int kThreeStars = 3;

/// Drives one level: every frame the task actions play what the current step needs.
class BotRun final : public fb::RunObserver {
 public:
  BotRun(fb::Engine& engine, LevelResult& result)
      : engine_(engine), result_(result), input_(engine), actions_(engine, input_) {}

  void beforeInput(fb::ScriptPlayer& player) override {
    // Attached before the early return and before any action, since playing input without a player
    // is a misuse error.
    input_.attach(player);
    const game::GameManager* game = game::GameManager::Instance.get();
    if (finished_ || !game || game->isLevelComplete || game->isLevelFailed) return;
    actions_.frame();
  }

  // A win is checked before failure and the time limits, so a level completed in the frame that
  // crosses a limit still counts as won.
  bool afterFrame() override {
    const double now = engine_.time().realtime();
    const game::GameManager* game = game::GameManager::Instance.get();
    const game::LevelHandler* level = game::LevelHandler::Instance.get();
    result_.gameSeconds = now;
    result_.inputs = input_.count();
    if (!game || !level) return noteStart(now);
    if (game->selectedLevel) result_.limit = game->selectedLevel->levelTime;
    // The negative start value means "not started"; the clock for `seconds` and the overrun begins
    // at the first frame with both a game and a level.
    if (startedAt_ < 0) startedAt_ = now;
    if (game->isLevelComplete) return noteWin(*game, now);
    if (level->arrayIndex != taskIndex_) {
      taskIndex_ = level->arrayIndex;
      taskSince_ = now;
    }
    if (game->isLevelFailed) return stuck("the level's time ran out");
    // Each change of arrayIndex restarts this wait: a step begun at 12 s is given up once the
    // clock passes 42 s.
    if (now - taskSince_ > kStuckSeconds) return stuck(fmt::format("no progress for {:.0f} s", kStuckSeconds));
    // With a limit of 60 s and a start at 2 s, the run ends after 67 s. A limit of 0 means no
    // level time is known, and the check is skipped.
    if (result_.limit > 0 && now - startedAt_ > result_.limit + kPastLevelTime) return stuck("past the level's time");
    return true;
  }

  std::optional<bool> wantsAnotherFrame(const fb::ScriptPlayer&) const override { return !finished_; }

  int exitStatus(int scriptStatus) override {
    // Filling `stuck` here keeps runBots from taking a script error for a refused run and stopping
    // the remaining levels.
    if (scriptStatus != 0 && result_.stuck.empty()) result_.stuck = "a step of the bot named something missing";
    return result_.won ? 0 : 1;
  }

 private:
  bool noteStart(double now) {
    if (now > kStuckSeconds) return stuck("the level never started");
    return true;
  }

  bool noteWin(const game::GameManager& game, double now) {
    // Runs on every frame after completion, so the time is fixed on the first one only: started at
    // 2 s and completed at 47.5 s gives 45.5 s.
    if (!result_.won) {
      result_.won = true;
      result_.seconds = now - startedAt_;
      wonAt_ = now;
    }
    // Read again each frame because it can still be 0 at completion; the first value above 0, or
    // the end of the wait, sets finished_.
    result_.stars = game.earnStars;
    // The stars are rated when the win screen opens, a moment after the completion.
    finished_ = game.earnStars > 0 || now - wonAt_ > kMostWaitForStars;
    return true;
  }

  // Records the reason with the current task and the bot's last action, and returns false so that
  // afterFrame can pass it on as its own answer.
  bool stuck(const std::string& why) {
    const game::LevelHandler* level = game::LevelHandler::Instance.get();
    const game::Tasks* task = level ? level->CurrentTask() : nullptr;
    const int count = level ? level->currentTask.Count() : 0;
    result_.stuck = task ? fmt::format("stuck on task {} of {} (\"{}\"): {}; the bot was {}", level->arrayIndex - 1, count,
                                       task->taskObjective, why, actions_.doing())
                         : fmt::format("stuck before the first task: {}", why);
    finished_ = true;
    return false;
  }

  fb::Engine& engine_;
  LevelResult& result_;
  // Declared before actions_, which is constructed with a reference to it.
  BotInput input_;
  TaskActions actions_;
  bool finished_ = false;
  double startedAt_ = -1, wonAt_ = 0, taskSince_ = 0;
  int taskIndex_ = -1;
};

/// Reads the catalogue's levels once the first scene has loaded, and plays no frame.
class CatalogueReader final : public fb::RunObserver {
 public:
  // The list is filled during construction, so the reference is not kept.
  explicit CatalogueReader(std::vector<std::string>& levels) { levels = catalogueLevels(); }
  bool afterFrame() override { return false; }
  int exitStatus(int scriptStatus) override { return scriptStatus; }
};

std::vector<std::string> levelsToPlay(const BotOptions& bot, const fb::HeadlessOptions& run, int& status) {
  if (bot.level != "all") return {bot.level};
  std::vector<std::string> levels;
  fb::HeadlessOptions options = run;
  options.tracePath.clear();
  options.seconds = 0;
  // The observer writes into the local list by reference, so the list has to outlive the run.
  options.observer = [&](fb::Engine&) { return std::make_unique<CatalogueReader>(levels); };
  status = fb::runHeadless(options);
  return levels;
}

std::string jsonLine(const LevelResult& r) {
  return fmt::format(R"({{"level":"{}","won":{},"stars":{},"seconds":{:.2f},"limit":{},"inputs":{}}})", r.level, r.won,
                     r.stars, r.seconds, r.limit, r.inputs);
}

void printTable(const std::vector<LevelResult>& results) {
  std::cout << fmt::format("{:<10} {:<4} {:>5} {:>8} {:>6} {:>6}\n", "level", "won", "stars", "seconds", "limit", "inputs");
  for (const LevelResult& r : results)
    std::cout << fmt::format("{:<10} {:<4} {:>5} {:>8.2f} {:>6} {:>6}\n", r.level, r.won ? "yes" : "no", r.stars,
                             r.seconds, r.limit, r.inputs);
}

}  // namespace

LevelResult playLevel(const std::string& level, const fb::HeadlessOptions& run, int& status) {
  LevelResult result;
  result.level = level;
  fb::HeadlessOptions options = run;
  startInLevel(level, options);
  options.observer = [&result](fb::Engine& engine) { return std::make_unique<BotRun>(engine, result); };
  status = fb::runHeadless(options);
  return result;
}

int runBots(const BotOptions& bot, const fb::HeadlessOptions& run) {
  int status = 0;
  const std::vector<std::string> levels = levelsToPlay(bot, run, status);
  if (status != 0) return status;
  if (levels.empty()) return fb::reportFailure("--bot all: the catalogue holds no levels");
  const auto wallStart = std::chrono::steady_clock::now();
  std::vector<LevelResult> results;
  for (const std::string& level : levels) {
    int played = 0;
    // The reference holds only until the next emplace_back may move the vector's storage, so it is
    // not used beyond this iteration.
    const LevelResult& result = results.emplace_back(playLevel(level, run, played));
    if (played != 0 && result.stuck.empty() && !result.won) return played;  // refused before it began
    if (bot.json) std::cout << jsonLine(result) << "\n" << std::flush;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!bot.json) printTable(results);
  double game = 0;
  // Under json the summary goes to stderr, leaving only JSON lines on stdout. 300 s of game time
  // in 2 s reads as 150x; the floor on `wall` prevents a division by zero.
  for (const LevelResult& r : results) game += r.gameSeconds;
  (bot.json ? std::cerr : std::cout) << fmt::format("bot: {} level{} played, {:.1f} s of game time in {:.2f} s: {:.0f}x real time\n",
                                                    results.size(), results.size() == 1 ? "" : "s", game, wall,
                                                    game / std::max(wall, 1e-6));
  int failed = 0;
  for (const LevelResult& r : results) {
    std::string why = r.stuck;
    if (r.won && r.stars < kThreeStars)
      why = fmt::format("won with {} star{}, using {:.2f} s of its {} s", r.stars, r.stars == 1 ? "" : "s", r.seconds, r.limit);
    // A win passes only with three stars and no recorded trouble; a script error noted in `stuck`
    // fails even a three-star win.
    if (r.won && why.empty()) continue;
    ++failed;
    std::cerr << "fixbench: --bot " << r.level << ": " << (why.empty() ? "not won" : why) << "\n";
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace app
