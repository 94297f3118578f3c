// The window build's frames, drawn the way the desktop game draws them (events, step, build the
// frame into the one kept, present):
//  - DesktopFrame: a busy workbench of 500 primitives under a full HUD, unpaced, at each graphics
//    quality: the time from one present to the next (swapping waits for the software renderer
//    to finish the picture, so this is what a player sees) and the heap allocations of a frame;
//  - DesktopPacing: a shipped level played by its solution script at the game's rate, paced as
//    the game paces it: the interval from one frame's start to the next.
//
// Run with a display, e.g. under Xvfb with Mesa's software renderer on two cores:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" taskset -c 0,1
//     fixbench_bench --benchmark_filter=Desktop
// Each benchmark makes its whole run one iteration, so its name carries no suffix; its figures
// are the counters (the benchmark's own time is that of the whole run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "frame_stats.hpp"
#include "level_play/app_data_manager.hpp"
#include "platform/desktop/desktop_window.hpp"
#include "platform/engine.hpp"
#include "platform/frame_pacer.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"
#include "shipped_levels.hpp"

namespace fb::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 60;     // glyph atlases, textures and buffers settle first
constexpr int kMeasuredFrames = 600;  // ten seconds of play at the target rate
constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kLongestFrame = 0.1;  // as the game clamps a stalled frame

/// Which part of Bench_Desktop is drawn: both, or one of them alone to tell their costs apart.
enum class Shown { SceneAndUi, SceneOnly, UiOnly };

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

/// Each measured frame's figures: milliseconds, and heap allocations.
struct FrameSamples {
  std::vector<double> frame, step, build, present, allocs;
  void reserve(std::size_t n) {
    for (auto* v : {&frame, &step, &build, &present, &allocs}) v->reserve(n);
  }
};

/// The desktop game's frame, with the buffers it keeps from frame to frame.
class FrameLoop {
 public:
  FrameLoop(DesktopWindow& window, Engine& engine) : window_(window), engine_(engine) {}

  /// One frame lasting `seconds`; returns when it has been presented.
  void run(double seconds, FrameSamples* samples) {
    const long allocsBefore = allocationCount();
    events_.clear();
    window_.pollEvents(events_);
    const Clock::time_point start = Clock::now();
    engine_.setScreenSize(window_.drawableSize());
    engine_.step(seconds, events_);
    const Clock::time_point stepped = Clock::now();
    engine_.buildRenderFrame(picture_);
    const Clock::time_point built = Clock::now();
    window_.present(picture_);
    const Clock::time_point shown = Clock::now();
    if (!samples) return;
    samples->allocs.push_back(double(allocationCount() - allocsBefore));
    samples->step.push_back(millisecondsBetween(start, stepped));
    samples->build.push_back(millisecondsBetween(stepped, built));
    samples->present.push_back(millisecondsBetween(built, shown));
  }

  const RenderFrame& picture() const { return picture_; }

 private:
  DesktopWindow& window_;
  Engine& engine_;
  std::vector<InputEvent> events_;
  RenderFrame picture_;
};

/// A 1280 × 720 window, or null with the benchmark skipped.
std::unique_ptr<DesktopWindow> openWindow(benchmark::State& state, bool vsync) {
  if (!DesktopWindow::displayAvailable()) {
    state.SkipWithError("no display");
    return nullptr;
  }
  std::string error;
  DesktopWindowOptions options;
  options.vsync = vsync;
  std::unique_ptr<DesktopWindow> window = DesktopWindow::create(options, error);
  if (!window) state.SkipWithError(("no display: " + error).c_str());
  return window;
}

std::unique_ptr<Engine> makeBenchSceneEngine(Vec2 screen) {
  EngineBackends backends;
  backends.audio = std::make_unique<SilentAudioDevice>();
  backends.ads = std::make_unique<ScriptedAdsSdk>();
  EngineConfig config;
  config.contentDir = FIXBENCH_SOURCE_DIR "/tests/fixtures";
  config.screenSize = screen;
  return std::make_unique<Engine>(std::move(config), std::move(backends));
}

/// Hides the part of the scene the run leaves out. Empty, or what is missing from the scene.
std::string hideUnshown(World& world, Shown shown) {
  const char* hidden = shown == Shown::SceneOnly ? "Canvas" : shown == Shown::UiOnly ? "Workbench" : nullptr;
  if (!hidden) return {};
  GameObject* object = world.find(hidden);
  if (!object) return std::string("Bench_Desktop has no object '") + hidden + "'";
  object->setActive(false);
  return {};
}

