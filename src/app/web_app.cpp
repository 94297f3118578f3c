// runDesktop of the web build: the game in a browser page (src/app/web/index.html). The same engine
// and start-up as the desktop window, driven by the browser's frame callback instead of a loop
// of its own, over the page's canvas, Web Audio, vibration and links; the test ads stand in for
// the ads SDK as on the desktop.
#include <emscripten/emscripten.h>

#include <iostream>
#include <memory>
#include <optional>

#include "app/desktop_app.hpp"
#include "level_play/app_data_manager.hpp"
#include "platform/desktop/test_ads.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/headless/startup.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_devices.hpp"
#include "platform/web/web_progress.hpp"
#include "platform/web/web_window.hpp"

EM_JS(void, fb_set_found_point, (float x, float y), { window.fixbenchPoint = {x: x, y: y}; });

namespace app {

namespace {

// A frame that took longer (a stall, a tab the browser throttled) counts as this long.
constexpr double kLongestFrame = 0.1;
// The browser calls back at the display's rate; a frame that comes this much early for the
// game's target rate is skipped.
constexpr double kFrameSlackSeconds = 0.002;

void logLine(const std::string& line) { std::cerr << line << '\n'; }

/// The page, the engine over the page's devices, and the frame the browser calls back.
class WebGame {
 public:
  explicit WebGame(std::unique_ptr<fb::WebWindow> window) : window_(std::move(window)) {}

  std::string start(const fb::StartupPlan& plan, bool mute, std::ostream* trace) {
    fb::FrontEnd frontEnd;
    fb::EngineBackends& devices = frontEnd.devices;
    devices.audio = openAudio(mute);
    audio_ = devices.audio.get();
    devices.haptics = std::make_unique<fb::WebHaptics>(logLine);
    auto ads = std::make_unique<fb::TestAdsSdk>(plan.settings, plan.seed, logLine);
    ads_ = ads.get();
    devices.ads = std::move(ads);
    devices.links = std::make_unique<fb::WebLinkOpener>(logLine);
    devices.log = std::make_unique<fb::StderrLogSink>();
    frontEnd.config.screenSize = window_->drawableSize();
    frontEnd.config.trace = trace;
    frontEnd.log = logLine;
    std::string error;
    engine_ = fb::startEngine(plan, std::move(frontEnd), error);
    if (!engine_) return error;
    trace_ = trace;
    if (error = fb::loadFirstScene(*engine_, plan); !error.empty()) return error;
    if (plan.progressFolder) progress_.emplace(*plan.progressFolder);
    window_->setSceneScale(game::startupSceneScale(logLine));
    return "";
  }

  /// One browser frame: poll, step, draw. False once the game has quit.
  bool frame(double now) {
    if (lastFrame_ >= 0 && now - lastFrame_ < 1.0 / engine_->time().targetFrameRate() - kFrameSlackSeconds) return true;
    const double dt = lastFrame_ < 0 ? 0 : std::min(now - lastFrame_, kLongestFrame);
    lastFrame_ = now;
    raw_.clear();
    events_.clear();
    window_->pollEvents(raw_);
    const fb::Vec2 screen = window_->drawableSize();
    for (const fb::InputEvent& e : raw_) {
      if (e.kind == fb::InputEvent::Kind::Focus) setForeground(e.value > 0.5f);
      if (!ads_->consumesPointer(e, screen)) events_.push_back(e);
    }
    audio_->setPaused(!foreground_ || ads_->pausesGame());
    // A hidden page stands still, as a phone game in the background: no frame runs.
    if (foreground_) {
      engine_->setScreenSize(screen);
      engine_->step(dt, events_);
    }
    if (progress_) progress_->afterFrame();
    if (trace_) trace_->flush();
    adsClock_ += dt;
    engine_->buildRenderFrame(picture_);
    ads_->appendOverlay(picture_, screen, adsClock_);
    window_->present(picture_);
    EM_ASM({ window.fixbenchFrames = (window.fixbenchFrames || 0) + 1; });
    return !engine_->app().quitRequested();
  }

