// Frame time of the window build: a busy workbench of 500 primitives under a full HUD, drawn
// the way the desktop game draws a frame (events, step, build the frame, present).
//
// Run with a display, e.g. under Xvfb with Mesa's software renderer:
//   Xvfb :91 -screen 0 1280x720x24 &
//   DISPLAY=:91 LIBGL_ALWAYS_SOFTWARE=1 fixbench_bench --benchmark_filter=Desktop
// The time of a frame is the wall time from one present to the next: swapping waits for the
// software renderer to finish the picture, so this is what a player sees.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_window.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"

namespace fb {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 60;    // glyph atlases, textures and buffers settle first
constexpr int kMeasuredFrames = 600;  // ten seconds of play at the target rate
constexpr double kFrameSeconds = 1.0 / 60;

/// Which part of Bench_Desktop is drawn: both, or one of them alone to tell their costs apart.
enum class Shown { SceneAndUi, SceneOnly, UiOnly };

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

/// The middle value; the mean of the middle pair for an even count. 0 for none.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

/// The value that `percent` of the values do not exceed (nearest rank). 0 for none.
double percentile(std::vector<double> values, double percent) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = std::size_t(std::ceil(percent / 100 * double(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::unique_ptr<Engine> makeEngine(Vec2 screen) {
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

/// Each frame's stages, in milliseconds.
struct FrameTimes {
  std::vector<double> frame, step, build, present;
  void reserve(std::size_t n) {
    for (auto* v : {&frame, &step, &build, &present}) v->reserve(n);
  }
};

/// One frame as the desktop game runs it; returns when the frame has been presented.
void runFrame(DesktopWindow& window, Engine& engine, FrameTimes* times) {
  std::vector<InputEvent> events;
  window.pollEvents(events);
  Clock::time_point start = Clock::now();
  engine.setScreenSize(window.drawableSize());
  engine.step(kFrameSeconds, events);
  Clock::time_point stepped = Clock::now();
  RenderFrame picture = engine.buildRenderFrame();
  Clock::time_point built = Clock::now();
  window.present(picture);
  Clock::time_point shown = Clock::now();
  if (!times) return;
  times->step.push_back(millisecondsBetween(start, stepped));
  times->build.push_back(millisecondsBetween(stepped, built));
  times->present.push_back(millisecondsBetween(built, shown));
}

void report(benchmark::State& state, const FrameTimes& times, std::size_t meshes, std::size_t uiDraws) {
  const double frameMedian = median(times.frame);
  state.counters["median_ms"] = frameMedian;
  state.counters["p99_ms"] = percentile(times.frame, 99);
  state.counters["fps_median"] = frameMedian > 0 ? 1000.0 / frameMedian : 0;
  // Medians of the frame's stages, to tell the engine's share from the renderer's.
  state.counters["step_ms"] = median(times.step);
  state.counters["build_ms"] = median(times.build);
  state.counters["present_ms"] = median(times.present);
  state.counters["present_p99_ms"] = percentile(times.present, 99);
  state.counters["meshes"] = double(meshes);
  state.counters["ui_draws"] = double(uiDraws);
}

void DesktopFrame(benchmark::State& state, Shown shown) {
  if (!DesktopWindow::displayAvailable()) {
    state.SkipWithError("no display");
    return;
  }
  std::string error;
  DesktopWindowOptions options;  // 1280 × 720
  std::unique_ptr<DesktopWindow> window = DesktopWindow::create(options, error);
  if (!window) {
    state.SkipWithError(("no display: " + error).c_str());
    return;
  }
  const Vec2 screen = window->drawableSize();
  std::unique_ptr<Engine> engine = makeEngine(screen);
  if (error = engine->scenes().loadSceneNow("Bench_Desktop"); error.empty()) error = hideUnshown(engine->world(), shown);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) runFrame(*window, *engine, nullptr);

  FrameTimes times;
  times.reserve(std::size_t(kMeasuredFrames));
  Clock::time_point lastShown = Clock::now();
  for (auto _ : state) {
    runFrame(*window, *engine, &times);
    Clock::time_point shownAt = Clock::now();
    const double frameMs = millisecondsBetween(lastShown, shownAt);
    times.frame.push_back(frameMs);
    state.SetIterationTime(frameMs / 1000);
    lastShown = shownAt;
  }
  RenderFrame last = engine->buildRenderFrame();
  report(state, times, last.meshes.size(), last.ui.size());
  state.SetLabel(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
}

BENCHMARK_CAPTURE(DesktopFrame, scene_and_ui, Shown::SceneAndUi)
    ->UseManualTime()->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DesktopFrame, scene_only, Shown::SceneOnly)
    ->UseManualTime()->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DesktopFrame, ui_only, Shown::UiOnly)
    ->UseManualTime()->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fb
