// Shipped levels played in a real window: a level's solution script becomes the events a mouse
// and keyboard, or a touch screen, would send, pushed into SDL's queue and read back by the window
// as the desktop game reads them, frame by frame, until the level is won. Needs a display.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/sdl_input.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/desktop/desktop_window.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"
#include "platform/store.hpp"
#include "support/engine_fixture.hpp"

namespace fb {
namespace {

using Kind = InputEvent::Kind;
using test::Device;

// Runs a solution script through a real window and expects the level to be won. Each PlayThrough
// names a script, the level it solves and the device that sends it. Every frame the ScriptPlayer
// yields events, pushAsDevice turns them into the device's own, the window polls them back, and
// only what it read reaches the engine. The level must be selected after the scene has loaded and
// before the first step.
struct PlayThrough {
  const char* solution;
  game::LevelType mode;
  int index;
  Device device;
};

class DesktopPlayThroughTest : public ::testing::TestWithParam<PlayThrough> {
 protected:
  void SetUp() override {
    if (!DesktopWindow::displayAvailable()) GTEST_SKIP() << "no display to open a window on; run under xvfb-run";
    DesktopWindowOptions options;
    options.width = 1280;
    options.height = 720;
    std::string error;
    window_ = DesktopWindow::create(options, error);
    // A fatal failure or a skip in SetUp keeps the test body from running, so the body can use
    // window_ unchecked.
    ASSERT_TRUE(window_) << error;
  }

  std::unique_ptr<Engine> startLevel(const PlayThrough& run) {
    EngineBackends backends;
    backends.store = makeMemoryStore([](const std::string&) {});
    backends.audio = std::make_unique<SilentAudioDevice>();
    backends.ads = std::make_unique<ScriptedAdsSdk>();
    backends.log = std::make_unique<DiscardLogSink>();
    EngineConfig config;
    config.contentDir = test::EngineTest::fixturesDir() + "/../../content";
    config.settings = loadGameSettings(config.contentDir + "/settings.json");
    // The size comes from the window and not from the options, as a drawable can differ from the
    // size asked for; the engine must lay out for the pixels the window really has.
    config.screenSize = window_->drawableSize();
    auto engine = std::make_unique<Engine>(std::move(config), std::move(backends));
    std::string error = engine->scenes().loadSceneNow("GamePlay");
    // A fatal assertion can't be used in a function that returns a value, so a failed load is
    // recorded here and the code goes on.
    EXPECT_EQ(error, "");
    game::LevelsManager& levels = *game::LevelsManager::Instance;
    // index counts from zero, so the script pc-1 goes with index 0.
    levels.currentSelectedLevel = levels.levelsOf(run.mode)->at(run.index);
    game::AppDataManager::Instance->currentGameMode = run.mode;
    return engine;
  }

  std::unique_ptr<DesktopWindow> window_;
};

TEST_P(DesktopPlayThroughTest, WinsTheLevelThroughTheWindowsOwnInput) {
  const PlayThrough& run = GetParam();
  const std::string file = test::EngineTest::fixturesDir() + "/../solutions/" + run.solution + ".script";
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(parseInputScript(text.str(), file, steps, error)) << error;

  std::unique_ptr<Engine> engine = startLevel(run);
  // The player works on the engine by reference; being declared after it, the player is destroyed
  // first.
  ScriptPlayer player(*engine, std::move(steps), file, nullptr);
  // Fifteen more seconds, 900 frames, let the level finish after the last scripted step.
  const double end = player.lastStepEnd() + 15;
  std::vector<InputEvent> scripted, read;
  for (int frame = 0; engine->time().realtime() < end; ++frame) {
    // Both vectors are reused, and clearing them keeps one frame's events from being sent or read
    // again in the next.
    scripted.clear();
    player.playFrame(scripted);
    for (const InputEvent& e : scripted) ASSERT_EQ(test::pushAsDevice(e, run.device, *window_), "");
    read.clear();
    window_->pollEvents(read);
    // Focus changes come from the window system and not from the script, so they are dropped to
    // keep the run independent of which window has the focus.
    std::erase_if(read, [](const InputEvent& e) { return e.kind == Kind::Focus; });
    // The step is a fixed 1/60 however long the frame took, so a slow machine plays the same game.
    engine->step(1.0 / 60, read);
    // Showing one frame in 30 is enough here, since the outcome is read from the game and not from
    // pixels.
    if (frame % 30 == 0) window_->present(engine->buildRenderFrame());
  }
  EXPECT_FALSE(player.hadErrors()) << "a step named a missing or inactive object";
  ASSERT_TRUE(game::GameManager::Instance);
  EXPECT_TRUE(game::GameManager::Instance->isLevelComplete) << run.solution << " was not won through the window";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, DesktopPlayThroughTest,
                         ::testing::Values(PlayThrough{"pc-1", game::LevelType::PC, 0, Device::MouseAndKeys},
                                           PlayThrough{"phone-1", game::LevelType::MOBILE, 0, Device::Touch}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // script's name with its hyphen can't serve. The two runs become
                           // MouseAndKeys_pc1 and Touch_phone1.
                           return std::string(info.param.device == Device::Touch ? "Touch_" : "MouseAndKeys_") +
                                  (info.param.mode == game::LevelType::PC       ? "pc"
                                   : info.param.mode == game::LevelType::LAPTOP ? "laptop"
                                                                                : "phone") +
                                  std::to_string(info.param.index + 1);
                         });

}  // namespace
}  // namespace fb
