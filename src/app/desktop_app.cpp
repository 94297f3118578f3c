#include "app/desktop_app.hpp"
#include "app/window_entry.hpp"

#include <fmt/format.h>

#include <chrono>
#include <iostream>
#include <optional>

#include "level_play/app_data_manager.hpp"
#include "platform/desktop/desktop_haptics.hpp"
#include "platform/desktop/desktop_window.hpp"
#include "platform/desktop/input_recorder.hpp"
#include "platform/desktop/sdl_audio.hpp"
#include "platform/desktop/test_ads.hpp"
#include "platform/desktop/xdg_links.hpp"
#include "platform/engine.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/headless/startup.hpp"

namespace app {

namespace {
using Clock = std::chrono::steady_clock;

// A frame that took longer (a stall, a debugger) counts as this long, so timers do not leap.
constexpr double kLongestFrame = 0.1;

void logLine(const std::string& line) { std::cerr << line << '\n'; }

/// A recording's header: how to replay it, and what it cannot hold.
std::vector<std::string> recordingHeader(const CommandLine& options, const fb::StartupPlan& plan, fb::Vec2 screen) {
  std::string replay = fmt::format("fixbench --headless --script {} --window {}x{} --seed {}", shellWord(options.record),
                                   int(screen.x), int(screen.y), options.run.seed);
  if (!options.run.contentDir.empty()) replay += " --content " + shellWord(options.run.contentDir);
  if (!options.level.empty()) replay += " --level " + shellWord(options.level);
  if (!options.run.scene.empty() && options.run.sceneSource == "--scene") replay += " --scene " + shellWord(options.run.scene);
  const std::string progress =
      plan.progressFolder ? "progress was read from " + *plan.progressFolder +
                                ": for the same outcome, replay on a copy of that folder as it was when this began (--data-dir COPY)"
                          : "progress was kept in memory: a replay's fresh progress is the same";
  return {"fixbench input recording: the player's input as the window gave it, frame by frame", "replay: " + replay,
          progress,
          "not recorded: a second finger, focus changes (play waits in the background), the test ads' answers, "
          "the window's size after the start"};
}

/// The window, the engine and its desktop backends, and the loop that drives them.
class DesktopGame {
 public:
  DesktopGame(const CommandLine& options, fb::DesktopWindow& window)
      : options_(options), window_(window), pacer_(window.swapSync(), clock_) {}

  /// Builds the engine over the desktop devices and loads the first scene; "" or what failed.
  std::string start(const fb::StartupPlan& plan) {
    if (!options_.record.empty()) {
      std::string error;
      const fb::Vec2 screen = window_.drawableSize();
      recorder_ = fb::InputRecorder::create(options_.record, recordingHeader(options_, plan, screen), screen, error);
      if (!recorder_) return error;
    }
    fb::FrontEnd frontEnd;
    fb::EngineBackends& devices = frontEnd.devices;
    devices.audio = openAudio(options_.mute);
    audio_ = devices.audio.get();
    auto haptics = std::make_unique<fb::DesktopHaptics>(logLine);
    haptics_ = haptics.get();
    devices.haptics = std::move(haptics);
    auto ads = std::make_unique<fb::TestAdsSdk>(plan.settings, plan.seed, logLine);
    ads_ = ads.get();
    devices.ads = std::move(ads);
    devices.links = std::make_unique<fb::XdgLinkOpener>(logLine);
    devices.log = std::make_unique<fb::StderrLogSink>();
    frontEnd.config.screenSize = window_.drawableSize();
    frontEnd.log = logLine;
    std::string error;
    engine_ = fb::startEngine(plan, std::move(frontEnd), error);
    if (!engine_) return error;
    if (error = fb::loadFirstScene(*engine_, plan); !error.empty()) return error;
    window_.setSceneScale(game::startupSceneScale(logLine));
    return "";
  }

  int run(fb::StartupPlan& plan) {
    fb::ScriptPlayer player(*engine_, std::move(plan.script), plan.scriptPath, nullptr);
    if (!plan.scriptPath.empty()) player.attach();
    Clock::time_point last = Clock::now();
    while (!quit_) {
      Clock::time_point start = Clock::now();
      double dt = std::min(std::chrono::duration<double>(start - last).count(), kLongestFrame);
      last = start;
      frame(dt);
      if (screenshotDue()) return saveScreenshot();
      if (options_.run.seconds && engine_->time().realtime() >= *options_.run.seconds) break;
      pacer_.endFrame(engine_->time().targetFrameRate());
    }
    return 0;
  }

