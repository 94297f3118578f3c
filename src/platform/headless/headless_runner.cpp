#include "platform/headless/headless_runner.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/data.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/json_data.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"

namespace fb {

namespace {
// With no script and no --seconds, a run shows the first ten seconds.
constexpr double kDefaultSeconds = 10;
// After the last step, a scripted run goes on this long so its effects show in the trace.
constexpr double kAfterLastStep = 1;

std::unique_ptr<KeyValueStore> openStore(const std::string& dataDir) {
  auto log = [](const std::string& line) { std::cerr << line << '\n'; };
  if (dataDir.empty()) return makeMemoryStore(log);
  return makeSqliteStore((std::filesystem::path(dataDir) / "progress.db").string(), log);
}
}  // namespace

int runHeadless(const HeadlessOptions& options) {
  GameSettings settings;
  std::vector<ScriptStep> steps;
  try {
    settings = loadGameSettings(options.contentDir + "/settings.json");
    if (!options.scriptPath.empty()) {
      std::string error;
      if (!parseInputScript(readTextFile(options.scriptPath), options.scriptPath, steps, error)) {
        std::cerr << "fixbench: " << error << '\n';
        return 1;
      }
    }
  } catch (const ContentError& e) {
    std::cerr << "fixbench: " << e.what() << '\n';
    return 1;
  }

  std::ofstream traceFile;
  std::ostream* trace = nullptr;
  if (options.tracePath == "-") {
    trace = &std::cout;
  } else if (!options.tracePath.empty()) {
    traceFile.open(options.tracePath, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      std::cerr << "fixbench: cannot write the trace file " << options.tracePath << '\n';
      return 1;
    }
    trace = &traceFile;
  }

  EngineBackends backends;
  backends.store = openStore(options.dataDir);
  if (!backends.store) {
    std::cerr << "fixbench: no store can be opened in " << options.dataDir << '\n';
    return 1;
  }
  auto ads = std::make_unique<ScriptedAdsSdk>();
  ScriptedAdsSdk* scriptedAds = ads.get();
  backends.ads = std::move(ads);
  backends.audio = std::make_unique<SilentAudioDevice>();
  backends.haptics = std::make_unique<RecordingHaptics>();
  backends.links = std::make_unique<RecordingLinkOpener>();
  backends.log = std::make_unique<StderrLogSink>();

  EngineConfig config;
  config.contentDir = options.contentDir;
  config.settings = settings;
  config.seed = options.seed;
  config.trace = trace;
  Engine engine(std::move(config), std::move(backends));
  if (Trace* t = engine.trace()) {
    scriptedAds->setOnCall([t](const std::string& line) { t->record("adsCall", {{"call", line}}); });
    scriptedAds->setOnReport([t](const std::string& line) { t->record("adsReport", {{"report", line}}); });
  }

  std::string scene = options.scene.empty() ? settings.firstScene : options.scene;
  if (std::string error = engine.scenes().loadSceneNow(scene); !error.empty()) {
    std::cerr << "fixbench: " << error << '\n';
    return 1;
  }

  ScriptPlayer player(engine, std::move(steps), options.scriptPath, scriptedAds);
  player.attach();
  const double end = options.seconds ? *options.seconds
                   : options.scriptPath.empty() ? kDefaultSeconds
                                                : player.lastStepTime() + kAfterLastStep;
  const double dt = 1.0 / options.fps;
  // Whole frames only, so the same options give the same number of frames everywhere.
  const long frames = static_cast<long>(end * options.fps + 1e-6);
  for (long i = 0; i < frames && !engine.app().quitRequested(); ++i) engine.step(dt);
  if (trace) trace->flush();
  return player.hadErrors() ? 1 : 0;
}

}  // namespace fb
