// The main menu's on/off toggles, privacy flag and links, and the settings screen's volumes,
// vibration switch, links and interstitial request.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio_haptics/qz_music_manager.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "audio_haptics/qz_vibrations_manager.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "menus/screen_settings.hpp"

namespace game {
namespace {

constexpr const char* kPrivacyUrl = "https://menu.example/privacy";
constexpr const char* kCrossPromo = "com.menu.crosspromo";
constexpr const char* kThisApp = "com.fixbench.game";
// The expected link carries the publisher name with its spaces percent-encoded: "Menu Test Games"
// becomes "Menu%20Test%20Games". It must change together with publisherName in menuSettings().
constexpr const char* kPublisherLink = "market://search?q=pub:Menu%20Test%20Games";
constexpr float kStep = 0.25f;  // the plus and minus buttons' step in MENU_Screens

// Fills each setting that the link buttons read, so a default start() gives every link a target.
// The test for empty settings copies this and clears three of the fields.
fb::GameSettings menuSettings() {
  fb::GameSettings settings;
  settings.appIdentifier = kThisApp;
  settings.publisherName = "Menu Test Games";
  settings.privacyPolicyUrl = kPrivacyUrl;
  settings.crossPromotedAppId = kCrossPromo;
  return settings;
}

// MENU_Screens: the long-lived managers, the main menu (first screen) with its toggles whose
// icons are the MENU_* sprites (each a different pixel width), the settings screen with sliders
// and +/- buttons of 0.25, a bare ModeSelect screen, the privacy popup and the top bar.
// The engine is built here rather than by EngineTest, since the links need settings.
class MenuScreensTest : public ::testing::Test {
 public:
  // What the store holds, with the defaults the managers read.
  float soundVolume() { return store().getFloat("SOUND_VOLUME", 1); }
  float musicVolume() { return store().getFloat("MUSIC_VOLUME", 1); }
  int vibration() { return store().getInt("IsVibrationEnabled", 1); }
  fb::KeyValueStore& store() { return engine_->store(); }

 protected:
  // Each test body therefore begins with an empty store and the main menu already shown once.
  // Tests that need other stored values or settings call start() again, which replaces this
  // engine.
  void SetUp() override { start(); }

  /// A fresh engine whose store already holds what `prepare` writes, with the menu scene shown.
  void start(const std::function<void(fb::KeyValueStore&)>& prepare = {}, fb::GameSettings settings = menuSettings()) {
    // The old engine goes first because it holds a pointer to trace_; clearing the text afterwards
    // also drops whatever its teardown may have written. Table tests call start() once per row, so
    // a row never counts events of the row before.
    engine_.reset();
    trace_.str({});
    auto store = fb::makeMemoryStore();
    // Stored values have to be in place before the engine exists: the scene load and first step
    // below already show the main menu, which reads the volumes and may rewrite them.
    if (prepare) prepare(*store);
    fb::EngineBackends backends;
    backends.store = std::move(store);
    auto audio = std::make_unique<fb::SilentAudioDevice>();
    auto haptics = std::make_unique<fb::RecordingHaptics>();
    auto ads = std::make_unique<fb::ScriptedAdsSdk>();
    auto links = std::make_unique<fb::RecordingLinkOpener>();
    // The raw pointers are taken before the moves below hand ownership to the engine. They let
    // tests script and inspect the backends, and they are valid only until the next start()
    // destroys that engine.
    audio_ = audio.get();
    haptics_ = haptics.get();
    ads_ = ads.get();
    links_ = links.get();
    backends.audio = std::move(audio);
    backends.haptics = std::move(haptics);
    backends.ads = std::move(ads);
    backends.links = std::move(links);
    fb::EngineConfig config;
    config.contentDir = fb::test::EngineTest::fixturesDir();
    config.settings = std::move(settings);
    config.trace = &trace_;
    engine_ = std::make_unique<fb::Engine>(std::move(config), std::move(backends));
    // loadSceneNow returns an error text, so the empty string means success. The step after it
    // runs the scene's first frame, on which the tests' starting state depends.
    ASSERT_EQ(engine_->scenes().loadSceneNow("MENU_Screens"), "");
    step();
  }

