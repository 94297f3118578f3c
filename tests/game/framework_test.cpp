// The screen manager's back stack, the top and bottom bars, and scene changes behind the
// transition.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "level_play/time_scale.hpp"
#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"
#include "ui_framework/bottom_bar.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_scene_loader.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

/// Counts a screen's activation hooks.
class FwHookCounter : public fb::Component {
  FB_COMPONENT(FwHookCounter)
 public:
  // Both counts run from the component's creation and no test resets them, so the expected numbers
  // are totals. The activation at start counts too: once A is shown as the first screen, its
  // enables is already 1.
  int enables = 0;
  int disables = 0;
  static void describe(fb::TypeBuilder<FwHookCounter>&) {}
  void onEnable() override { ++enables; }
  void onDisable() override { ++disables; }
};
FB_REGISTER_COMPONENT(FwHookCounter)

/// A screen as the menus write them: its title into the top bar, and optionally the back button
/// hidden while it is shown.
class FwTitledScreen : public fb::Component {
  FB_COMPONENT(FwTitledScreen)
 public:
  std::string titleName;
  bool hidesBackButton = false;
  static void describe(fb::TypeBuilder<FwTitledScreen>& t) {
    // No test assigns these two fields in code, so their values have to come with the scene that
    // holds the screen.
    t.FB_FIELD(titleName).FB_FIELD(hidesBackButton);
  }
  void onEnable() override {
    // Without a bar the whole hook is skipped, title and back button alike. The title text is
    // checked separately below, so a bar that has none still gets its back button hidden.
    if (!TopBar::Instance) return;
    if (TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
    if (hidesBackButton) TopBar::Instance->HideButtonBack();
  }
  void onDisable() override {
    // The screen that hid the button is the one that brings it back. The instance check matters
    // when a scene is left: the bar may be destroyed before this hook runs.
    if (hidesBackButton && TopBar::Instance) TopBar::Instance->ShowButtonBack();
  }
};
FB_REGISTER_COMPONENT(FwTitledScreen)

namespace {

std::vector<std::string> traceLines(const std::string& trace, const std::string& event) {
  // Turns an event name into the JSON fragment to look for: haptic becomes "event":"haptic". The
  // closing quote keeps a longer name with the same beginning from matching. The fragment has no
  // space after the colon, so it depends on the trace being written that way.
  return fb::test::traceLines(trace, {"\"event\":\"" + event + "\""});
}

// --- Screen manager ---------------------------------------------------------------------------

class ScreenStackTest : public fb::test::EngineTest {
 protected:
  // The extra frame lets the screen manager show its first screen, so tests begin with A active
  // and alone on the stack.
  void SetUp() override {
    loadFixtureScene("FW_Screens");
    step();
  }
  GUIManager& gui() { return *GUIManager::Instance; }
  // The name is a path below Canvas. The helpers below use the result unchecked, so they need a
  // screen that exists in the fixture, and hooks() needs one that carries a FwHookCounter.
  fb::GameObject* screen(const std::string& name) { return world().find("Canvas/" + name); }
  FwHookCounter& hooks(const std::string& name) { return *screen(name)->getComponent<FwHookCounter>(); }
  // Reads the object's own flag; an inactive parent does not change the answer.
  bool active(const std::string& name) { return screen(name)->activeSelf(); }
  std::vector<std::string> stack() {
    std::vector<std::string> out;
    // Runs from the bottom of the stack to the current screen. An entry whose object no longer
    // exists keeps its place as "<gone>", so the positions of the others still compare correctly.
    for (auto& panel : gui().navPanel) out.push_back(panel ? panel->name() : "<gone>");
    return out;
  }
  std::vector<std::string> activeScreens() {
    std::vector<std::string> out;
    // Follows the order of collection, not of opening, so the result says which screens are active
    // but not which one is on top.
    for (auto& panel : gui().panels)
      if (panel && panel->activeSelf()) out.push_back(panel->name());
    return out;
  }
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The order is checked as well as the content, because a shared screen name resolves to the first
// one collected: PauseFirst has to come before PauseSecond.
TEST_F(ScreenStackTest, CollectsEveryChildScreenOfActiveUiRootsOnly) {
  std::vector<std::string> names;
  for (auto& panel : gui().panels) names.push_back(panel->name());
  // A to D are inactive at load and still collected; E sits under a nested canvas; Deep is a
  // grandchild without a canvas between, F is under an inactive canvas.
  EXPECT_THAT(names, ElementsAre("A", "B", "C", "D", "PauseFirst", "PauseSecond", "E"));
}

TEST_F(ScreenStackTest, ADuplicateManagerRemovesItselfAndLeavesTheScreensAlone) {
  EXPECT_EQ(world().find("SecondGUI"), nullptr);
  EXPECT_EQ(GUIManager::Instance.get(), world().find("GUI")->getComponent<GUIManager>());
  // One activation, from the normal start. A second would mean the duplicate had switched screens
  // before it went.
  EXPECT_EQ(hooks("A").enables, 1);
}

TEST_F(ScreenStackTest, StartShowsOnlyTheFirstScreen) {
  EXPECT_THAT(activeScreens(), ElementsAre("A"));
  EXPECT_THAT(stack(), ElementsAre("A"));
  EXPECT_EQ(gui().CURRENTPANEL(), screen("A"));
  EXPECT_EQ(gui().CURRENTSCREENNAME(), QZScreenName::Main);
  // Zero also rules out a brief activation: B must not be switched on and off again while the
  // screens are collected.
  EXPECT_EQ(hooks("B").enables, 0);
}

TEST_F(ScreenStackTest, FullScreenCoversAndBackRunsTheActivationHookAgain) {
  gui().OpenScreenExplicitly(QZScreenName::Garage);
  EXPECT_THAT(activeScreens(), ElementsAre("B"));
  EXPECT_EQ(hooks("A").disables, 1);
  EXPECT_EQ(gui().CURRENTSCREENNAME(), QZScreenName::Garage);

  gui().Back();
  EXPECT_THAT(activeScreens(), ElementsAre("A"));
  // One activation at start and one on return, so a screen can refresh itself in onEnable after a
  // full-screen screen above it closes.
  EXPECT_EQ(hooks("A").enables, 2);
  EXPECT_EQ(hooks("B").disables, 1);
}

TEST_F(ScreenStackTest, OverlayKeepsTheScreenBeneathActiveWithoutHooks) {
  gui().OpenScreenExplicitly(QZScreenName::Settings);
  EXPECT_THAT(activeScreens(), ElementsAre("A", "C"));
  gui().Back();
  EXPECT_THAT(activeScreens(), ElementsAre("A"));
  // Still the one activation from the start. A screen that refreshes itself in onEnable is
  // therefore not refreshed when an overlay above it closes.
  EXPECT_EQ(hooks("A").enables, 1);
  EXPECT_EQ(hooks("A").disables, 0);
  EXPECT_EQ(hooks("C").disables, 1);
}

// A request by name for the screen already on top is dropped: no second stack entry and no hooks,
// so one Back still leads to A.
TEST_F(ScreenStackTest, OpeningTheTopAgainByNameChangesNothing) {
  gui().OpenScreenExplicitly(QZScreenName::Garage);
  gui().OpenScreenExplicitly(QZScreenName::Garage);
  EXPECT_THAT(stack(), ElementsAre("A", "B"));
  EXPECT_EQ(hooks("B").enables, 1);
  EXPECT_EQ(hooks("B").disables, 0);
}

// A repeat is allowed when another screen lies between. Both A entries are the same object, so the
// first Back removes the upper entry and hides A, and the second shows it again for the lower one.
TEST_F(ScreenStackTest, AScreenMayStandOnTheStackTwice) {
  gui().OpenScreenExplicitly(QZScreenName::Garage);
  gui().OpenScreenExplicitly(QZScreenName::Main);
  EXPECT_THAT(stack(), ElementsAre("A", "B", "A"));
  EXPECT_THAT(activeScreens(), ElementsAre("A"));

  gui().Back();
  EXPECT_THAT(activeScreens(), ElementsAre("B"));
  gui().Back();
  EXPECT_THAT(activeScreens(), ElementsAre("A"));
  EXPECT_THAT(stack(), ElementsAre("A"));
}

TEST_F(ScreenStackTest, FullScreenOverAnOverlayDeactivatesOnlyTheOverlay) {
  gui().OpenScreenExplicitly(QZScreenName::Settings);
  gui().OpenScreenExplicitly(QZScreenName::Garage);
  // Opening a full-screen screen deactivates the one on top, here the overlay C, and does not
  // reach further down. A stays active under B, so its hooks stay silent both now and on the way
  // back.
  EXPECT_THAT(activeScreens(), ElementsAre("A", "B"));
  EXPECT_EQ(hooks("A").disables, 0);
  EXPECT_EQ(hooks("C").disables, 1);

  gui().Back();  // back to the overlay, which comes back over A
  EXPECT_THAT(activeScreens(), ElementsAre("A", "C"));
}

TEST_F(ScreenStackTest, BackFromTheLastScreenLeavesNothingAndNameRequestsAreIgnored) {
  gui().Back();
  EXPECT_THAT(activeScreens(), IsEmpty());
  EXPECT_THAT(stack(), IsEmpty());
  EXPECT_EQ(gui().CURRENTPANEL(), nullptr);

  // An empty stack cannot be refilled by name. The request adds nothing, so the Back after it also
  // runs on an empty stack and has to do nothing.
  gui().OpenScreenExplicitly(QZScreenName::Garage);
  gui().Back();
  EXPECT_THAT(activeScreens(), IsEmpty());
  EXPECT_THAT(stack(), IsEmpty());
}

TEST_F(ScreenStackTest, RequestsForScreensNobodyCollectedOpenNothing) {
  for (QZScreenName name : {QZScreenName::Revive, QZScreenName::Win, QZScreenName::Lose}) {
    SCOPED_TRACE(fb::enumName(name));
    gui().OpenScreenExplicitly(name);
    EXPECT_THAT(stack(), ElementsAre("A"));
    EXPECT_THAT(activeScreens(), ElementsAre("A"));
  }
  // Passing the object itself does not get round the collection: Deep was not collected, so it
  // does not open.
  gui().OpenScreen(world().find("Canvas/Group/Deep"));
  gui().OpenScreen(world().find("Canvas/Group"));  // no QZScreen at all
  EXPECT_THAT(stack(), ElementsAre("A"));
}

TEST_F(ScreenStackTest, ScreensSharingANameResolveToTheFirstCollected) {
  gui().OpenScreenExplicitly(QZScreenName::Pause);
  EXPECT_THAT(stack(), ElementsAre("A", "PauseFirst"));

  gui().OpenScreen(screen("PauseSecond"));
  // OpenScreen resolves the object through its screen name, so asking for PauseSecond yields
  // PauseFirst. Unlike a request by name, it pushes the screen even though it is already on top.
  EXPECT_THAT(stack(), ElementsAre("A", "PauseFirst", "PauseFirst"));
  EXPECT_FALSE(active("PauseSecond"));
}

TEST_F(ScreenStackTest, ScreenCollectedWhileInactiveOpensLikeAnyOther) {
  gui().OpenScreenExplicitly(QZScreenName::LevelSelect);
  EXPECT_THAT(activeScreens(), ElementsAre("D"));
  // D is covered by a screen from the nested canvas, so one stack serves both canvases.
  gui().OpenScreenExplicitly(QZScreenName::ModeSelect);
  EXPECT_THAT(activeScreens(), ElementsAre("E"));
}

TEST_F(ScreenStackTest, HideCurrentPanelKeepsTheStack) {
  gui().OpenScreenExplicitly(QZScreenName::Garage);
  gui().hideCurrentPanel();
  EXPECT_THAT(activeScreens(), IsEmpty());
  EXPECT_THAT(stack(), ElementsAre("A", "B"));
  // B is hidden but still the top entry, so this Back removes B and shows A. Had hiding removed
  // the entry, Back would have taken A away and left nothing.
  gui().Back();
  EXPECT_THAT(activeScreens(), ElementsAre("A"));
}

TEST_F(ScreenStackTest, ButtonsInSceneDataOpenScreensByPath) {
  world().find("Canvas/A/OpenOverlay")->getComponent<fb::Button>()->click();
  EXPECT_THAT(stack(), ElementsAre("A", "C"));

  // C is an overlay, so A and its buttons are still active here. This button's path leads to no
  // object: the stack stays as it was and the path is named in the log.
  world().find("Canvas/A/OpenNothing")->getComponent<fb::Button>()->click();
  EXPECT_THAT(stack(), ElementsAre("A", "C"));
  EXPECT_THAT(logLines(), ::testing::Contains(::testing::HasSubstr("Canvas/Missing")));
}

class FrameworkSceneTest : public fb::test::EngineTest {};

TEST_F(FrameworkSceneTest, ScreenManagerAsksForSixtyFramesPerSecond) {
  // Starts from a different rate, so the 60 below cannot be a default. No frame is stepped: the
  // manager has to set it during the load.
  time().setTargetFrameRate(30);
  loadFixtureScene("FW_Screens");
  EXPECT_EQ(time().targetFrameRate(), 60);
}

// --- Scene loader -----------------------------------------------------------------------------

class QZSceneLoaderTest : public fb::test::EngineTest {
 protected:
  void SetUp() override {
    loadFixtureScene("FW_LoaderFrom");
    step();
  }
  std::string scene() { return engine().scenes().currentScene(); }
};

// Loaders differ here from screen managers and top bars, whose duplicates remove themselves: the
// spare one stays in the scene unregistered.
TEST_F(QZSceneLoaderTest, TheFirstLoaderRegistersAndTakesItsOwnAnimator) {
  ASSERT_TRUE(QZSceneLoader::Instance);
  EXPECT_EQ(&QZSceneLoader::Instance->gameObject(), world().find("Transition"));
  EXPECT_EQ(QZSceneLoader::Instance->transition.get(), world().find("Transition")->getComponent<fb::Animator>());
  EXPECT_NE(world().find("SpareLoader"), nullptr);  // not registered, but not destroyed either
}

TEST_F(QZSceneLoaderTest, LoadsTwoRealSecondsLaterEvenAtTimeScaleZero) {
  // At scale zero game time stands still, so a wait counted in scaled time would never end.
  setTimeScale(time(), TimeScale::Frozen);
  QZSceneLoader::Instance->LoadScene("FW_LoaderTo");
  step();
  EXPECT_EQ(world().find("Transition")->getComponent<fb::Animator>()->currentClip(), "cover");

  // One frame and 1.9 s fall just short of the two seconds; the further 0.2 s goes past them.
  stepSeconds(1.9);
  EXPECT_EQ(scene(), "FW_LoaderFrom");
  stepSeconds(0.2);
  EXPECT_EQ(scene(), "FW_LoaderTo");
  EXPECT_NE(world().find("Arrived"), nullptr);
}

TEST_F(QZSceneLoaderTest, OfTwoRequestsTheFirstToFinishWins) {
  QZSceneLoader::Instance->LoadScene("FW_LoaderTo");
  stepSeconds(0.5);
  QZSceneLoader::Instance->LoadScene("FW_LoaderFrom");
  // The first request falls due at 2 s and the second, made at 0.5 s, at 2.5 s. Running on to 3.5
  // s gives the second time to take effect if it were still alive; the count of loads shows that
  // it is not.
  stepSeconds(3);
  EXPECT_EQ(scene(), "FW_LoaderTo");
  std::vector<std::string> loads = traceLines(trace(), "sceneLoaded");
  ASSERT_EQ(loads.size(), 2u);  // the fixture's own load, then one change
  EXPECT_THAT(loads[1], ::testing::HasSubstr("FW_LoaderTo"));
}

TEST_F(QZSceneLoaderTest, ASceneThatCannotLoadLeavesPlayGoingOn) {
  QZSceneLoader::Instance->LoadScene("FW_NoSuchScene");
  // Longer than the two-second wait, so the load has been tried and has failed by the time the
  // scene is checked.
  stepSeconds(2.5);
  EXPECT_EQ(scene(), "FW_LoaderFrom");
  EXPECT_THAT(logLines(), ::testing::Contains(::testing::HasSubstr("FW_NoSuchScene")));
}

// --- Top and bottom bars ----------------------------------------------------------------------

class BarsTest : public fb::test::EngineTest {
 protected:
  void SetUp() override {
    loadFixtureScene("FW_Bars");
    step();
  }
  // Counts from the scene load onwards, including the haptic from the menu's first activation.
  // Tests compare with an earlier count or allow for that one.
  std::size_t haptics() { return traceLines(trace(), "haptic").size(); }
  fb::Button& button(const std::string& path) { return *world().find(path)->getComponent<fb::Button>(); }
  bool backShown() { return world().find("Canvas/TopBar/Back")->activeSelf(); }
};

TEST_F(BarsTest, BackButtonChangesGiveOneHapticEachBesidesTheButtonsOwn) {
  EXPECT_EQ(haptics(), 1u);  // the menu hid the back button
  EXPECT_FALSE(backShown());

  button("Canvas/TopBar/SettingsButton").click();  // menu closes (+1), the button itself (+1)
  EXPECT_EQ(GUIManager::Instance->CURRENTSCREENNAME(), QZScreenName::Settings);
  // Settings covers the menu in this scene, so the menu's onDisable runs and shows the button. In
  // FW_Screens the settings screen is an overlay, and the screen beneath would get no such call.
  EXPECT_TRUE(backShown());
  EXPECT_EQ(haptics(), 3u);

  button("Canvas/TopBar/Back").click();  // menu opens again (+1), the button itself (+1)
  EXPECT_EQ(GUIManager::Instance->CURRENTSCREENNAME(), QZScreenName::Main);
  EXPECT_FALSE(backShown());
  EXPECT_EQ(haptics(), 5u);
  for (const std::string& line : traceLines(trace(), "haptic")) EXPECT_THAT(line, ::testing::HasSubstr("MediumImpact"));
}

TEST_F(BarsTest, ASecondTopBarRemovesItselfAndTitlesGoToTheFirst) {
  EXPECT_EQ(world().find("SpareTopBar"), nullptr);
  EXPECT_EQ(world().find("Canvas/TopBar/Title")->getComponent<fb::Text>()->text, "MENU");
  GUIManager::Instance->OpenScreenExplicitly(QZScreenName::Settings);
  EXPECT_EQ(world().find("Canvas/TopBar/Title")->getComponent<fb::Text>()->text, "SETTINGS");
}

TEST_F(BarsTest, ShowAndHideToggleTheBarObject) {
  TopBar::Instance->Hide();
  EXPECT_FALSE(world().find("Canvas/TopBar")->activeSelf());
  // The instance has to stay registered while the bar's object is inactive, since Show is reached
  // through it.
  TopBar::Instance->Show();
  EXPECT_TRUE(world().find("Canvas/TopBar")->activeSelf());
  BottomBar::Instance->Hide();
  EXPECT_FALSE(world().find("BottomBar")->activeSelf());
  BottomBar::Instance->Show();
  EXPECT_TRUE(world().find("BottomBar")->activeSelf());
}

TEST_F(BarsTest, BackButtonWhileTheBarIsHiddenStillFollowsTheScreens) {
  TopBar::Instance->Hide();
  // Closing the menu shows the back button while its parent bar is inactive. The button's own flag
  // changes all the same, so it is right once the bar returns.
  GUIManager::Instance->OpenScreenExplicitly(QZScreenName::Settings);
  TopBar::Instance->Show();
  EXPECT_TRUE(backShown());
}

TEST_F(FrameworkSceneTest, LeavingASceneAfterTheTopBarIsGoneDoesNotFail) {
  loadFixtureScene("FW_BarsTeardown");
  step();
  // Taken before the scene is left, so a haptic from showing the back button during teardown would
  // raise the count.
  std::size_t before = traceLines(trace(), "haptic").size();
  // The bar is the scene's first object, so it goes before the fail screen's hook runs.
  engine().scenes().loadScene("FW_LoaderTo");
  // The scene change is requested above and checked after a frame, unlike loadSceneNow, which
  // reports its result at once.
  step();
  EXPECT_EQ(engine().scenes().currentScene(), "FW_LoaderTo");
  EXPECT_FALSE(TopBar::Instance);
  EXPECT_EQ(traceLines(trace(), "haptic").size(), before);
}

TEST_F(BarsTest, ABarQueuedForDestructionLeavesItsBackButtonAlone) {
  // No frame is stepped after this, so the bar is queued but can still be reached through its
  // instance. The haptic count is taken after the call, leaving the ShowButtonBack below as the
  // one thing measured.
  world().destroy(world().find("Canvas/TopBar"));
  std::size_t before = haptics();
  TopBar::Instance->ShowButtonBack();
  EXPECT_FALSE(backShown());
  EXPECT_EQ(haptics(), before);
}

TEST_F(BarsTest, BottomBarSettingsOpensSettings) {
  BottomBar::Instance->Button_SettingsClicked();
  EXPECT_EQ(GUIManager::Instance->CURRENTSCREENNAME(), QZScreenName::Settings);
}

// The more-games link needs a publisher name, which comes from the game's settings.
TEST(MoreGamesLinkTest, SearchesTheStoreForThePublisherUrlEncoded) {
  // The engine keeps a pointer to this stream, so it is declared first and destroyed last.
  std::ostringstream trace;
  fb::EngineBackends backends;
  backends.store = fb::makeMemoryStore();
  backends.audio = std::make_unique<fb::SilentAudioDevice>();
  backends.haptics = std::make_unique<fb::RecordingHaptics>();
  backends.ads = std::make_unique<fb::ScriptedAdsSdk>();
  backends.links = std::make_unique<fb::RecordingLinkOpener>();
  fb::EngineConfig config;
  config.contentDir = fb::test::EngineTest::fixturesDir();
  // The name has to be in the configuration before the engine is built, hence an engine of the
  // test's own. It contains spaces and an ampersand, the characters that need encoding.
  config.settings.publisherName = "Bench & Sons Games";
  config.trace = &trace;
  fb::Engine engine(std::move(config), std::move(backends));
  // An empty string means the scene loaded; anything else is shown in the failure message.
  ASSERT_EQ(engine.scenes().loadSceneNow("FW_Bars"), "");
  engine.step(1.0 / 60);

  engine.world().find("BottomBar/MoreGames")->getComponent<fb::Button>()->click();
  std::vector<std::string> links = traceLines(trace.str(), "link");
  ASSERT_EQ(links.size(), 1u);
  // Each space becomes %20 and the ampersand %26. Left as it is, the ampersand would end the q
  // parameter and cut the search short after the first word.
  EXPECT_THAT(links[0], ::testing::HasSubstr("market://search?q=pub:Bench%20%26%20Sons%20Games"));
  EXPECT_EQ(traceLines(trace.str(), "haptic").size(), 2u);  // the menu's back button, then this button
}

// With no publisher set the link searched the store for nothing.
TEST_F(BarsTest, MoreGamesWithoutAPublisherOpensNothingAndSaysSo) {
  // Guards the premise: if the fixture's settings ever gained a publisher, the click would take
  // the other path and the checks below would mislead.
  ASSERT_TRUE(engine().app().settings().publisherName.empty());
  click("BottomBar/MoreGames");
  EXPECT_THAT(traceLines(trace(), "link"), ::testing::IsEmpty());
  EXPECT_THAT(logLines(), ::testing::Contains(::testing::HasSubstr("no publisher name is set")));
}

}  // namespace
}  // namespace game
