// The game's logic cost in a real level: each shipped level played headless by its solution
// script, every frame's `Engine::step` timed and its heap allocations counted.
//
//   fixbench_bench --benchmark_filter=LevelPlay
// reports per level the median and p99 milliseconds of a frame's logic, and the allocations of
// a steady frame (the median frame) and of the worst one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"
#include "platform/store.hpp"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every heap allocation of the process; the frames are measured one at a time.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fb {
namespace {

using Clock = std::chrono::steady_clock;

class QuietLog final : public LogSink {
 public:
  void write(const std::string&) override {}
};

struct ShippedLevel {
  const char* solution;  // tests/solutions/<name>.script
  game::LevelType mode;
  int index;
};

constexpr ShippedLevel kLevels[] = {{"pc-1", game::LevelType::PC, 0},     {"pc-2", game::LevelType::PC, 1},
                                    {"pc-3", game::LevelType::PC, 2},     {"laptop-1", game::LevelType::LAPTOP, 0},
                                    {"phone-1", game::LevelType::MOBILE, 0}};

double percentile(std::vector<double> values, double percent) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = std::size_t(std::ceil(percent / 100 * double(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::unique_ptr<Engine> makeGameEngine() {
  EngineBackends backends;
  backends.store = makeMemoryStore([](const std::string&) {});
  backends.audio = std::make_unique<SilentAudioDevice>();
  backends.ads = std::make_unique<ScriptedAdsSdk>();
  backends.log = std::make_unique<QuietLog>();
  EngineConfig config;
  config.contentDir = FIXBENCH_SOURCE_DIR "/content";
  config.settings = loadGameSettings(config.contentDir + "/settings.json");
  return std::make_unique<Engine>(std::move(config), std::move(backends));
}

std::vector<ScriptStep> solutionSteps(const std::string& name, std::string& error) {
  const std::string path = FIXBENCH_SOURCE_DIR "/tests/solutions/" + name + ".script";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ScriptStep> steps;
  if (!in || !parseInputScript(text.str(), path, steps, error)) error = error.empty() ? "no " + path : error;
  return steps;
}

void LevelPlay(benchmark::State& state) {
  const ShippedLevel& level = kLevels[state.range(0)];
  state.SetLabel(level.solution);
  std::vector<double> frameMs;
  std::vector<double> frameAllocs;
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    std::vector<ScriptStep> steps = solutionSteps(level.solution, error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    auto engine = makeGameEngine();
    error = engine->scenes().loadSceneNow("GamePlay");
    game::LevelsManager* levels = game::LevelsManager::Instance.get();
    if (!error.empty() || !levels || !game::AppDataManager::Instance) {
      state.SkipWithError(error.empty() ? "the game scene has no level catalogue" : error.c_str());
      return;
    }
    levels->currentSelectedLevel = levels->levelsOf(level.mode)->at(level.index);
    game::AppDataManager::Instance->currentGameMode = level.mode;
    ScriptPlayer player(*engine, std::move(steps), level.solution, nullptr);
    player.attach();
    // After the last input the device screens finish and the level completes; its win screen
    // plays a second more.
    const double limit = player.lastStepEnd() + 120;
    double end = limit;
    state.ResumeTiming();
    while (engine->time().realtime() < end) {
      const long before = allocations.load(std::memory_order_relaxed);
      const Clock::time_point start = Clock::now();
      engine->step(1.0 / 60);
      frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      frameAllocs.push_back(double(allocations.load(std::memory_order_relaxed) - before));
      if (end == limit && game::GameManager::Instance && game::GameManager::Instance->isLevelComplete)
        end = engine->time().realtime() + 1;
    }
    state.PauseTiming();
    const bool won = game::GameManager::Instance && game::GameManager::Instance->isLevelComplete;
    engine.reset();
    state.ResumeTiming();
    if (!won) {
      state.SkipWithError("the solution script did not win the level");
      return;
    }
  }
  state.counters["frames"] = double(frameMs.size());
  state.counters["median_ms"] = percentile(frameMs, 50);
  state.counters["p99_ms"] = percentile(frameMs, 99);
  state.counters["allocs_per_steady_frame"] = percentile(frameAllocs, 50);
  state.counters["allocs_p99_frame"] = percentile(frameAllocs, 99);
}
BENCHMARK(LevelPlay)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace fb