  void step() { engine_->step(1.0 / 60.0); }
  // Converts seconds to whole frames of 1/60 s. Adding 0.5 before the cast rounds to the nearest
  // frame, so 1.5 s gives 90.5, cut to 90, and a product landing just below a whole number does
  // not lose a frame.
  void stepSeconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) step();
  }

  fb::Engine& engine() { return *engine_; }
  GUIManager& gui() { return *GUIManager::Instance; }
  QZScreenName top() { return gui().CURRENTSCREENNAME(); }

  fb::GameObject* object(const std::string& path) {
    fb::GameObject* o = engine_->world().find(path);
    if (!o) ADD_FAILURE() << "no object at " << path;
    return o;
  }
  bool active(const std::string& path) {
    fb::GameObject* o = object(path);
    return o && o->activeInHierarchy();
  }
  // The assertion ends only this helper, not the calling test: a wrong path is reported as a
  // failure and the test runs on without the press.
  void click(const std::string& path) {
    fb::GameObject* o = object(path);
    ASSERT_TRUE(o);
    o->getComponent<fb::Button>()->click();
  }
  fb::Image& image(const std::string& path) { return *object(path)->getComponent<fb::Image>(); }
  fb::Slider& slider(const std::string& path) { return *object(path)->getComponent<fb::Slider>(); }
  std::string text(const std::string& path) { return object(path)->getComponent<fb::Text>()->text; }
  /// The sprite an image shows, by name; "" for none.
  std::string spriteOf(const std::string& path) {
    const fb::Image& shown = image(path);
    return shown.sprite ? shown.sprite->name : "";
  }
  float rectWidth(const std::string& path) { return object(path)->getComponent<fb::UiRect>()->sizeDelta.x; }

  AppDataManager& appData() { return *AppDataManager::Instance; }

  // Counts since the last start(), not since the last press. Tests take the count before a click
  // and compare the difference, since opening a screen by its button may have added impacts of its
  // own.
  long mediumImpacts() const {
    return std::count(haptics_->played().begin(), haptics_->played().end(), fb::HapticKind::MediumImpact);
  }
  const std::vector<std::string>& links() const { return links_->opened(); }
  long interstitialShows() const {
    return std::count(ads_->calls().begin(), ads_->calls().end(), "show Interstitial_Android");
  }
  std::string trace() const { return trace_.str(); }
  /// The volume of each button sound in the trace after `mark` (a length of the trace), oldest first.
  std::vector<double> buttonSoundVolumes(std::size_t mark) const {
    // Scans the trace as text, one event per line. The mark must be taken at the end of a complete
    // line, as trace().size() between steps gives, so that no event is cut in half.
    std::vector<double> volumes;
    std::istringstream lines(trace().substr(mark));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("\"event\":\"sound\"") == std::string::npos || line.find("\"clip\":\"button\"") == std::string::npos)
        continue;
      const auto at = line.find("\"volume\":");
      // The 9 skips the marker "volume": with its two quotes and colon, so strtod starts at the
      // number and stops at the first character after it. A sound event without a volume yields
      // -1, which cannot be mistaken for a silent 0.
      volumes.push_back(at == std::string::npos ? -1 : std::strtod(line.c_str() + at + 9, nullptr));
    }
    return volumes;
  }
  // Counts write events for one key after the mark. The key is matched with its surrounding
  // quotes, so a longer key that merely contains this one is not counted.
  int storeWrites(std::size_t mark, const std::string& key) const {
    int n = 0;
    std::istringstream lines(trace().substr(mark));
    for (std::string line; std::getline(lines, line);)
      n += line.find("\"event\":\"store\"") != std::string::npos && line.find("\"key\":\"" + key + "\"") != std::string::npos;
    return n;
  }
  /// Whether a log line (a "log" trace event) contains `part`.
  bool logged(const std::string& part) const {
    std::istringstream lines(trace());
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"event\":\"log\"") != std::string::npos && line.find(part) != std::string::npos) return true;
    return false;
  }

  // Works only from the main menu, whose button it presses. Tests that count sounds or haptics
  // take their marks after this call, because the press gives feedback too.
  void openSettings() {
    click("Canvas/Main/Settings");
    ASSERT_EQ(top(), QZScreenName::Settings);
  }
  /// Leaves and re-enters the main menu through the settings screen, refreshing it.
  void showMainAgain() {
    openSettings();
    click("Canvas/Settings/Close");
    ASSERT_EQ(top(), QZScreenName::Main);
  }

  fb::SilentAudioDevice* audio_ = nullptr;
  fb::RecordingHaptics* haptics_ = nullptr;
  fb::ScriptedAdsSdk* ads_ = nullptr;
  fb::RecordingLinkOpener* links_ = nullptr;

 private:
  // Declared before engine_ on purpose: members are destroyed in reverse order, so the engine goes
  // while the stream it writes to still exists.
  std::ostringstream trace_;
  std::unique_ptr<fb::Engine> engine_;
};