 private:
  static std::unique_ptr<fb::AudioDevice> openAudio(bool mute) {
    if (!mute) {
      std::string error;
      if (auto device = fb::SdlAudioDevice::open(error)) return device;
      logLine("AUDIO: no audio device (" + error + "); the game runs on silent");
    }
    return std::make_unique<fb::SilentAudioDevice>();
  }

  // The event lists and the frame are kept between frames, so a steady frame allocates nothing.
  void frame(double dt) {
    raw_.clear();
    events_.clear();
    window_.pollEvents(raw_);
    const fb::Vec2 screen = window_.drawableSize();
    for (const fb::InputEvent& e : raw_) {
      if (e.kind == fb::InputEvent::Kind::Quit) quit_ = true;
      // A screenshot run is a capture, not a player: focus moving to another window must not stop it.
      if (e.kind == fb::InputEvent::Kind::Focus && options_.screenshot.empty()) setForeground(e.value > 0.5f);
      if (!ads_->consumesPointer(e, screen)) events_.push_back(e);
    }
    if (engine_->app().quitRequested()) quit_ = true;
    audio_->setPaused(!foreground_ || ads_->pausesGame());
    // In the background a phone game's loop stands still: no frame runs, so real-time waits and
    // the countdown wait too. Test ads keep their own clock so they can be closed.
    if (foreground_) {
      engine_->setScreenSize(screen);
      engine_->step(dt, events_);
      record(dt, screen);
    }
    adsClock_ += dt;
    engine_->buildRenderFrame(picture_);
    haptics_->appendOverlay(picture_, screen, adsClock_);
    ads_->appendOverlay(picture_, screen, adsClock_);
    window_.present(picture_);
    ++frames_;
  }

  // What the engine was given, at the clock of the frame that received it.
  void record(double dt, fb::Vec2 screen) {
    std::string error;
    if (recorder_ && !recorder_->recordFrame(dt, engine_->time().realtime(), screen, events_, error)) {
      logLine("RECORD: " + error);
      recorder_.reset();
    }
  }

  void setForeground(bool foreground) {
    if (foreground == foreground_) return;
    foreground_ = foreground;
    logLine(foreground ? "APP: back in the foreground" : "APP: in the background; play waits");
  }

  bool screenshotDue() const {
    if (options_.screenshot.empty()) return false;
    if (options_.screenshotFrames) return frames_ >= *options_.screenshotFrames;
    if (options_.screenshotAfter) return engine_->time().realtime() >= *options_.screenshotAfter;
    return frames_ >= 1;
  }

  int saveScreenshot() {
    std::string error;
    if (!window_.saveScreenshot(options_.screenshot, error)) return fb::reportFailure(error);
    return 0;
  }

  const CommandLine& options_;
  fb::DesktopWindow& window_;
  fb::SteadyFrameClock clock_;
  fb::FramePacer pacer_;
  std::unique_ptr<fb::Engine> engine_;
  std::unique_ptr<fb::InputRecorder> recorder_;
  std::vector<fb::InputEvent> raw_, events_;
  fb::RenderFrame picture_;
  fb::AudioDevice* audio_ = nullptr;
  fb::DesktopHaptics* haptics_ = nullptr;
  fb::TestAdsSdk* ads_ = nullptr;
  bool quit_ = false;
  bool foreground_ = true;
  long frames_ = 0;
  double adsClock_ = 0;
};

// Named apart from runDesktop, which the binary defines and exports: a call from here to that
// name would land back in the binary.
int runWindowGame(const CommandLine& options) {
  std::string error;
  std::optional<fb::StartupPlan> plan = fb::planStartup(options.run, fb::ProgressOwner::Player, error);
  if (!plan) return fb::reportFailure(error);
  fb::DesktopWindowOptions windowOptions;
  windowOptions.width = options.windowWidth;
  windowOptions.height = options.windowHeight;
  windowOptions.fullscreen = options.fullscreen;
  auto window = fb::DesktopWindow::create(windowOptions, error);
  if (!window)
    return fb::reportFailure("cannot open the game window: " + error +
                             "\n(run with --headless to play without a window)");
  DesktopGame game(options, *window);
  if (error = game.start(*plan); !error.empty()) return fb::reportFailure(error);
  return game.run(*plan);
}

}  // namespace
}  // namespace app

extern "C" int fixbench_run_window(const app::CommandLine& options) { return app::runWindowGame(options); }
