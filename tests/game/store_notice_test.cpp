// The toast that tells the player their progress is not being kept: once, at the top of the
// screen, in either scene, fading away and in nobody's way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level_play/app_data_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "support/store_fakes.hpp"
#include "ui_framework/gui_manager.hpp"

namespace game {
namespace {

using testing::HasSubstr;

// Runs the game's own content and settings on a store backend the test picks, so that a save
// problem travels the real way from the store's notices to the toast on screen. A test first calls
// `start`, which restarts the engine with that store, and then loads a scene; the order matters
// because a restart replaces the engine the scene lives in. Whether the toast is up now is read
// from the scene, while how often it came up is counted in the trace.
std::string gameContent() { return std::string(FIXBENCH_SOURCE_DIR) + "/content"; }

constexpr const char* kToast = "StoreNotice/Toast";

class StoreNoticeTest : public fb::test::EngineTest {
 protected:
  // Ownership of the backend passes through the key-value store into the restarted engine, so a
  // test that wants to influence it later must keep its own handle, as the disk test does with its
  // flag.
  void start(std::unique_ptr<fb::StoreBackend> backend) {
    restart(gameContent(), std::make_unique<fb::KeyValueStore>(std::move(backend), nullptr),
            fb::loadGameSettings(gameContent() + "/settings.json"));
  }
  std::string toastText() { return text(std::string(kToast) + "/Text"); }
  // Counts activations in the trace, so a toast that came up again and faded between two checks is
  // still noticed.
  int toastsShown() { return traceCount(trace(), "activated", kToast); }
};

// A read-only save was told to the log alone: the player kept playing and lost the progress.
TEST_F(StoreNoticeTest, AReadOnlySaveIsToldOnceAtTheTopThenTheToastFadesAndNoSceneShowsItAgain) {
  start(fb::makeMemoryBackend("the save file is read-only"));
  loadFixtureScene("MainMenu");
  step();
  ASSERT_TRUE(active(kToast));
  EXPECT_EQ(toastText(), engine().store().notices().at(0).text);
  EXPECT_THAT(toastText(), HasSubstr("read-only"));
  const fb::Color shown = object(kToast)->getComponent<fb::Image>()->color;

  // The two waits bracket the fade: at 4.2 s the toast is up but more transparent than at first,
  // and by 4.6 s it is gone.
  stepSeconds(4.2);
  ASSERT_TRUE(active(kToast));
  EXPECT_LT(object(kToast)->getComponent<fb::Image>()->color.a, shown.a) << "fading";
  stepSeconds(0.4);
  EXPECT_FALSE(active(kToast));

  engine().scenes().loadScene("GamePlay");
  stepSeconds(2);
  EXPECT_EQ(engine().scenes().currentScene(), "GamePlay");
  EXPECT_FALSE(active(kToast));
  EXPECT_EQ(toastsShown(), 1);
}

TEST_F(StoreNoticeTest, ADiskThatFillsDuringALevelIsToldOverTheHudWithoutTakingItsTaps) {
  // The test keeps this flag and flips it while the game runs, so writes succeed during loading
  // and fail from then on.
  bool full = false;
  start(std::make_unique<fb::test::FillableBackend>(full));
  loadFixtureScene("GamePlay");
  // Mode and level are chosen after the load, when the managers exist, and before the first step,
  // so the scene's first frame already finds a level selected.
  AppDataManager::Instance->currentGameMode = LevelType::PC;
  LevelsManager::Instance->currentSelectedLevel = LevelsManager::Instance->levelsOf(LevelType::PC)->at(0);
  stepSeconds(0.5);
  ASSERT_EQ(GUIManager::Instance->CURRENTSCREENNAME(), QZScreenName::Hud);
  EXPECT_FALSE(active(kToast));

  full = true;
  engine().store().setInt("COINS", 600);
  step();
  ASSERT_TRUE(active(kToast));
  EXPECT_THAT(toastText(), HasSubstr("Progress is not being saved"));
  EXPECT_THAT(toastText(), HasSubstr(fb::test::kDiskFull));
  EXPECT_EQ(GUIManager::Instance->CURRENTSCREENNAME(), QZScreenName::Hud) << "no screen opens for it";
  const fb::ScreenRect rect = object(kToast)->getComponent<fb::UiRect>()->screenRect(engine().screenSize());
  const fb::GameObject* hit = engine().ui().hit((rect.min + rect.max) * 0.5f, engine().screenSize());
  // Walks from the object under the toast's centre up through its parents, since a hit on a child
  // would also mean the toast took the tap. Hitting nothing at all ends the loop at once and
  // passes.
  for (; hit; hit = hit->parent()) EXPECT_NE(hit->name(), "StoreNotice") << "a tap on the toast stops there";

  engine().store().setInt("COINS", 700);
  // Six seconds outlast the first toast, so a second one held back until the first had faded would
  // be counted too.
  stepSeconds(6);
  EXPECT_EQ(toastsShown(), 1) << "told once, however many writes fail";
}

}  // namespace
}  // namespace game