// --- Main menu: toggles -----------------------------------------------------------------------

TEST_F(MenuScreensTest, WithNothingStoredEveryToggleShowsItsOnIconAtNativeSize) {
  // Nothing is stored, so the defaults of 1 apply and all three toggles count as on. The widths 2
  // and 4 are the pixel widths of the two sprites, which shows that the icon was resized to its
  // sprite rather than stretched into a fixed rectangle.
  EXPECT_EQ(spriteOf("Canvas/Main/Sound/Icon"), "MENU_sound_on");
  EXPECT_EQ(spriteOf("Canvas/Main/Music/Icon"), "MENU_music_on");
  EXPECT_EQ(spriteOf("Canvas/Main/Vibration/Icon"), "MENU_vibration_on");
  EXPECT_EQ(rectWidth("Canvas/Main/Sound/Icon"), 2);
  EXPECT_EQ(rectWidth("Canvas/Main/Music/Icon"), 4);
  EXPECT_EQ(spriteOf("Canvas/Main/Sound"), "") << "the icon is the first child's image, not the button's";
}

TEST_F(MenuScreensTest, ShowingTheMenuRaisesAnyVolumeAboveZeroToFullAndLeavesZeroAlone) {
  struct Row {
    float storedSound, storedMusic;
    float sound, music;
    const char* soundIcon;
    const char* musicIcon;
    float soundIconWidth;
  };
  // The threshold is strictly above zero: 0.4 and even 0.01 become 1, while 0 stays 0 and shows
  // the off icon. The last row mixes both cases, so the two volumes must be treated independently.
  const Row rows[] = {
      {0.4f, 0.7f, 1, 1, "MENU_sound_on", "MENU_music_on", 2},
      {0, 0, 0, 0, "MENU_sound_off", "MENU_music_off", 3},
      {0.01f, 0, 1, 0, "MENU_sound_on", "MENU_music_off", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "stored " << row.storedSound << " / " << row.storedMusic);
    start([&](fb::KeyValueStore& s) {
      s.setFloat("SOUND_VOLUME", row.storedSound);
      s.setFloat("MUSIC_VOLUME", row.storedMusic);
    });
    EXPECT_EQ(soundVolume(), row.sound);
    EXPECT_EQ(musicVolume(), row.music);
    EXPECT_EQ(spriteOf("Canvas/Main/Sound/Icon"), row.soundIcon);
    EXPECT_EQ(spriteOf("Canvas/Main/Music/Icon"), row.musicIcon);
    EXPECT_EQ(rectWidth("Canvas/Main/Sound/Icon"), row.soundIconWidth);
  }
}

