#include "platform/headless/headless_runner.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "platform/engine.hpp"
#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/time.hpp"

namespace fb {

namespace {
// With no script and no --seconds, a run shows the first ten seconds.
constexpr double kDefaultSeconds = 10;
// After the last step, a scripted run goes on this long so its effects show in the trace.
constexpr double kAfterLastStep = 1;

/// Where the trace goes: nowhere, standard output, or the file (false when it cannot be written).
bool openTrace(const std::string& path, std::ofstream& file, std::ostream*& trace) {
  trace = nullptr;
  if (path.empty()) return true;
  if (path == "-") {
    trace = &std::cout;
    return true;
  }
  file.open(path, std::ios::binary | std::ios::trunc);
  if (file) trace = &file;
  return trace != nullptr;
}

FrontEnd headlessDevices(std::unique_ptr<ScriptedAdsSdk> ads, std::ostream* trace, const HeadlessOptions& options) {
  FrontEnd frontEnd;
  frontEnd.devices.ads = std::move(ads);
  frontEnd.devices.audio = std::make_unique<SilentAudioDevice>();
  frontEnd.devices.haptics = std::make_unique<RecordingHaptics>();
  frontEnd.devices.links = std::make_unique<RecordingLinkOpener>();
  if (options.quiet) frontEnd.devices.log = std::make_unique<DiscardLogSink>();
  else frontEnd.devices.log = std::make_unique<StderrLogSink>();
  frontEnd.config.trace = trace;
  frontEnd.config.screenSize = options.screenSize;
  return frontEnd;
}

void traceAdsTraffic(Engine& engine, ScriptedAdsSdk& ads) {
  Trace* t = engine.trace();
  if (!t) return;
  ads.setOnCall([t](const std::string& line) { t->record("adsCall", {{"call", line}}); });
  ads.setOnReport([t](const std::string& line) { t->record("adsReport", {{"report", line}}); });
}

/// How many frames a run of `end` seconds steps: the recorded frames that start before the end,
/// then whole frames of 1/fps. Whole frames only, so the same options give the same number of
/// frames everywhere.
long frameCount(const std::vector<double>& recorded, double end, int fps) {
  double clock = 0;
  std::size_t n = 0;
  while (n < recorded.size() && clock + kClockTolerance < end) clock += recorded[n++];
  if (n < recorded.size()) return static_cast<long>(n);
  return static_cast<long>(n) + static_cast<long>(std::max(0.0, end - clock) * fps + 1e-6);
}

/// Steps the virtual clock until the run's end or a quit; returns the exit status.
int play(Engine& engine, StartupPlan& plan, ScriptedAdsSdk& ads, const HeadlessOptions& options) {
  // A recording's frames replay at the lengths the window's frames had; frames after them last 1/fps.
  const std::vector<double> recorded = recordedFrames(plan.script);
  ScriptPlayer player(engine, std::move(plan.script), plan.scriptPath, &ads);
  std::unique_ptr<RunObserver> observer = options.observer ? options.observer(engine) : nullptr;
  engine.setInputHook([&](std::vector<InputEvent>& events) {
    if (observer) observer->beforeInput(player);
    player.playFrame(events);
  });
  const double end = options.seconds ? *options.seconds
                   : plan.scriptPath.empty() ? kDefaultSeconds
                                             : player.lastStepEnd() + kAfterLastStep;
  const double dt = 1.0 / options.fps;
  const long frames = frameCount(recorded, end, options.fps);
  auto anotherFrame = [&](long done) {
    if (std::optional<bool> wanted = observer ? observer->wantsAnotherFrame(player) : std::nullopt) return *wanted;
    return done < frames && (observer || !engine.app().quitRequested());
  };
  for (long i = 0; anotherFrame(i); ++i) {
    engine.step(static_cast<std::size_t>(i) < recorded.size() ? recorded[static_cast<std::size_t>(i)] : dt);
    if (observer && !observer->afterFrame()) break;
  }
  engine.setInputHook({});
  const int status = player.hadErrors() ? 1 : 0;
  return observer ? observer->exitStatus(status) : status;
}
}  // namespace

int runHeadless(const HeadlessOptions& options) {
  std::string error;
  std::optional<StartupPlan> plan = planStartup(options, ProgressOwner::Run, error);
  if (!plan) return reportFailure(error);

  std::ofstream traceFile;
  std::ostream* trace = nullptr;
  if (!openTrace(options.tracePath, traceFile, trace))
    return reportFailure("cannot write the trace file " + options.tracePath);

  auto ads = std::make_unique<ScriptedAdsSdk>();
  ScriptedAdsSdk& scriptedAds = *ads;
  std::unique_ptr<Engine> engine = startEngine(*plan, headlessDevices(std::move(ads), trace, options), error);
  if (!engine) return reportFailure(error);
  // Wired before the first scene, whose start-up may already call the ads SDK.
  traceAdsTraffic(*engine, scriptedAds);
  if (error = loadFirstScene(*engine, *plan); !error.empty()) return reportFailure(error);

  int status = play(*engine, *plan, scriptedAds, options);
  if (trace) trace->flush();
  return status;
}

}  // namespace fb
