// The gameplay HUD: objective card, time display, instruction text bar, task buttons and the
// low-time alert.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "audio_haptics/qz_sound_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "gameplay/screen_gameplay_hud.hpp"

namespace game {
namespace {

using ::testing::Contains;
using ::testing::Not;

constexpr float kBarIn = 400;
constexpr float kBarOut = 250;

TEST(LevelNumberTextTest, OneBasedWithAtLeastTwoDigits) {
  const std::pair<int, const char*> cases[] = {{0, "LEVEL: 01"}, {8, "LEVEL: 09"}, {9, "LEVEL: 10"},
                                               {11, "LEVEL: 12"}, {122, "LEVEL: 123"}};
  for (auto [index, text] : cases) EXPECT_EQ(levelNumberText(index), text) << index;
}

class HudTest : public fb::test::EngineTest {
 protected:
  void SetUp() override { loadFixtureScene("HUD_Play"); }
  /// First frame: the screen manager shows the start screen, the countdown starts (one tick at
  /// once), the level opens the HUD and starts its first task.
  void start() { step(); }

  Screen_GameplayHUD& hud() { return *world().find("Canvas/HUD")->getComponent<Screen_GameplayHUD>(); }
  fb::GameObject& object(const std::string& path) { return *world().find("Canvas/HUD/" + path); }
  fb::Text& text(const std::string& path) { return *object(path).getComponent<fb::Text>(); }
  void click(const std::string& path) { object(path).getComponent<fb::Button>()->click(); }
  float barY() { return object("TextBar").transform().localPosition.y; }
  fb::AudioSource& alertSound() { return *object("Timer").getComponent<fb::AudioSource>(); }
  fb::SilentAudioDevice& device() { return static_cast<fb::SilentAudioDevice&>(engine().audio()); }
  int dragSounds() {
    int n = 0;
    for (const std::string& clip : device().played()) n += clip == "AH_tick_b";
    return n;
  }
  /// Past the game controller's own time-scale resets of its first 0.4 s.
  void settle() { stepSeconds(0.5); }
  void freezeCountdownAt(float seconds) {
    GameManager::Instance->PauseGame();
    GameManager::Instance->timer = seconds;
  }
};

// --- Objective card ---------------------------------------------------------------------------

TEST_F(HudTest, OpensWithTheSelectedLevelsObjectiveCardAndTheTopBarHidden) {
  start();
  ASSERT_EQ(GUIManager::Instance->CURRENTSCREENNAME(), QZScreenName::Hud);
  EXPECT_EQ(Screen_GameplayHUD::Instance.get(), &hud());
  EXPECT_TRUE(object("Objective").activeSelf());
  fb::Image& icon = *object("Objective/Icon").getComponent<fb::Image>();
  ASSERT_TRUE(icon.sprite);
  EXPECT_EQ(icon.sprite->name, "white");
  EXPECT_EQ(object("Objective/Icon").getComponent<fb::UiRect>()->sizeDelta, fb::Vec2(4, 4));
  EXPECT_EQ(text("Objective/Description").text, "Repair PC number 1");
  EXPECT_FALSE(world().find("Canvas/TopBar")->activeSelf());
}

TEST_F(HudTest, EveryActivationSetsNormalTimeAndShowsTheCardAgain) {
  start();
  settle();
  click("Objective/Close");
  EXPECT_FALSE(object("Objective").activeSelf());

  GUIManager::Instance->OpenScreenExplicitly(QZScreenName::HudStart);  // full screen: covers the HUD
  EXPECT_TRUE(world().find("Canvas/TopBar")->activeSelf());
  setTimeScale(time(), TimeScale::Frozen);
  GUIManager::Instance->Back();
  EXPECT_FLOAT_EQ(time().scale(), 1);
  EXPECT_TRUE(object("Objective").activeSelf());
  EXPECT_FALSE(world().find("Canvas/TopBar")->activeSelf());
}

TEST_F(HudTest, ClosingTheCardWritesTheLevelNumberOfTheSelectedLevel) {
  LevelsManager::Instance->currentSelectedLevel = LevelsManager::Instance->pcLevels.at(9);
  start();
  EXPECT_EQ(text("Objective/Description").text, "Repair PC number 10");
  EXPECT_EQ(text("LevelNumber").text, "");
  click("Objective/Close");
  EXPECT_EQ(text("LevelNumber").text, "LEVEL: 10");
}

// --- Time display -----------------------------------------------------------------------------

TEST_F(HudTest, TimeShowsOnceTheCardIsClosedAndRefreshesEveryRealSecond) {
  start();
  settle();
  freezeCountdownAt(65);
  EXPECT_EQ(text("Timer").text, "");  // nothing before the card is closed

  click("Objective/Close");
  EXPECT_EQ(text("Timer").text, "00:01:05");
  fb::Image& fill = *object("FillBar").getComponent<fb::Image>();
  EXPECT_FLOAT_EQ(fill.fillAmount(), 65.0f / 66.0f);

  setTimeScale(time(), TimeScale::Frozen);  // the display does not follow the time scale
  GameManager::Instance->timer = 30;
  stepSeconds(0.95);
  EXPECT_EQ(text("Timer").text, "00:01:05");
  stepSeconds(0.1);
  EXPECT_EQ(text("Timer").text, "00:00:30");
  EXPECT_FLOAT_EQ(fill.fillAmount(), 30.0f / 66.0f);
}

TEST_F(HudTest, TimeStopsRefreshingWhenCoveredAndGoesOnBehindAnOverlay) {
  start();
  settle();
  click("Objective/Close");
  click("Pause");  // the pause screen is an overlay here
  EXPECT_TRUE(GameManager::Instance->isPaused);
  EXPECT_EQ(GUIManager::Instance->CURRENTSCREENNAME(), QZScreenName::Pause);
  EXPECT_TRUE(world().find("Canvas/HUD")->activeInHierarchy());
  GameManager::Instance->timer = 30;
  stepSeconds(1.1);
  EXPECT_EQ(text("Timer").text, "00:00:30");

  GUIManager::Instance->Back();
  GUIManager::Instance->OpenScreenExplicitly(QZScreenName::HudStart);
  GUIManager::Instance->Back();  // shown again, card up, display not restarted
  GameManager::Instance->timer = 12;
  stepSeconds(2);
  EXPECT_EQ(text("Timer").text, "00:00:30");
}

// --- Instruction text bar ---------------------------------------------------------------------

TEST_F(HudTest, ATaskStartedBeforeTheCardIsClosedOnlySetsTheText) {
  start();
  EXPECT_EQ(text("TextBar/Text").text, "Open the case");
  stepSeconds(1);
  EXPECT_FLOAT_EQ(barY(), kBarIn);
  EXPECT_EQ(dragSounds(), 0);
}

TEST_F(HudTest, ClosingTheCardSlidesTheBarOutWithTheCurrentTaskThenBackIn) {
  start();
  click("PCOn");  // the second task starts while the card is still up
  settle();
  click("Objective/Close");
  EXPECT_EQ(text("TextBar/Text").text, "Remove the fan");

  stepSeconds(0.25);
  EXPECT_FLOAT_EQ(barY(), kBarIn);
  EXPECT_EQ(dragSounds(), 0);
  stepSeconds(0.1);  // 0.35 s: the slide has begun, with the Drag sound
  EXPECT_EQ(dragSounds(), 1);
  EXPECT_LT(barY(), kBarIn);
  stepSeconds(0.3);  // 0.65 s: out
  EXPECT_FLOAT_EQ(barY(), kBarOut);
  stepSeconds(3.6);  // 4.25 s: still out
  EXPECT_FLOAT_EQ(barY(), kBarOut);
  stepSeconds(0.6);  // 4.85 s: back in after a 0.5 s slide
  EXPECT_FLOAT_EQ(barY(), kBarIn);
}

TEST_F(HudTest, AnAdvanceTucksTheBarAwayAtOnce) {
  start();
  settle();
  click("Objective/Close");
  stepSeconds(1);
  ASSERT_FLOAT_EQ(barY(), kBarOut);
  LevelHandler::Instance->GotoNextPoint();
  stepSeconds(0.15);
  EXPECT_FLOAT_EQ(barY(), kBarIn);
  EXPECT_EQ(text("TextBar/Text").text, "Remove the fan");
}

// --- Task buttons -----------------------------------------------------------------------------

TEST_F(HudTest, PcOnAdvancesAtOnceAndOkOneRealSecondLater) {
  start();
  ASSERT_EQ(LevelHandler::Instance->arrayIndex, 1);
  click("PCOn");
  EXPECT_EQ(LevelHandler::Instance->arrayIndex, 2);

  settle();
  setTimeScale(time(), TimeScale::Frozen);
  click("Ok");
  stepSeconds(0.95);
  EXPECT_EQ(LevelHandler::Instance->arrayIndex, 2);
  stepSeconds(0.1);
  EXPECT_EQ(LevelHandler::Instance->arrayIndex, 3);
}

// Tapping OK again while its advance waited used to advance once per tap and skip the next steps.
TEST_F(HudTest, OkAdvancesItsTaskOnceHoweverOftenItIsTapped) {
  start();
  click("PCOn");
  for (int i = 0; i < 5; ++i) {
    click("Ok");
    stepSeconds(0.1);
  }
  stepSeconds(1);
  EXPECT_EQ(LevelHandler::Instance->arrayIndex, 3);

  // A tap whose task something else finished meanwhile advances nothing.
  click("Ok");
  LevelHandler::Instance->GotoNextPoint();
  stepSeconds(1.1);
  EXPECT_EQ(LevelHandler::Instance->arrayIndex, 4);
}

TEST_F(HudTest, ButtonsGiveTheButtonSoundAndAMediumHaptic) {
  start();
  std::size_t sounds = device().played().size();
  click("PCOn");
  EXPECT_EQ(device().played().size(), sounds + 1);
  EXPECT_EQ(device().played().back(), "AH_tick_a");
  EXPECT_THAT(trace(), ::testing::HasSubstr("\"kind\":\"MediumImpact\""));
}

TEST_F(HudTest, HideFadeImageHidesTheCover) {
  start();
  hud().Hide_FadeImage();
  EXPECT_FALSE(object("FadeIn").activeSelf());
}

// --- Low-time alert ---------------------------------------------------------------------------

class HudAlertTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    start();
    settle();
    setTimeScale(time(), TimeScale::Frozen);  // the blink runs on real time
  }
  bool red() { return text("Timer").color == fb::Color::red(); }
  /// The colour at each half second from now on.
  std::vector<bool> blinkOver(int halfSeconds) {
    std::vector<bool> out;
    for (int i = 0; i < halfSeconds; ++i) {
      stepSeconds(0.5);
      out.push_back(red());
    }
    return out;
  }
};