// The order inside a toggle is what this checks: the new state is stored first and the feedback
// given second. Switching sound off thus plays its own click at volume 0, and switching vibration
// off produces no impact, while the press that switches back on is both heard and felt.
TEST_F(MenuScreensTest, TogglesSwitchAndRedrawBeforeTheirButtonFeedback) {
  struct Row {
    const char* button;
    std::function<float(MenuScreensTest&)> stored;
    const char* iconOn;
    const char* iconOff;
    bool offClickIsSilent;  // the sound switched off before the button sound plays
    bool offClickIsUnfelt;  // vibration switched off before the haptic
  };
  const Row rows[] = {
      {"Sound", [](MenuScreensTest& t) { return t.soundVolume(); }, "MENU_sound_on", "MENU_sound_off", true, false},
      {"Music", [](MenuScreensTest& t) { return t.musicVolume(); }, "MENU_music_on", "MENU_music_off", false, false},
      {"Vibration", [](MenuScreensTest& t) { return float(t.vibration()); }, "MENU_vibration_on", "MENU_vibration_off",
       false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    start();
    const std::string button = std::string("Canvas/Main/") + row.button;
    // The off press must come first, since a fresh engine starts with everything on. The second
    // press reuses the same engine and returns the toggle to on.
    for (const bool switchesOn : {false, true}) {
      SCOPED_TRACE(switchesOn ? "second press, on" : "first press, off");
      const std::size_t mark = trace().size();
      const long haptics = mediumImpacts();
      click(button);
      EXPECT_EQ(row.stored(*this), switchesOn ? 1 : 0);
      EXPECT_EQ(spriteOf(button + "/Icon"), switchesOn ? row.iconOn : row.iconOff);
      const std::vector<double> sounds = buttonSoundVolumes(mark);
      // A silent press still leaves one sound event in the trace, with volume 0. The count is
      // therefore 1 for every press, and only the volume tells the silent case apart.
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(sounds[0] == 0, !switchesOn && row.offClickIsSilent) << "button sound volume " << sounds[0];
      // The condition groups as (!switchesOn && offClickIsUnfelt) ? 0 : 1, so only the press that
      // turns vibration off expects no impact.
      EXPECT_EQ(mediumImpacts() - haptics, !switchesOn && row.offClickIsUnfelt ? 0 : 1);
    }
  }
}

TEST_F(MenuScreensTest, TheSoundTogglePressedTwiceComesBackAtFullVolumeFromAPartialOne) {
  // Written through the manager while the menu is already on screen; going through the settings
  // screen and back would raise 0.4 to 1 before the first press. The toggle then takes any volume
  // above zero to 0, and 0 to 1, without remembering the 0.4.
  QZSoundManager::Instance->setSOUND_VOLUME(0.4f);  // as the settings screen leaves it
  click("Canvas/Main/Sound");
  EXPECT_EQ(soundVolume(), 0);
  click("Canvas/Main/Sound");
  EXPECT_EQ(soundVolume(), 1);
}

// --- Main menu: showing, navigation, privacy ---------------------------------------------------

TEST_F(MenuScreensTest, ShowingTheMenuRestoresTimeAndAudioAndHidesTheBackButtonUntilItIsLeft) {
  EXPECT_EQ(text("Bars/TopBar/Title"), "REPAIR SHOP");
  EXPECT_FALSE(active("Bars/TopBar/Back"));

  openSettings();
  EXPECT_TRUE(active("Bars/TopBar/Back")) << "leaving the menu shows the back button";
  EXPECT_EQ(text("Bars/TopBar/Title"), "SETTINGS");

  // Time is frozen and audio paused while the settings screen is on top, so the return to the main
  // menu has something to undo. On the first show both were in their normal state and would prove
  // nothing.
  setTimeScale(engine().time(), TimeScale::Frozen);
  audio_->setPaused(true);
  click("Canvas/Settings/Close");
  ASSERT_EQ(top(), QZScreenName::Main);
  EXPECT_EQ(engine().time().scale(), 1);
  EXPECT_FALSE(audio_->paused());
  EXPECT_FALSE(active("Bars/TopBar/Back"));
  EXPECT_EQ(text("Bars/TopBar/Title"), "REPAIR SHOP");
}

TEST_F(MenuScreensTest, PlayAndSettingsOpenTheirScreensWithFeedback) {
  const struct {
    const char* button;
    QZScreenName opens;
  } rows[] = {{"Play", QZScreenName::ModeSelect}, {"Settings", QZScreenName::Settings}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    start();
    const std::size_t mark = trace().size();
    click(std::string("Canvas/Main/") + row.button);
    EXPECT_EQ(top(), row.opens);
    EXPECT_EQ(buttonSoundVolumes(mark).size(), 1u);
  }
}

TEST_F(MenuScreensTest, TheMenuArmsThePrivacyAcceptButtonOnlyWhileThePopupWasNeverShown) {
  for (const int shownBefore : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "PRIVACY_POLICY_ID " << shownBefore);
    start([&](fb::KeyValueStore& s) { s.setInt("PRIVACY_POLICY_ID", shownBefore); });
    // With 0 stored, the first show inside start() has already set the flag. Clearing it here
    // makes the second show responsible for the result: it sets the flag again for 0 and leaves it
    // false for 1.
    appData().isPrivacyAccept = false;
    showMainAgain();
    EXPECT_EQ(appData().isPrivacyAccept, shownBefore == 0);
  }
}

