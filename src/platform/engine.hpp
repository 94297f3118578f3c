#pragma once
// The engine: owns the world and every service, and runs one frame at a time.
//
// Frame order (Engine::step):
//   1. time        advance the clock by the frame's real duration
//   2. input       raw events -> pointer, touches, keys, axes; ads SDK reports are delivered
//   3. pointer     press / drag / release routed to the UI first, then to the collider under it
//   4. starts      first-frame hooks of components that became live since the last frame
//   5. updates     every live component's onUpdate (animators, rotators, game logic)
//   6. routines    waits that are over resume
//   7. tweens      advance; completions fire
//   8. triggers    trigger contacts begin / end
//   9. destroy     objects queued for destruction go, children with them
//  10. scene load  a requested scene replaces the current one
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/ads_sdk.hpp"
#include "platform/app.hpp"
#include "platform/audio_device.hpp"
#include "platform/font.hpp"
#include "platform/haptics.hpp"
#include "platform/input_events.hpp"
#include "platform/render_frame.hpp"
#include "platform/routine.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "platform/trace.hpp"
#include "platform/world.hpp"

namespace fb {

class Content;
class Input;
class Physics;
class SceneManager;
class Tweens;
class UiSystem;

struct EngineBackends {
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<AudioDevice> audio;
  std::unique_ptr<HapticsDevice> haptics;
  std::unique_ptr<AdsSdk> ads;
  std::unique_ptr<LinkOpener> links;
  std::unique_ptr<LogSink> log;
};

struct EngineConfig {
  std::string contentDir;  // folder with scenes/, templates/, sprites/, sounds/, settings.json
  GameSettings settings;
  std::uint64_t seed = 1;
  Vec2 screenSize{1280, 720};
  std::string fontPath = kDefaultFontPath;  // what UI text is measured in; empty: not measured
  std::ostream* trace = nullptr;  // JSON lines; null for no trace
};

/// Seeded random draws of the game; one stream, so a seed fixes every draw.
class Random {
 public:
  explicit Random(std::uint64_t seed) : gen_(seed) {}
  /// Whole number in [min, maxExclusive).
  int range(int min, int maxExclusive);
  /// Number in [min, max].
  float range(float min, float max);

 private:
  std::mt19937_64 gen_;
};

class Engine {
 public:
  Engine(EngineConfig config, EngineBackends backends);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Runs one frame lasting `realSeconds`, with the input gathered since the last frame.
  void step(double realSeconds, const std::vector<InputEvent>& events = {});
  /// What the frame shows, for a renderer, built into `frame` (cleared first). A loop that keeps
  /// one frame and builds into it every time reuses its storage and allocates nothing.
  void buildRenderFrame(RenderFrame& frame) const;
  /// The same as a new frame, for a one-off look.
  RenderFrame buildRenderFrame() const;

  Time& time() { return time_; }
  World& world() { return world_; }
  RoutineScheduler& routines() { return routines_; }
  SceneManager& scenes() { return *scenes_; }
  Content& content() { return *content_; }
  Tweens& tweens() { return *tweens_; }
  Physics& physics() { return *physics_; }
  Input& input() { return *input_; }
  UiSystem& ui() { return *ui_; }
  KeyValueStore& store() { return *backends_.store; }
  AudioDevice& audio() { return *backends_.audio; }
  HapticsDevice& haptics() { return *haptics_; }
  AdsSdk& ads() { return *backends_.ads; }
  AppServices& app() { return *app_; }
  Random& random() { return random_; }
  Trace* trace() { return traceRef_; }
  const EngineConfig& config() const { return config_; }

  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 size) { screenSize_ = size; }

  void log(const std::string& line) { app_->log(line); }

  /// Runs at the start of each frame's input phase, after the clock moved: input scripts and
  /// bots add their events there (and press buttons) so they act inside the frame.
  void setInputHook(std::function<void(std::vector<InputEvent>&)> hook) { inputHook_ = std::move(hook); }

 private:
  void traceStoreChange(std::string_view key, const std::optional<StoredValue>& stored, bool saved);

  EngineConfig config_;
  EngineBackends backends_;
  Time time_;
  std::unique_ptr<Trace> trace_;
  Trace* traceRef_ = nullptr;  // the decorators below hold a reference to it
  std::unique_ptr<AppServices> app_;
  std::unique_ptr<HapticsDevice> haptics_;    // the backend behind a tracing decorator
  Random random_;
  World world_;
  RoutineScheduler routines_;
  std::unique_ptr<Content> content_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<UiSystem> ui_;
  Vec2 screenSize_;
  std::function<void(std::vector<InputEvent>&)> inputHook_;
  std::vector<InputEvent> frameEvents_;
};

}  // namespace fb
