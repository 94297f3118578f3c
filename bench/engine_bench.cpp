// Engine frame costs: updates, routines and tweens, and scene loading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/content.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/reflect.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"

namespace fb {

/// The smallest updating component: one virtual call doing one addition.
class BenchSpinner : public Component {
  FB_COMPONENT(BenchSpinner)
 public:
  float angle = 0;
  static void describe(TypeBuilder<BenchSpinner>& t) { t.field("angle", &BenchSpinner::angle); }
  void onUpdate() override { angle += 0.5f; }
};
FB_REGISTER_COMPONENT(BenchSpinner)

class BenchHost : public Component {
  FB_COMPONENT(BenchHost)
 public:
  static void describe(TypeBuilder<BenchHost>&) {}
};
FB_REGISTER_COMPONENT(BenchHost)

namespace {

std::unique_ptr<Engine> makeEngine(const std::string& contentDir = ".") {
  EngineBackends backends;
  backends.audio = std::make_unique<SilentAudioDevice>();
  backends.ads = std::make_unique<ScriptedAdsSdk>();
  EngineConfig config;
  config.contentDir = contentDir;
  return std::make_unique<Engine>(std::move(config), std::move(backends));
}

void FrameStepWith1000UpdatingObjects(benchmark::State& state) {
  auto engine = makeEngine();
  for (int i = 0; i < 1000; ++i) engine->world().create("O" + std::to_string(i))->addComponent<BenchSpinner>();
  engine->step(1.0 / 60);
  for (auto _ : state) engine->step(1.0 / 60);
}
BENCHMARK(FrameStepWith1000UpdatingObjects);

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void update() = 0;
};
struct PlainSpinner final : PlainBase {
  float angle = 0;
  void update() override { angle += 0.5f; }
};

void PlainLoopOf1000VirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> items;
  for (int i = 0; i < 1000; ++i) items.push_back(std::make_unique<PlainSpinner>());
  for (auto _ : state) {
    for (auto& item : items) item->update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlainLoopOf1000VirtualCalls);

Routine waitLong() { co_await WaitRealtime(1e6); }

void FrameStepWith10000RoutinesAnd1000Tweens(benchmark::State& state) {
  auto engine = makeEngine();
  auto* host = engine->world().create("Host")->addComponent<BenchHost>();
  for (int i = 0; i < 10000; ++i) host->startRoutine(waitLong());
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = engine->world().create("T" + std::to_string(i));
    engine->tweens().move(*o, Vec3(float(i), 1, 0), 1e6f, {Ease::Linear, true});
  }
  engine->step(1.0 / 60);
  for (auto _ : state) engine->step(1.0 / 60);
}
BENCHMARK(FrameStepWith10000RoutinesAnd1000Tweens)->Unit(benchmark::kMicrosecond);

/// A content folder whose scene "Big" holds `count` top-level objects of three components each.
std::string writeBigScene(int count) {
  auto dir = std::filesystem::temp_directory_path() / ("fixbench_bench_content_" + std::to_string(count));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream out(dir / "scenes" / "Big.json");
  out << "{\"objects\": [";
  for (int i = 0; i < count; ++i) {
    out << (i ? "," : "") << "{\"name\": \"Part" << i << "\", \"position\": [" << i % 10 << ", " << i / 100 << ", " << (i / 10) % 10
        << "], \"rotation\": [0, " << i % 360 << ", 0], \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"Cube\", "
        << "\"materials\": [{\"color\": [0.5, 0.5, 0.5]}]}, {\"type\": \"BoxCollider\", \"size\": [1, 1, 1]}, "
        << "{\"type\": \"BenchSpinner\", \"angle\": " << i << "}]}";
  }
  out << "]}";
  return dir.string();
}

/// Reading, parsing, building and activating a scene of range(0) objects from disk.
void SceneLoad(benchmark::State& state) {
  std::string dir = writeBigScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Written anew, so the file is read and parsed every time: the process keeps files it has
    // parsed while they stay as they were.
    writeBigScene(static_cast<int>(state.range(0)));
    auto engine = makeEngine(dir);
    state.ResumeTiming();
    std::string error = engine->scenes().loadSceneNow("Big");
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(SceneLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

/// Unloading a scene of range(0) top-level objects: every hook, then every object freed.
void SceneUnload(benchmark::State& state) {
  std::string dir = writeBigScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = makeEngine(dir);
    std::string error = engine->scenes().loadSceneNow("Big");
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.ResumeTiming();
    engine->world().unloadScene();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(SceneUnload)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fb

namespace fb {
namespace {
void FrameStepOfAnEmptyWorld(benchmark::State& state) {
  auto engine = makeEngine();
  engine->step(1.0 / 60);
  for (auto _ : state) engine->step(1.0 / 60);
}
BENCHMARK(FrameStepOfAnEmptyWorld);
}  // namespace
}  // namespace fb

namespace fb {
namespace {
// The same 1,000 components called directly: the engine's own cost is the difference to the
// frame step above; the plain loop over small objects above also counts the memory layout.
void PlainLoopOverTheSameComponents(benchmark::State& state) {
  auto engine = makeEngine();
  std::vector<Component*> components;
  for (int i = 0; i < 1000; ++i)
    components.push_back(engine->world().create("O" + std::to_string(i))->addComponent<BenchSpinner>());
  engine->step(1.0 / 60);
  for (auto _ : state) {
    for (Component* c : components) c->onUpdate();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlainLoopOverTheSameComponents);
}  // namespace
}  // namespace fb

namespace fb {
namespace {
// Handle resolution on its own: game code reads its references many times a frame.
void ResolveRefsTo1000Components(benchmark::State& state) {
  auto engine = makeEngine();
  std::vector<Ref<BenchSpinner>> refs;
  for (int i = 0; i < 1000; ++i)
    refs.emplace_back(engine->world().create("O" + std::to_string(i))->addComponent<BenchSpinner>());
  for (auto _ : state) {
    float sum = 0;
    for (const Ref<BenchSpinner>& ref : refs) sum += ref->angle;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(ResolveRefsTo1000Components);
}  // namespace
}  // namespace fb