TEST_F(MenuScreensTest, AfterThePrivacyPageWasReadThePopupOffersCloseInsteadOfAccept) {
  // The order matters here. The first menu show armed the flag, so this popup offers Accept, and
  // opening it stores that it was shown. The privacy link then clears the flag, and since the
  // popup now counts as shown, the next menu show does not arm it again, which leaves Close.
  gui().OpenScreenExplicitly(QZScreenName::PrivacyPolicy);  // marks the popup as shown
  EXPECT_TRUE(active("Canvas/PrivacyPopup/Accept"));
  click("Canvas/PrivacyPopup/Accept");

  click("Canvas/Main/Privacy");
  EXPECT_FALSE(appData().isPrivacyAccept);
  showMainAgain();
  EXPECT_FALSE(appData().isPrivacyAccept) << "once shown, the menu leaves the flag alone";
  gui().OpenScreenExplicitly(QZScreenName::PrivacyPolicy);
  EXPECT_FALSE(active("Canvas/PrivacyPopup/Accept"));
  EXPECT_TRUE(active("Canvas/PrivacyPopup/Close"));
}

TEST_F(MenuScreensTest, ExitAsksTheAppToQuit) {
  EXPECT_FALSE(engine().app().quitRequested());
  click("Canvas/Main/Exit");
  EXPECT_TRUE(engine().app().quitRequested());
}

TEST_F(MenuScreensTest, DummyCoinsAddAHundredThousandWithoutOverflowing) {
  const struct {
    const char* name;
    bool stored;
    int coins;
    // The fresh row stores nothing and so starts from the default of 500: 500 + 100000 = 100500.
    // The second row has room for only 5 more coins, so the sum must stop at INT_MAX instead of
    // wrapping to a negative number.
    int expected;
  } rows[] = {{"fresh", false, 0, 100500}, {"near the top", true, INT_MAX - 5, INT_MAX}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    start([&](fb::KeyValueStore& s) {
      if (row.stored) s.setInt("COINS", row.coins);
    });
    click("Canvas/Main/DummyCoins");
    EXPECT_EQ(store().getInt("COINS", 500), row.expected);
  }
}

// --- Links of both screens ---------------------------------------------------------------------

