// A play recorded in a real window replays headless to the same outcome: the first PC level's
// solution goes in as mouse and key events, the window reads them back, the recorder writes what
// the engine got on frames of uneven length, and `fixbench --headless --script` plays the file.
// Needs a display.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/start_level.hpp"
#include "desktop/sdl_input.hpp"
#include "level_play/game_manager.hpp"
#include "platform/desktop/desktop_window.hpp"
#include "platform/desktop/input_recorder.hpp"
#include "platform/engine.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/headless/startup.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace fb {
namespace {

std::string contentDir() { return test::EngineTest::fixturesDir() + "/../../content"; }

/// The level's task steps coming on and the win screen, with the frame and the clock of each.
std::vector<std::string> outcome(const std::string& trace) {
  std::vector<std::string> lines = test::traceLines(trace, {"\"activated\"", "\"object\":\"Levels/"});
  for (const std::string& win : test::traceLines(trace, {"\"activated\"", "\"object\":\"Canvas/Win\""}))
    lines.push_back(win);
  return lines;
}

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DesktopWindow::displayAvailable()) GTEST_SKIP() << "no display to open a window on; run under xvfb-run";
    std::string error;
    window_ = DesktopWindow::create(DesktopWindowOptions{}, error);
    ASSERT_TRUE(window_) << error;
  }

  // Started as the binary starts `--level pc:1`, so the replay begins where this run began.
  std::unique_ptr<Engine> startFirstPcLevel() {
    StartupOptions options;
    options.contentDir = contentDir();
    app::startInLevel("pc:1", options);
    std::string error;
    std::optional<StartupPlan> plan = planStartup(options, ProgressOwner::Run, error);
    EXPECT_TRUE(plan) << error;
    if (!plan) return nullptr;
    FrontEnd frontEnd;
    frontEnd.devices.audio = std::make_unique<SilentAudioDevice>();
    frontEnd.devices.ads = std::make_unique<ScriptedAdsSdk>();
    frontEnd.devices.log = std::make_unique<DiscardLogSink>();
    frontEnd.config.screenSize = window_->drawableSize();
    frontEnd.config.trace = &trace_;
    frontEnd.log = [](const std::string&) {};
    std::unique_ptr<Engine> engine = startEngine(*plan, std::move(frontEnd), error);
    EXPECT_TRUE(engine) << error;
    if (engine) EXPECT_EQ(loadFirstScene(*engine, *plan), "");
    return engine;
  }

  std::unique_ptr<DesktopWindow> window_;
  std::stringstream trace_;
};

TEST_F(RecordTest, APlayRecordedInTheWindowReplaysHeadlessToTheSameFramesAndWin) {
  const std::string solution = test::EngineTest::fixturesDir() + "/../solutions/pc-1.script";
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(parseInputScript(test::readFile(solution), solution, steps, error)) << error;
  std::unique_ptr<Engine> engine = startFirstPcLevel();
  ASSERT_TRUE(engine);

  const std::string recording = ::testing::TempDir() + "/pc-1.recording";
  const Vec2 screen = window_->drawableSize();
  std::unique_ptr<InputRecorder> recorder = InputRecorder::create(recording, {"pc:1 in a test window"}, screen, error);
  ASSERT_TRUE(recorder) << error;
  ScriptPlayer player(*engine, std::move(steps), solution, nullptr);
  // A window's frames are uneven; a replay on 1/60 steps would land its steps in other frames.
  const double lengths[] = {1.0 / 60, 1.0 / 40, 1.0 / 90, 1.0 / 50, 1.0 / 75};
  const double end = player.lastStepEnd() + 15;
  std::vector<InputEvent> scripted, read;
  for (std::size_t frame = 0; engine->time().realtime() < end; ++frame) {
    scripted.clear();
    player.playFrame(scripted);
    for (const InputEvent& e : scripted) ASSERT_EQ(test::pushAsDevice(e, test::Device::MouseAndKeys, *window_), "");
    read.clear();
    window_->pollEvents(read);
    std::erase_if(read, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Focus; });
    const double dt = lengths[frame % std::size(lengths)];
    engine->step(dt, read);
    ASSERT_TRUE(recorder->recordFrame(dt, engine->time().realtime(), screen, read, error)) << error;
    if (frame % 30 == 0) window_->present(engine->buildRenderFrame());
  }
  ASSERT_TRUE(game::GameManager::Instance);
  ASSERT_TRUE(game::GameManager::Instance->isLevelComplete) << "the level was not won in the window";
  recorder.reset();

  const std::string replayTrace = ::testing::TempDir() + "/pc-1.replay.jsonl";
  test::RunResult replay = test::runGame("--headless --content " + contentDir() + " --level pc:1 --script " +
                                         recording + " --window " + std::to_string(int(screen.x)) + "x" +
                                         std::to_string(int(screen.y)) + " --trace " + replayTrace);
  ASSERT_EQ(replay.status, 0) << replay.output;
  const std::vector<std::string> played = outcome(trace_.str());
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(outcome(test::readFile(replayTrace)), played);
}

}  // namespace
}  // namespace fb
