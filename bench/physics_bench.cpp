// Physics costs: the trigger phase of a frame, and colliders joining and leaving the world.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/physics.hpp"

namespace fb {
namespace {

std::unique_ptr<Engine> makePhysicsEngine() {
  EngineBackends backends;
  backends.audio = std::make_unique<SilentAudioDevice>();
  backends.ads = std::make_unique<ScriptedAdsSdk>();
  EngineConfig config;
  config.contentDir = ".";
  return std::make_unique<Engine>(std::move(config), std::move(backends));
}

// Triggers of 2 units inside a unit cube: every one touches every other.
std::vector<GameObject*> addTouchingTriggers(Engine& engine, int count) {
  std::vector<GameObject*> triggers;
  for (int i = 0; i < count; ++i) {
    GameObject* o = engine.world().create("Trigger" + std::to_string(i));
    o->transform().localPosition = Vec3(float(i % 5), float(i / 5 % 5), float(i / 25)) * 0.25f;
    auto* box = o->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(2);
    triggers.push_back(o);
  }
  return triggers;
}

// A frame of mutually touching triggers that stay where they are.
void TriggerContacts(benchmark::State& state) {
  auto engine = makePhysicsEngine();
  addTouchingTriggers(*engine, int(state.range(0)));
  engine->step(1.0 / 60);
  for (auto _ : state) engine->step(1.0 / 60);
}
BENCHMARK(TriggerContacts)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same triggers, every one of them moving a little each frame: each pair is tested again.
void TriggerContactsAllMoving(benchmark::State& state) {
  auto engine = makePhysicsEngine();
  std::vector<GameObject*> triggers = addTouchingTriggers(*engine, int(state.range(0)));
  engine->step(1.0 / 60);
  float wobble = 0.001f;
  for (auto _ : state) {
    wobble = -wobble;
    for (GameObject* o : triggers) o->transform().localPosition.x += wobble;
    engine->step(1.0 / 60);
  }
}
BENCHMARK(TriggerContactsAllMoving)->Arg(100)->Unit(benchmark::kMicrosecond);

// Colliders of a scene's size joining the world (enable) and leaving it (disable), in the order
// a scene load and unload uses: the first registered leaves first.
void CollidersRegister(benchmark::State& state) {
  auto engine = makePhysicsEngine();
  std::vector<GameObject*> objects;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* o = engine->world().create("Part" + std::to_string(i));
    o->transform().localPosition = Vec3(float(i % 100) * 2, 0, float(i / 100) * 2);
    o->addComponent<BoxCollider>();
    o->setActive(false);
    objects.push_back(o);
  }
  for (auto _ : state) {
    for (GameObject* o : objects) o->setActive(true);
    for (GameObject* o : objects) o->setActive(false);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CollidersRegister)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fb
