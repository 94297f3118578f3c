#include "app/monkey.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <vector>

#include "app/invariants.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/input.hpp"
#include "platform/misuse.hpp"
#include "platform/ui.hpp"

namespace app {

namespace {

// After its last step the run goes on this long, so what the step set off is checked too.
constexpr double kSettleSeconds = 1;
// Between two steps lie 1 to this many frames.
constexpr int kMostFramesBetweenSteps = 30;
// The lines above the first step of a written script.
constexpr int kScriptHeaderLines = 3;

/// The monkey's own draws, apart from the game's (which --seed fixes). The engine's generator's
/// output is fixed by the standard and no library distribution is used, so a seed plays the same
/// steps with every standard library.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : gen_(seed) {}
  /// A whole number in [0, n).
  int below(int n) { return static_cast<int>(gen_() % static_cast<std::uint64_t>(n)); }
  /// A length from `least` to `most` twentieths of a second, so it reads back exactly.
  double twentieths(int least, int most) { return (least + below(most - least + 1)) / 20.0; }

 private:
  std::mt19937_64 gen_;
};

enum class Move { TapButton, TapAnywhere, Drag, Hold, WalkKey, BackKey };
struct Weighted {
  Move move;
  int weight;
};
constexpr Weighted kMoves[] = {{Move::TapButton, 40}, {Move::TapAnywhere, 10}, {Move::Drag, 15},
                               {Move::Hold, 10},      {Move::WalkKey, 15},     {Move::BackKey, 10}};
constexpr const char* kWalkKeys[] = {"w", "a", "s", "d", "up", "down", "left", "right"};

bool usesPointer(Move move) { return move != Move::WalkKey && move != Move::BackKey; }

bool within(const fb::GameObject* object, const fb::GameObject& ancestor) {
  for (; object; object = object->parent())
    if (object == &ancestor) return true;
  return false;
}

/// Plays random steps through the script player, one every 1 to 30 frames, and keeps their lines.
class Monkey {
 public:
  Monkey(fb::Engine& engine, std::uint64_t seed, long steps) : engine_(engine), draws_(seed), steps_(steps) {
    pending_ = drawMove();
  }

  void beforeInput(fb::ScriptPlayer& player) {
    if (played() >= steps_ || --framesToNext_ > 0) return;
    if (usesPointer(pending_) && player.pointerBusy()) return;  // waits for the pointer to come free
    play(player, command(pending_));
    pending_ = drawMove();
    framesToNext_ = 1 + draws_.below(kMostFramesBetweenSteps);
  }
  bool done(const fb::ScriptPlayer& player) const { return played() >= steps_ && player.finished(); }
  long played() const { return static_cast<long>(lines_.size()); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  Move drawMove() {
    int total = 0;
    for (const Weighted& w : kMoves) total += w.weight;
    int pick = draws_.below(total);
    for (const Weighted& w : kMoves)
      if ((pick -= w.weight) < 0) return w.move;
    return Move::TapAnywhere;
  }

  std::string command(Move move) {
    switch (move) {
      case Move::TapButton: return fmt::format("hold {} for {}", buttonPoint(), draws_.twentieths(1, 3));
      case Move::TapAnywhere: return fmt::format("hold {} for {}", anyPoint(), draws_.twentieths(1, 3));
      case Move::Drag: {
        const std::string from = draws_.below(2) ? buttonPoint() : anyPoint();
        return fmt::format("drag {} {} over {}", from, anyPoint(), draws_.twentieths(2, 20));
      }
      case Move::Hold: return fmt::format("hold {} for {}", draws_.below(2) ? buttonPoint() : anyPoint(),
                                          draws_.twentieths(6, 40));
      case Move::WalkKey: {
        const char* key = kWalkKeys[draws_.below(static_cast<int>(std::size(kWalkKeys)))];
        return fmt::format("key {} for {}", key, draws_.twentieths(1, 40));
      }
      case Move::BackKey: return fmt::format("key {} for 0.05", fb::Input::kBackKey);
    }
    return {};
  }

  std::string anyPoint() {
    const fb::Vec2 screen = engine_.screenSize();
    return fmt::format("{},{}", draws_.below(static_cast<int>(screen.x)), draws_.below(static_cast<int>(screen.y)));
  }

  /// The centre of a button a tap would reach now (shown, interactable, not covered), or any point.
  std::string buttonPoint() {
    std::vector<fb::Vec2> centres;
    for (const auto& root : engine_.world().roots()) collectButtonCentres(*root, centres);
    if (centres.empty()) return anyPoint();
    const fb::Vec2 centre = centres[static_cast<std::size_t>(draws_.below(static_cast<int>(centres.size())))];
    return fmt::format("{},{}", centre.x, centre.y);
  }

  void collectButtonCentres(const fb::GameObject& object, std::vector<fb::Vec2>& out) const {
    if (!object.activeInHierarchy()) return;
    const fb::Button* button = object.getComponent<fb::Button>();
    const fb::UiRect* rect = object.getComponent<fb::UiRect>();
    if (button && rect && tappable(*button)) {
      const fb::ScreenRect r = rect->screenRect(engine_.screenSize());
      const fb::Vec2 centre = glm::floor((r.min + r.max) * 0.5f);
      if (within(engine_.ui().hit(centre, engine_.screenSize()), object)) out.push_back(centre);
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) collectButtonCentres(*object.child(i), out);
  }

  // The step goes through the script reader, so the line written is exactly what was played.
  void play(fb::ScriptPlayer& player, const std::string& command) {
    const std::string line = fmt::format("at {} {}", engine_.time().realtime(), command);
    std::vector<fb::ScriptStep> steps;
    std::string error;
    fb::requireUse(fb::parseInputScript(line, "monkey", steps, error) && steps.size() == 1,
                   "the monkey made a step the script reader refuses");
    steps[0].line = kScriptHeaderLines + static_cast<int>(lines_.size()) + 1;
    player.add(std::move(steps[0]));
    lines_.push_back(line);
  }

  fb::Engine& engine_;
  Draws draws_;
  long steps_;
  Move pending_ = Move::TapAnywhere;
  int framesToNext_ = 1;
  std::vector<std::string> lines_;
};

class MonkeyRun final : public fb::RunObserver {
 public:
  MonkeyRun(fb::Engine& engine, MonkeyOptions options) : engine_(engine), options_(std::move(options)), checker_(engine) {
    if (options_.seed) monkey_.emplace(engine, *options_.seed, options_.events);
    // A dead object reached stops the program: the failure is reported first.
    fb::setMisuseObserver([this](const std::string& message) {
      report("the game reached a dead object: " + message);
      std::_Exit(1);
    });
  }
  ~MonkeyRun() override { fb::setMisuseObserver(nullptr); }
  MonkeyRun(const MonkeyRun&) = delete;
  MonkeyRun& operator=(const MonkeyRun&) = delete;