TEST_F(MenuScreensTest, LinksOpenTheirPagesWithFeedbackWhereTheButtonGivesIt) {
  const std::string thisApp = std::string("market://details?id=") + kThisApp;
  const struct {
    const char* button;
    std::string url;
    bool feedback;
    // An empty store makes the first menu show arm the flag, so it is true before each press. Rows
    // with false here expect it to remain true, and only the two privacy buttons clear it.
    bool clearsPrivacyAccept;
  } rows[] = {
      {"Canvas/Main/Privacy", kPrivacyUrl, true, true},
      {"Canvas/Main/MoreGames", kPublisherLink, true, false},
      {"Canvas/Main/CrossPromo", std::string("market://details?id=") + kCrossPromo, false, false},
      {"Canvas/Main/Rate", thisApp, false, false},
      {"Canvas/Settings/Privacy", kPrivacyUrl, true, true},
      {"Canvas/Settings/MoreGames", kPublisherLink, true, false},
      {"Canvas/Settings/RateUs", thisApp, true, false},
      {"Canvas/Settings/Rate", thisApp, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    start();
    // The button's path decides the screen: rows under Canvas/Settings need that screen opened
    // first. The mark and the haptic count are taken after this, so the press that opens it is not
    // counted as the link's feedback.
    if (std::string(row.button).find("Settings") != std::string::npos) openSettings();
    const std::size_t mark = trace().size();
    const long haptics = mediumImpacts();
    click(row.button);
    // Comparing the whole list also proves that a press opens exactly one link; the recorder is
    // new for every row.
    EXPECT_EQ(links(), std::vector<std::string>{row.url});
    EXPECT_EQ(buttonSoundVolumes(mark).size(), row.feedback ? 1u : 0u);
    EXPECT_EQ(mediumImpacts() - haptics, row.feedback ? 1 : 0);
    EXPECT_EQ(appData().isPrivacyAccept, !row.clearsPrivacyAccept);
  }
}

TEST_F(MenuScreensTest, LinksWhoseSettingIsEmptyOpenNothingAndSaySo) {
  fb::GameSettings bare = menuSettings();
  // Only these three settings are emptied. The app's own identifier stays, so the rate buttons are
  // not part of this case.
  bare.publisherName.clear();
  bare.privacyPolicyUrl.clear();
  bare.crossPromotedAppId.clear();
  start({}, bare);
  click("Canvas/Main/Privacy");
  click("Canvas/Main/MoreGames");
  click("Canvas/Main/CrossPromo");
  EXPECT_TRUE(links().empty());
  EXPECT_TRUE(logged("no privacy policy page is set"));
  EXPECT_TRUE(logged("no publisher name is set"));
  EXPECT_TRUE(logged("no app identifier is set"));
  EXPECT_FALSE(appData().isPrivacyAccept) << "the flag still follows the press";
}

// --- Settings ----------------------------------------------------------------------------------

TEST_F(MenuScreensTest, SettingsShowTheStoredValuesAndRequestAnInterstitialEachTimeTheyOpen) {
  // The outcome has to be scripted before the ads manager makes its first request, which happens
  // within the 1.5 s stepped next. With an ad loaded, opening the settings can lead to a show call
  // that the test can count.
  ads_->scriptNext("Interstitial_Android", fb::ScriptedOutcome::Loaded);
  stepSeconds(1.5);  // the ads manager has asked for its first interstitial and got it
  // The values are set after the main menu was shown, because showing it raises partial volumes to
  // 1. Opening the settings from here leaves 0.3 and 0.6 as they are.
  QZSoundManager::Instance->setSOUND_VOLUME(0.3f);
  QZMusicManager::Instance->setMUSIC_VOLUME(0.6f);
  QZVibrationsManager::Instance->SetVibration(false);

  openSettings();
  EXPECT_FLOAT_EQ(slider("Canvas/Settings/SoundSlider").value(), 0.3f);
  EXPECT_FLOAT_EQ(slider("Canvas/Settings/MusicSlider").value(), 0.6f);
  EXPECT_FLOAT_EQ(image("Canvas/Settings/SoundProgress").fillAmount(), 0.3f);
  EXPECT_FLOAT_EQ(image("Canvas/Settings/MusicProgress").fillAmount(), 0.6f);
  EXPECT_EQ(spriteOf("Canvas/Settings/SoundIcon"), "MENU_sound_on");
  EXPECT_EQ(rectWidth("Canvas/Settings/SoundIcon"), 2);
  EXPECT_FALSE(active("Canvas/Settings/VibrationOn"));
  EXPECT_TRUE(active("Canvas/Settings/VibrationOff"));
  EXPECT_EQ(text("Bars/TopBar/Title"), "SETTINGS");
  EXPECT_EQ(interstitialShows(), 1);

  click("Canvas/Settings/Close");
  EXPECT_EQ(interstitialShows(), 1) << "closing requests nothing";
}

TEST_F(MenuScreensTest, PlusAndMinusStepTheVolumeAndStopAtTheEnds) {
  const struct {
    const char* button;
    bool music;
    float from;
    float expected;
    const char* soundIcon;  // for sound rows
  } rows[] = {
      {"SoundPlus", false, 1, 1, "MENU_sound_on"},
      {"SoundMinus", false, 0.1f, 0, "MENU_sound_off"},
      {"SoundPlus", false, 0, kStep, "MENU_sound_on"},
      {"SoundMinus", false, 0.5f, 0.5f - kStep, "MENU_sound_on"},
      {"MusicPlus", true, 0.9f, 1, nullptr},
      {"MusicMinus", true, 0.2f, 0, nullptr},
      {"MusicPlus", true, 0, kStep, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.button << " from " << row.from);
    start();
    openSettings();
    // The starting volume is written after the screen opened and drew a volume of 1. The expected
    // results hold only if the button steps from the stored value: from 0.1 a minus gives 0,
    // whereas a step from the drawn 1 would give 0.75.
    if (row.music) QZMusicManager::Instance->setMUSIC_VOLUME(row.from);
    else QZSoundManager::Instance->setSOUND_VOLUME(row.from);
    const long haptics = mediumImpacts();
    click(std::string("Canvas/Settings/") + row.button);
    const std::string bar = row.music ? "Music" : "Sound";
    EXPECT_FLOAT_EQ(row.music ? musicVolume() : soundVolume(), row.expected);
    EXPECT_FLOAT_EQ(slider("Canvas/Settings/" + bar + "Slider").value(), row.expected);
    EXPECT_FLOAT_EQ(image("Canvas/Settings/" + bar + "Progress").fillAmount(), row.expected);
    if (row.soundIcon) {
      EXPECT_EQ(spriteOf("Canvas/Settings/SoundIcon"), row.soundIcon);
    }
    EXPECT_EQ(mediumImpacts() - haptics, 1);
  }
}

TEST_F(MenuScreensTest, SlidersStoreThePlayersValueOnceAndRefreshTheScreen) {
  openSettings();
  std::size_t mark = trace().size();
  // setValue notifies as a player's drag does, so the handler stores the value and refreshes the
  // screen. The refresh sets the slider again; if that notified too, the handler would run a
  // second time and the write count below would exceed 1.
  slider("Canvas/Settings/SoundSlider").setValue(0.35f);
  EXPECT_FLOAT_EQ(soundVolume(), 0.35f);
  EXPECT_FLOAT_EQ(image("Canvas/Settings/SoundProgress").fillAmount(), 0.35f);
  EXPECT_EQ(storeWrites(mark, "SOUND_VOLUME"), 1) << "the refresh writes nothing back";

  slider("Canvas/Settings/SoundSlider").setValue(0);
  EXPECT_EQ(soundVolume(), 0);
  EXPECT_EQ(spriteOf("Canvas/Settings/SoundIcon"), "MENU_sound_off");
  EXPECT_EQ(rectWidth("Canvas/Settings/SoundIcon"), 3);

  mark = trace().size();
  slider("Canvas/Settings/MusicSlider").setValue(0.8f);
  EXPECT_FLOAT_EQ(musicVolume(), 0.8f);
  EXPECT_FLOAT_EQ(image("Canvas/Settings/MusicProgress").fillAmount(), 0.8f);
  EXPECT_EQ(storeWrites(mark, "MUSIC_VOLUME"), 1);
}

TEST_F(MenuScreensTest, TheQuietSoundSliderHandlerStoresWithoutRefreshing) {
  openSettings();
  auto& screen = *object("Canvas/Settings")->getComponent<Screen_Settings>();
  // Moving the slider without notifying keeps its usual handler from running, so the direct call
  // below is the only thing that stores the value. The progress bar still shows the 1 drawn when
  // the screen opened, until UpdateUI redraws it.
  slider("Canvas/Settings/SoundSlider").setValueWithoutNotify(0.6f);
  screen.Slider_SoundValueChanged();
  EXPECT_FLOAT_EQ(soundVolume(), 0.6f);
  EXPECT_FLOAT_EQ(image("Canvas/Settings/SoundProgress").fillAmount(), 1) << "the bar waits for the next refresh";
  screen.UpdateUI();
  EXPECT_FLOAT_EQ(image("Canvas/Settings/SoundProgress").fillAmount(), 0.6f);
}

TEST_F(MenuScreensTest, APartialVolumeLastsUntilTheMainMenuIsShownAgain) {
  openSettings();
  click("Canvas/Settings/SoundMinus");
  // Music goes 1, 0.75, 0.5, 0.25, 0, and the fifth press stays at 0. Sound had a single step and
  // stands at 0.75, so closing the screen covers both outcomes: the partial volume is raised to 1
  // and the zero is kept.
  for (int i = 0; i < 5; ++i) click("Canvas/Settings/MusicMinus");
  ASSERT_FLOAT_EQ(soundVolume(), 1 - kStep);
  ASSERT_EQ(musicVolume(), 0);
  stepSeconds(1);
  EXPECT_FLOAT_EQ(soundVolume(), 1 - kStep) << "nothing but the main menu raises it";

  click("Canvas/Settings/Close");
  EXPECT_EQ(top(), QZScreenName::Main);
  EXPECT_EQ(soundVolume(), 1);
  EXPECT_EQ(musicVolume(), 0);
}

// The ON button used to flip the switch, so tapping ON with vibration on turned it off.
TEST_F(MenuScreensTest, VibrationButtonsSetTheirStateAndOnlyASwitchThatEndsOnIsFelt) {
  const struct {
    const char* button;
    bool from;
    // The result depends on the button alone, not on the state before, so each button is tried
    // from both states. Pressing ON while already on still gives an impact; OFF gives none even
    // when vibration was on, because the new state is stored before the haptic is requested.
    bool expected;
  } rows[] = {
      {"VibrationOnButton", true, true},
      {"VibrationOnButton", false, true},
      {"VibrationOffButton", true, false},
      {"VibrationOffButton", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.button << " from " << (row.from ? "on" : "off"));
    // Stored before the engine starts, so the vibration manager and the settings screen begin in
    // the row's state without an extra press that would add feedback.
    start([&](fb::KeyValueStore& s) { s.setInt("IsVibrationEnabled", row.from ? 1 : 0); });
    openSettings();
    const std::size_t mark = trace().size();
    const long haptics = mediumImpacts();
    click(std::string("Canvas/Settings/") + row.button);
    EXPECT_EQ(vibration(), row.expected ? 1 : 0);
    EXPECT_EQ(active("Canvas/Settings/VibrationOn"), row.expected);
    EXPECT_EQ(active("Canvas/Settings/VibrationOff"), !row.expected);
    EXPECT_EQ(mediumImpacts() - haptics, row.expected ? 1 : 0);
    EXPECT_EQ(buttonSoundVolumes(mark).size(), 1u) << "the button sound plays either way";
  }
}

}  // namespace
}  // namespace game
