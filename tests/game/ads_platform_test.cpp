// What the running platform decides in the advertising layer: identifiers, units, editor testing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/qz_ads_manager.hpp"
#include "platform/engine.hpp"
#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/scene.hpp"

namespace game {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// An engine on the virtual clock whose settings the test chooses (platform, game identifiers).
class AdsPlatformTest : public ::testing::Test {
 protected:
  // Ends the engine before any other fixture member goes. engine_ is declared first, so left to
  // itself it would be destroyed last, after sdk_ and log_.
  ~AdsPlatformTest() override { engine_.reset(); }

  // Builds a fresh engine for the given settings and loads the scene into it. A test may call it
  // once per case; each call points sdk_ and log_ at the new engine's objects, so pointers kept
  // from an earlier call are dead.
  void start(const fb::GameSettings& settings) {
    // The old engine must go first: the assignment below would otherwise build the new one while
    // the old still lives, and both would share the static QZAdsManager::Instance.
    engine_.reset();
    fb::EngineBackends backends;
    backends.store = fb::makeMemoryStore();
    backends.audio = std::make_unique<fb::SilentAudioDevice>();
    backends.haptics = std::make_unique<fb::RecordingHaptics>();
    auto sdk = std::make_unique<fb::ScriptedAdsSdk>();
    // Taken before the move, which hands ownership to the backends and leaves the local pointer
    // null.
    sdk_ = sdk.get();
    backends.ads = std::move(sdk);
    backends.links = std::make_unique<fb::RecordingLinkOpener>();
    auto log = std::make_unique<fb::MemoryLogSink>();
    log_ = log.get();
    backends.log = std::move(log);
    fb::EngineConfig config;
    config.contentDir = std::string(FIXBENCH_SOURCE_DIR) + "/tests/fixtures";
    config.settings = settings;
    engine_ = std::make_unique<fb::Engine>(std::move(config), std::move(backends));
    std::string error = engine_->scenes().loadSceneNow("ADS_Platform");
    // A failed assertion here leaves only start(); the calling test carries on.
    ASSERT_TRUE(error.empty()) << error;
  }
  void stepSeconds(double seconds) {
    // Rounding keeps a product just under a whole number from losing a frame: 1.1 s gives 66
    // steps.
    for (long frame = std::lround(seconds * 60); frame > 0; --frame) engine_->step(1.0 / 60.0);
  }

  std::unique_ptr<fb::Engine> engine_;
  fb::ScriptedAdsSdk* sdk_ = nullptr;
  fb::MemoryLogSink* log_ = nullptr;
};

// Both identifiers are filled in whatever the platform, so a test can see which one is picked.
fb::GameSettings settingsFor(fb::RuntimePlatform platform, std::string iosGameId = "3000222") {
  fb::GameSettings settings;
  settings.platform = platform;
  settings.adsAndroidGameId = "9000999";  // the scene's ANDROIDID wins over it
  settings.adsIosGameId = std::move(iosGameId);
  return settings;
}

TEST_F(AdsPlatformTest, ThePlatformChoosesTheGameIdentifierAndTheUnits) {
  struct Case {
    const char* name;
    fb::RuntimePlatform platform;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"Android: the scene's identifier",
       fb::RuntimePlatform::Android,
       {"initialize gameId=2000111 test=1 perPlacement=1", "setBannerPosition TopCenter", "loadBanner Banner_Android",
        "load Interstitial_Android", "load Rewarded_Android", "showBanner Banner_Android"}},
      {"iOS: the scene leaves IOSID empty, the setting is used",
       fb::RuntimePlatform::IPhonePlayer,
       {"initialize gameId=3000222 test=1 perPlacement=1", "setBannerPosition TopCenter", "loadBanner Banner_iOS",
        "load Interstitial_iOS", "load Rewarded_iOS", "showBanner Banner_iOS"}},
      {"Editor: as Android",
       fb::RuntimePlatform::Editor,
       {"initialize gameId=2000111 test=1 perPlacement=1", "setBannerPosition TopCenter", "loadBanner Banner_Android",
        "load Interstitial_Android", "load Rewarded_Android", "showBanner Banner_Android"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(settingsFor(c.platform));
    // The ads are requested one second after start-up, so 1.1 s takes in every call of the list.
    stepSeconds(1.1);
    // Compares the complete list, so a call too many or out of order fails as well.
    EXPECT_EQ(sdk_->calls(), c.calls);
  }
}

TEST_F(AdsPlatformTest, AMissingGameIdentifierIsLoggedWithWhereToSetIt) {
  start(settingsFor(fb::RuntimePlatform::IPhonePlayer, ""));
  EXPECT_THAT(log_->lines(), Contains(AllOf(HasSubstr("'Ads'"), HasSubstr("IOSID / adsIosGameId"))));
  // No frame has been stepped, so only the start-up call is there; it is made even with an empty
  // identifier.
  EXPECT_THAT(sdk_->calls(), ElementsAre("initialize gameId= test=1 perPlacement=1"));
}

TEST_F(AdsPlatformTest, EditorTestingPaysRewardedVideosAtOnceOnlyInTheEditor) {
  struct Case {
    fb::RuntimePlatform platform;
    int paid;
    int missing;
  };
  const Case cases[] = {
      {fb::RuntimePlatform::Editor, 1, 0},
      {fb::RuntimePlatform::Android, 0, 1},  // no video loaded: the network path says so
      {fb::RuntimePlatform::IPhonePlayer, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    start(settingsFor(c.platform));  // the scene turns editor testing on
    stepSeconds(1.1);
    int paid = 0, missing = 0;
    // Marks the end of the start-up calls, so that the search below sees only what ShowVideoAd
    // caused.
    std::size_t calls = sdk_->calls().size();
    QZAdsManager::Instance->ShowVideoAd([&] { ++paid; }, [&] { ++missing; });
    // Checked without stepping a frame: either callback has to run inside ShowVideoAd itself.
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(missing, c.missing);
    // rfind with position 0 is a prefix test. The space in "show " keeps "showBanner
    // Banner_Android" from counting as a shown video.
    bool showed = std::any_of(sdk_->calls().begin() + static_cast<long>(calls), sdk_->calls().end(),
                              [](const std::string& line) { return line.rfind("show ", 0) == 0; });
    EXPECT_FALSE(showed);
  }
}

}  // namespace
}  // namespace game
