// The input script parser, and the player over a small fixture scene.
#include <algorithm>
#include <sstream>

#include "fuzz_support.hpp"
#include "fuzz_targets.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/scene.hpp"

namespace fb::fuzz::script {

namespace {
// Enough for the steps of the first four seconds; later steps cost time and find nothing new.
constexpr long kMostFrames = 240;
constexpr const char* kScriptName = "fuzz.script";
}  // namespace

int fuzzOne(const std::uint8_t* data, std::size_t size) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!parseInputScript(std::string(reinterpret_cast<const char*>(data), size), kScriptName, steps, error)) {
    checkNames(error, std::string(kScriptName) + ":");
    return 0;
  }
  std::ostringstream trace;
  std::unique_ptr<Engine> engine = headlessEngine(FIXBENCH_SOURCE_DIR "/tests/fixtures", &trace);
  check(engine->scenes().loadSceneNow("RUN_Rig").empty(), "the fixture scene RUN_Rig does not load");
  ScriptPlayer player(*engine, std::move(steps), kScriptName, &dynamic_cast<ScriptedAdsSdk&>(engine->ads()));
  player.attach();
  const long frames = std::min(kMostFrames, static_cast<long>((player.lastStepEnd() + 0.1) * 60) + 1);
  for (long i = 0; i < frames && !engine->app().quitRequested(); ++i) engine->step(1.0 / 60.0);
  checkTraceLines(trace.str());
  return 0;
}

}  // namespace fb::fuzz::script
