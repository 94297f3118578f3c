#include "platform/engine.hpp"

#include <cstdio>

#include "platform/content.hpp"
#include "platform/input.hpp"
#include "platform/misuse.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace fb {

namespace {

class TracingHaptics final : public HapticsDevice {
 public:
  TracingHaptics(HapticsDevice* inner, Trace*& trace) : inner_(inner), trace_(trace) {}
  void play(HapticKind kind, const HapticOptions& options) override {
    if (trace_) trace_->record("haptic", {{"kind", std::string(hapticName(kind))}});
    if (inner_) inner_->play(kind, options);
  }

 private:
  HapticsDevice* inner_;
  Trace*& trace_;
};
}  // namespace

int Random::range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Draws by hand rather than std::uniform_int_distribution, whose results differ between
  // standard libraries: the same seed must give the same game everywhere.
  std::uint64_t span = static_cast<std::uint64_t>(maxExclusive - min);
  return min + static_cast<int>(gen_() % span);
}

float Random::range(float min, float max) {
  double unit = static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740992.0);
  return min + static_cast<float>(unit) * (max - min);
}

Engine::Engine(EngineConfig config, EngineBackends backends)
    : config_(std::move(config)),
      backends_(std::move(backends)),
      random_(config_.seed),
      world_(*this),
      routines_(time_),
      screenSize_(config_.screenSize) {
  requireUse(backends_.audio && backends_.ads, "give the engine an audio device and an ads SDK (headless ones will do)");
  if (config_.trace) trace_ = std::make_unique<Trace>(*config_.trace, time_);
  traceRef_ = trace_.get();
  app_ = std::make_unique<AppServices>(config_.settings, std::move(backends_.links), std::move(backends_.log));
  app_->setTrace(traceRef_);
  if (!backends_.store) backends_.store = makeMemoryStore();
  backends_.store->setChangeListener(
      [this](std::string_view key, const std::optional<StoredValue>& stored, bool saved) {
        traceStoreChange(key, stored, saved);
      });
  // The game shows the notices (store().notices()); the log and the trace get each once.
  backends_.store->setNoticeListener([this](const StoreNotice& notice) { log("STORE: " + notice.text); });
  haptics_ = std::make_unique<TracingHaptics>(backends_.haptics.get(), traceRef_);
  time_.onScaleChanged = [this](float scale) {
    if (traceRef_) traceRef_->record("timeScale", {{"scale", double{scale}}});
  };
  content_ = std::make_unique<Content>(*this, config_.contentDir);
  scenes_ = std::make_unique<SceneManager>(*this);
  tweens_ = std::make_unique<Tweens>(time_);
  physics_ = std::make_unique<Physics>();
  input_ = std::make_unique<Input>();
  ui_ = std::make_unique<UiSystem>(config_.fontPath, [this](const std::string& line) { log(line); });
}

// Every write to the store shows in the trace; one the store could not keep says so.
void Engine::traceStoreChange(std::string_view key, const std::optional<StoredValue>& stored, bool saved) {
  if (!traceRef_) return;
  auto record = [&](std::string_view field, TraceValue value) {
    if (saved) {
      traceRef_->record("store", {{"key", std::string(key)}, {field, std::move(value)}});
    } else {
      traceRef_->record("store", {{"key", std::string(key)}, {field, std::move(value)}, {"saved", false}});
    }
  };
  if (!stored) {
    record("deleted", true);
  } else if (const auto* i = std::get_if<std::int64_t>(&*stored)) {
    record("int", *i);
  } else {
    record("float", std::get<double>(*stored));
  }
}

Engine::~Engine() {
  // Hooks of the last objects may still use every service: tear the world down first. What the
  // teardown does is not part of the run, so it stays out of the trace.
  traceRef_ = nullptr;
  app_->setTrace(nullptr);
  world_.unloadAll();
  routines_.clear();
  // Quitting waits for the save; a write lost on the way out is still logged.
  backends_.store->flush();
  backends_.store->deliverReports();
  backends_.store->setChangeListener(nullptr);
  backends_.store->setNoticeListener(nullptr);
}

void Engine::step(double realSeconds, const std::vector<InputEvent>& events) {
  time_.advance(realSeconds);
  backends_.store->deliverReports();  // what the store's writer could not keep, in this frame's trace
  backends_.audio->update(time_.realtime());

  frameEvents_.assign(events.begin(), events.end());  // kept: a steady frame allocates nothing
  if (inputHook_) inputHook_(frameEvents_);
  input_->setScreenWidth(screenSize_.x);
  input_->beginFrame(frameEvents_, time_.unscaledDeltaTime());  // input
  backends_.ads->deliverReports(time_.realtime());       // platform reports arrive with input
  ui_->routePointer(*input_, *physics_, world_, screenSize_);  // pointer: UI, then colliders
  world_.runStarts();                                     // first-frame hooks
  world_.runUpdates();                                    // updates
  routines_.resumeDue();                                  // routines
  tweens_->update();                                      // tweens
  physics_->updateContacts();                             // trigger contacts
  world_.flushDestroyed();                                // deferred destruction
  scenes_->applyPendingLoad();                            // scene load, last: nothing of the old scene runs after it
}

void Engine::buildRenderFrame(RenderFrame& frame) const {
  frame.clear();
  collectScene(world_, screenSize_, frame);
  ui_->collect(screenSize_, frame.ui);
  if (const TouchControlRig* rig = input_->steeringRig()) rig->collect(screenSize_, frame.ui);  // over the UI
}

RenderFrame Engine::buildRenderFrame() const {
  RenderFrame frame;
  buildRenderFrame(frame);
  return frame;
}

}  // namespace fb
