// The game's logic cost in a real level: each shipped level played headless by its solution
// script, every frame's `Engine::step` timed and its heap allocations counted.
//
//   fixbench_bench --benchmark_filter=LevelPlay
// reports per level the median and p99 milliseconds of a frame's logic, and the allocations of
// a steady frame (the median frame) and of the worst one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "frame_stats.hpp"
#include "shipped_levels.hpp"

namespace fb::bench {
namespace {

using Clock = std::chrono::steady_clock;

void LevelPlay(benchmark::State& state) {
  const ShippedLevel& level = kShippedLevels[state.range(0)];
  state.SetLabel(level.solution);
  std::vector<double> frameMs;
  std::vector<double> frameAllocs;
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    auto engine = makeGameEngine();
    std::unique_ptr<ScriptPlayer> player = startShippedLevel(*engine, level, error);
    if (!player) {
      state.SkipWithError(error.c_str());
      return;
    }
    // After the last input the device screens finish and the level completes; its win screen
    // plays a second more.
    const double limit = player->lastStepEnd() + 120;
    double end = limit;
    state.ResumeTiming();
    while (engine->time().realtime() < end) {
      const long before = allocationCount();
      const Clock::time_point start = Clock::now();
      engine->step(1.0 / 60);
      frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      frameAllocs.push_back(double(allocationCount() - before));
      if (end == limit && shippedLevelWon()) end = engine->time().realtime() + 1;
    }
    state.PauseTiming();
    const bool won = shippedLevelWon();
    player.reset();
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
}  // namespace fb::bench