TEST_F(HudAlertTest, BlinksRedAndWhiteEveryHalfSecondWithTheAlertSound) {
  hud().StartTimerAlert();
  EXPECT_TRUE(alertSound().isPlaying());
  stepSeconds(0.25);  // sample between the flips
  EXPECT_FALSE(red());
  EXPECT_THAT(blinkOver(4), ::testing::ElementsAre(true, false, true, false));
}

TEST_F(HudAlertTest, StopSilencesTheAlertAndFreezesTheColour) {
  hud().StartTimerAlert();
  stepSeconds(0.75);
  ASSERT_TRUE(red());
  hud().StopTimerAlert();
  EXPECT_FALSE(alertSound().isPlaying());
  EXPECT_THAT(blinkOver(4), ::testing::Each(true));
}

TEST_F(HudAlertTest, EveryStartAddsALoopAndStopEndsThemAll) {
  hud().StartTimerAlert();
  stepSeconds(0.25);
  hud().StartTimerAlert();  // a second loop, a quarter second behind the first
  stepSeconds(0.5);
  hud().StopTimerAlert();
  bool frozen = red();
  for (int i = 0; i < 8; ++i) {
    stepSeconds(0.25);
    EXPECT_EQ(red(), frozen) << i;
  }
}

// A revive gave the countdown its time back while the time kept the red of the last blink.
TEST_F(HudAlertTest, WithTimeLeftAndNoBlinkTheTimeIsWhiteAtTheNextRefresh) {
  freezeCountdownAt(30);
  click("Objective/Close");
  hud().StartTimerAlert();
  stepSeconds(0.75);
  ASSERT_TRUE(red());
  hud().StopTimerAlert();
  stepSeconds(1);
  EXPECT_FALSE(red());
}

TEST_F(HudAlertTest, WithSoundOffItBlinksWithoutTheSound) {
  QZSoundManager::Instance->SetSound(false);
  hud().StartTimerAlert();
  EXPECT_FALSE(alertSound().isPlaying());
  EXPECT_THAT(device().played(), Not(Contains("AH_tick_c")));
  stepSeconds(0.75);
  EXPECT_TRUE(red());
}

}  // namespace
}  // namespace game