  void beforeInput(fb::ScriptPlayer& player) override {
    if (!monkey_) return;
    if (doneAt_ < 0 && monkey_->done(player)) doneAt_ = engine_.time().realtime();
    monkey_->beforeInput(player);
  }

  bool afterFrame() override {
    failure_ = checker_.check();
    if (failure_.empty()) return true;
    report(failure_);
    return false;
  }

  std::optional<bool> wantsAnotherFrame(const fb::ScriptPlayer&) const override {
    if (!monkey_) return std::nullopt;
    return doneAt_ < 0 || engine_.time().realtime() < doneAt_ + kSettleSeconds;
  }

  int exitStatus(int scriptStatus) override {
    if (!failure_.empty()) return 1;
    if (monkey_)
      std::cout << fmt::format("monkey: seed {}: {} steps over {:.1f} s of game time, {} screens met; every invariant held\n",
                               *options_.seed, monkey_->played(), engine_.time().realtime(), checker_.screensMet());
    return scriptStatus;
  }

 private:
  std::string when() const {
    return fmt::format("at {:.3f} s (frame {})", engine_.time().realtime(), engine_.time().frameCount());
  }

  void report(const std::string& what) {
    if (!monkey_) {
      std::cerr << "invariants: " << when() << ": " << what << "\n";
      return;
    }
    const std::string path =
        options_.failureScript.empty() ? fmt::format("monkey-{}.script", *options_.seed) : options_.failureScript;
    // Long enough to reach the frame that failed; whole seconds keep the command short.
    const long seconds = static_cast<long>(std::ceil(engine_.time().realtime())) + 1;
    const std::string replay =
        fmt::format("fixbench --headless{} --invariants --seconds {} --script {}", options_.replayFlags, seconds, path);
    const bool written = writeScript(path, what, replay);
    std::cerr << fmt::format("monkey: seed {} failed {}: {}\n", *options_.seed, when(), what);
    if (written) std::cerr << "monkey: its " << monkey_->played() << " steps are in " << path << "; replay: " << replay << "\n";
    else std::cerr << "monkey: cannot write the script file " << path << "\n";
    std::cerr.flush();
  }

  bool writeScript(const std::string& path, const std::string& what, const std::string& replay) const {
    std::ofstream out(path, std::ios::trunc);
    out << fmt::format("# monkey seed {}, {} of {} steps played; failed {}: {}\n", *options_.seed, monkey_->played(),
                       options_.events, when(), what)
        << "# replay: " << replay << "\n"
        << "#\n";
    for (const std::string& line : monkey_->lines()) out << line << "\n";
    return static_cast<bool>(out.flush());
  }

  fb::Engine& engine_;
  MonkeyOptions options_;
  InvariantChecker checker_;
  std::optional<Monkey> monkey_;
  std::string failure_;
  double doneAt_ = -1;
};

}  // namespace

std::function<std::unique_ptr<fb::RunObserver>(fb::Engine&)> monkeyObserver(MonkeyOptions options) {
  return [options](fb::Engine& engine) { return std::make_unique<MonkeyRun>(engine, options); };
}

}  // namespace app