void reportFrames(benchmark::State& state, const FrameSamples& samples, const RenderFrame& last) {
  const double frameMedian = median(samples.frame);
  state.counters["median_ms"] = frameMedian;
  state.counters["p99_ms"] = percentile(samples.frame, 99);
  state.counters["fps_median"] = frameMedian > 0 ? 1000.0 / frameMedian : 0;
  // Medians of the frame's stages, to tell the engine's share from the renderer's.
  state.counters["step_ms"] = median(samples.step);
  state.counters["build_ms"] = median(samples.build);
  state.counters["present_ms"] = median(samples.present);
  state.counters["present_p99_ms"] = percentile(samples.present, 99);
  // Every frame of the run counts: a steady frame allocates nothing, so any allocation shows.
  state.counters["allocs_per_frame"] = mean(samples.allocs);
  state.counters["allocs_worst_frame"] = percentile(samples.allocs, 100);
  state.counters["meshes"] = double(last.meshes.size());
  state.counters["ui_draws"] = double(last.ui.size());
}

void DesktopFrame(benchmark::State& state, Shown shown, game::QualityType quality) {
  // Unpaced: what a frame costs, not the display's rate.
  std::unique_ptr<DesktopWindow> window = openWindow(state, false);
  if (!window) return;
  window->setSceneScale(game::sceneRenderScale(static_cast<int>(quality)).value_or(1.0f));
  const Vec2 screen = window->drawableSize();
  std::unique_ptr<Engine> engine = makeBenchSceneEngine(screen);
  std::string error = engine->scenes().loadSceneNow("Bench_Desktop");
  if (error.empty()) error = hideUnshown(engine->world(), shown);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  FrameLoop loop(*window, *engine);
  for (int i = 0; i < kWarmUpFrames; ++i) loop.run(kFrameSeconds, nullptr);

  FrameSamples samples;
  samples.reserve(std::size_t(kMeasuredFrames));
  for (auto _ : state) {
    Clock::time_point lastShown = Clock::now();
    for (int i = 0; i < kMeasuredFrames; ++i) {
      loop.run(kFrameSeconds, &samples);
      const Clock::time_point shownAt = Clock::now();
      samples.frame.push_back(millisecondsBetween(lastShown, shownAt));
      lastShown = shownAt;
    }
  }
  reportFrames(state, samples, loop.picture());
  state.SetLabel(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " scene at " +
                 std::to_string(int(window->sceneScale() * 100 + 0.5f)) + "%");
}

const char* swapSyncName(SwapSync sync) {
  switch (sync) {
    case SwapSync::Adaptive: return "adaptive vsync";
    case SwapSync::VSync: return "vsync";
    case SwapSync::None: break;
  }
  return "no vsync";
}

void DesktopPacing(benchmark::State& state, const ShippedLevel& level) {
  std::unique_ptr<DesktopWindow> window = openWindow(state, true);
  if (!window) return;
  std::unique_ptr<Engine> engine = makeGameEngine(window->drawableSize());
  std::string error;
  std::unique_ptr<ScriptPlayer> player = startShippedLevel(*engine, level, error);
  if (!player) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int quality = game::AppDataManager::Instance->GRAPHICS_QUALITY();
  window->setSceneScale(game::sceneRenderScale(quality).value_or(1.0f));
  SteadyFrameClock clock;
  FramePacer pacer(window->swapSync(), clock);
  FrameLoop loop(*window, *engine);

  std::vector<double> intervals, busy;
  intervals.reserve(std::size_t(kMeasuredFrames));
  busy.reserve(std::size_t(kMeasuredFrames));
  for (auto _ : state) {
    Clock::time_point last = Clock::now();
    for (int i = 0; i < kWarmUpFrames + kMeasuredFrames; ++i) {
      const Clock::time_point start = Clock::now();
      const double seconds = std::min(std::chrono::duration<double>(start - last).count(), kLongestFrame);
      if (i > kWarmUpFrames) intervals.push_back(millisecondsBetween(last, start));
      last = start;
      loop.run(seconds, nullptr);
      if (i >= kWarmUpFrames) busy.push_back(millisecondsBetween(start, Clock::now()));
      pacer.endFrame(engine->time().targetFrameRate());
    }
  }
  state.counters["interval_median_ms"] = median(intervals);
  state.counters["interval_p99_ms"] = percentile(intervals, 99);
  state.counters["busy_median_ms"] = median(busy);
  state.counters["busy_p99_ms"] = percentile(busy, 99);
  state.counters["target_fps"] = engine->time().targetFrameRate();
  state.SetLabel(std::string(level.solution) + ", " + swapSyncName(window->swapSync()) +
                 (pacer.sleeps() ? ", paced by sleep" : ", paced by swaps"));
}

BENCHMARK_CAPTURE(DesktopFrame, scene_and_ui, Shown::SceneAndUi, game::QualityType::HIGH)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DesktopFrame, scene_and_ui_medium, Shown::SceneAndUi, game::QualityType::MEDIUM)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DesktopFrame, scene_and_ui_low, Shown::SceneAndUi, game::QualityType::LOW)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DesktopFrame, scene_only, Shown::SceneOnly, game::QualityType::HIGH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DesktopFrame, scene_only_low, Shown::SceneOnly, game::QualityType::LOW)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DesktopFrame, ui_only, Shown::UiOnly, game::QualityType::HIGH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DesktopPacing, level, kShippedLevels[0])->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fb::bench