  void pressBack() { window_->pressBack(); }

  /// Where a shown UI object's centre is on the page, in page units from the top left.
  std::optional<fb::Vec2> pageCentreOf(const std::string& path) {
    const fb::GameObject* object = engine_->world().find(path);
    const fb::UiRect* rect = object && object->activeInHierarchy() ? object->getComponent<fb::UiRect>() : nullptr;
    if (!rect) return std::nullopt;
    const fb::Vec2 screen = window_->drawableSize();
    const fb::ScreenRect r = rect->screenRect(screen);
    const fb::Vec2 centre = (r.min + r.max) * 0.5f;
    return window_->toPage(centre);
  }

 private:
  static std::unique_ptr<fb::AudioDevice> openAudio(bool mute) {
    if (!mute) {
      std::string error;
      if (auto device = fb::WebAudioDevice::open(error)) return device;
      logLine("AUDIO: no audio device (" + error + "); the game runs on silent");
    }
    return std::make_unique<fb::SilentAudioDevice>();
  }

  void setForeground(bool foreground) {
    if (foreground == foreground_) return;
    foreground_ = foreground;
    logLine(foreground ? "APP: back in the foreground" : "APP: in the background; play waits");
  }

  std::unique_ptr<fb::WebWindow> window_;
  std::unique_ptr<fb::Engine> engine_;
  std::ostream* trace_ = nullptr;
  std::optional<fb::ProgressSync> progress_;
  std::vector<fb::InputEvent> raw_, events_;
  fb::RenderFrame picture_;
  fb::AudioDevice* audio_ = nullptr;
  fb::TestAdsSdk* ads_ = nullptr;
  bool foreground_ = true;
  double lastFrame_ = -1;
  double adsClock_ = 0;
};

// The page's one game: it lives as long as the page, past the return from main.
std::unique_ptr<WebGame> theGame;

void browserFrame(void*) {
  if (theGame->frame(emscripten_get_now() / 1000.0)) return;
  emscripten_cancel_main_loop();
  EM_ASM({ if (Module.fixbenchQuit) Module.fixbenchQuit(); });
}

}  // namespace

int runDesktop(const CommandLine& options) {
  fb::StartupOptions run = options.run;
  if (run.dataDir.empty()) run.dataDir = fb::kWebProgressFolder;
  if (!options.run.tracePath.empty() && options.run.tracePath != "-")
    return fb::reportFailure("a page writes its trace only to the browser's console: --trace -");
  std::string error;
  std::optional<fb::StartupPlan> plan = fb::planStartup(run, fb::ProgressOwner::Player, error);
  if (!plan) return fb::reportFailure(error);
  auto window = fb::WebWindow::create({}, error);
  if (!window) return fb::reportFailure("cannot draw in this page: " + error);
  theGame = std::make_unique<WebGame>(std::move(window));
  std::ostream* trace = options.run.tracePath.empty() ? nullptr : &std::cout;
  if (error = theGame->start(*plan, options.mute, trace); !error.empty()) return fb::reportFailure(error);
  // The browser calls the frame at the display's rate; main returns and the page keeps running.
  emscripten_set_main_loop_arg(browserFrame, nullptr, 0, 0);
  return 0;
}

}  // namespace app

// The browser's back gesture, from the page's script.
extern "C" EMSCRIPTEN_KEEPALIVE void fixbench_press_back() {
  if (app::theGame) app::theGame->pressBack();
}

// For tests driving the page (window.fixbenchFind in src/app/web/pre.js): sets window.fixbenchPoint
// to where the shown UI object at `path` is on the page; false when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE int fixbench_find(const char* path) {
  std::optional<fb::Vec2> at = app::theGame ? app::theGame->pageCentreOf(path) : std::nullopt;
  if (!at) return 0;
  fb_set_found_point(at->x, at->y);
  return 1;
}
