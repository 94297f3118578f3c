// The Korvo adapter on its own: SDK calls, flags and log lines for each SDK report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ads/qz_korvo_ads_implementation.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using fb::ScriptedOutcome;

// Outcomes are scripted per ad unit under these names, which must match the units the adapter asks
// for.
constexpr const char* kInterstitial = "Interstitial_Android";
constexpr const char* kRewarded = "Rewarded_Android";

// The brace lists in the tests fill these in order, so the order is part of every expectation:
// {true, false, false, false} is an interstitial still loading, {false, false, false, true} a
// video ready to show.
struct Flags {
  bool interstitialRequested = false;
  bool interstitialLoaded = false;
  bool videoRequested = false;
  bool videoLoaded = false;
  bool operator==(const Flags&) const = default;
};

// Lets a failed comparison print the flags by name; the test library finds it because it sits in
// the same namespace as Flags.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
  return out << "{interstitial requested " << f.interstitialRequested << " loaded " << f.interstitialLoaded
             << ", video requested " << f.videoRequested << " loaded " << f.videoLoaded << "}";
}

/// The adapter alone on a scene object ("ADS_Adapter": no manager), initialised.
class KorvoAdapterTest : public fb::test::EngineTest {
 protected:
  // The step delivers the SDK's initialisation report, so each test starts with one initialize
  // call and one log line already recorded. The table test also calls this by hand after a
  // restart.
  void SetUp() override {
    loadFixtureScene("ADS_Adapter");
    adapter().InitializeAdNetwork();
    step();
  }

 public:  // the table's steps take the fixture
  // Looked up on each call, since a kept reference would dangle after a restart or an unloaded
  // scene. It must not be called once the scene is gone.
  QZKorvoAdsImplementation& adapter() {
    return *world().find("Network")->getComponent<QZKorvoAdsImplementation>();
  }
  Flags flags() {
    return {adapter().IsInterstitialRequested(), adapter().IsInterstitialLoaded(), adapter().IsVideoAdRequested(),
            adapter().IsVideoAdLoaded()};
  }
  // The mark is the line count taken earlier. With the completion line of SetUp logged, a mark of
  // 1 leaves that line out. A mark does not carry over a restart, because the records start again.
  std::vector<std::string> logsSince(std::size_t mark) const {
    return {logLines().begin() + static_cast<long>(mark), logLines().end()};
  }
  std::vector<std::string> callsSince(std::size_t mark) {
    return {sdk().calls().begin() + static_cast<long>(mark), sdk().calls().end()};
  }
  /// Loads the rewarded video and shows it; its show report comes at the next frame.
  void showLoadedVideo(ScriptedOutcome showOutcome) {
    // Outcomes for one unit are used up in order: the load takes Loaded, the show takes the
    // second. The step between them delivers the load report, so the video is ready before it is
    // shown. The error kind shows up only in the log of a failed show.
    sdk().scriptNext(kRewarded, ScriptedOutcome::Loaded);
    sdk().scriptNext(kRewarded, showOutcome, fb::AdsErrorKind::Internal);
    adapter().RequestVideoAd();
    step();
    adapter().ShowVideoAd();
  }
};

TEST_F(KorvoAdapterTest, InitialisesWithTheSceneIdentifierAndLogsCompletion) {
  EXPECT_THAT(sdk().calls(), ElementsAre("initialize gameId=7001234 test=1 perPlacement=1"));
  EXPECT_THAT(logLines(), ElementsAre("Korvo Ads initialization complete."));
}

// The settings' adsTestMode was never read, so a build set up for test ads asked for live ones.
TEST_F(KorvoAdapterTest, TestAdsAreAskedForWhenTheSceneOrTheSettingsSaySo) {
  // The two switches are combined with or: only the row with both off expects test=0.
  const struct {
    bool sceneTestMode;
    bool settingsTestMode;
    const char* initialize;
  } rows[] = {
      {false, false, "initialize gameId=7001234 test=0 perPlacement=1"},
      {false, true, "initialize gameId=7001234 test=1 perPlacement=1"},
      {true, false, "initialize gameId=7001234 test=1 perPlacement=1"},
      {true, true, "initialize gameId=7001234 test=1 perPlacement=1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("scene ") + (row.sceneTestMode ? "on" : "off") + ", settings " +
                 (row.settingsTestMode ? "on" : "off"));
    fb::GameSettings settings;
    settings.adsTestMode = row.settingsTestMode;
    // The settings go in with the restart, while the scene's switch can only be set once its
    // component is loaded. Both must be in place before InitializeAdNetwork, which passes them on.
    // SetUp is not run here, so the fresh record holds just this one call.
    restart(fixturesDir(), nullptr, settings);
    loadFixtureScene("ADS_Adapter");
    adapter().TEST_MODE = row.sceneTestMode;
    adapter().InitializeAdNetwork();
    EXPECT_THAT(sdk().calls(), ElementsAre(row.initialize));
  }
}

TEST_F(KorvoAdapterTest, AFailedInitialisationIsLoggedAndNotRetried) {
  // Must be scripted before the call it is meant for. SetUp has already initialised once with
  // success, so this is a second attempt on the same adapter.
  sdk().failNextInitialization(fb::AdsErrorKind::Network);
  std::size_t mark = logLines().size();
  adapter().InitializeAdNetwork();
  // A full second of frames rather than one, so a delayed retry would show up as a third
  // initialize call.
  stepSeconds(1);
  EXPECT_THAT(logsSince(mark), ElementsAre("Korvo Ads Initialization Failed: Network - scripted Network"));
  EXPECT_EQ(std::count(sdk().calls().begin(), sdk().calls().end(),
                       "initialize gameId=7001234 test=1 perPlacement=1"),
            2);  // the one of SetUp and this one
}

TEST_F(KorvoAdapterTest, EachReportSetsTheFlagsAndLogsItsText) {
  struct Case {
    const char* name;
    std::function<void(KorvoAdapterTest&)> act;  // runs, then one frame delivers the reports
    std::vector<std::string> logs;
    Flags after;
  };
  // Either load report ends the request, so requested is false after success and failure alike;
  // loaded becomes true only on success. The rows with another unit check that its reports leave
  // both pairs of flags alone.
  const Case cases[] = {
      {"interstitial loaded",
       [](KorvoAdapterTest& t) {
         t.sdk().scriptNext(kInterstitial, ScriptedOutcome::Loaded);
         t.adapter().RequestInterstitial();
       },
       {"Loading Ad: Interstitial_Android", "Ad Loaded: Interstitial_Android"},
       {false, true, false, false}},
      {"rewarded video loaded",
       [](KorvoAdapterTest& t) {
         t.sdk().scriptNext(kRewarded, ScriptedOutcome::Loaded);
         t.adapter().RequestVideoAd();
       },
       {"Loading Ad: Rewarded_Android", "Ad Loaded: Rewarded_Android"},
       {false, false, false, true}},
      {"interstitial failed to load",
       [](KorvoAdapterTest& t) {
         t.sdk().scriptNext(kInterstitial, ScriptedOutcome::Failed, fb::AdsErrorKind::Timeout);
         t.adapter().RequestInterstitial();
       },
       {"Loading Ad: Interstitial_Android", "Error loading Ad Unit: Interstitial_Android - Timeout - scripted Timeout"},
       {false, false, false, false}},
      {"rewarded video failed to load",
       [](KorvoAdapterTest& t) {
         t.sdk().scriptNext(kRewarded, ScriptedOutcome::Failed, fb::AdsErrorKind::NoFill);
         t.adapter().RequestVideoAd();
       },
       {"Loading Ad: Rewarded_Android", "Error loading Ad Unit: Rewarded_Android - NoFill - scripted NoFill"},
       {false, false, false, false}},
      {"another unit loaded: only logged",
       [](KorvoAdapterTest& t) {
         // With no outcome scripted, the load gets no report and requested stays true. That makes
         // a change wrongly caused by the other unit's report visible.
         t.adapter().RequestInterstitial();  // left loading
         t.sdk().scriptNext("Promo_Android", ScriptedOutcome::Loaded);
         // LoadAd takes the unit name directly and sets no flag itself; only the request methods
         // do.
         t.adapter().LoadAd("Promo_Android");
       },
       {"Loading Ad: Interstitial_Android", "Loading Ad: Promo_Android", "Ad Loaded: Promo_Android"},
       {true, false, false, false}},
      {"another unit failed: only logged",
       [](KorvoAdapterTest& t) {
         // The video is left waiting for the same reason: a failure of the other unit must not
         // clear its request.
         t.adapter().RequestVideoAd();  // left loading
         t.sdk().scriptNext("Promo_Android", ScriptedOutcome::Failed, fb::AdsErrorKind::Internal);
         t.adapter().LoadAd("Promo_Android");
       },
       {"Loading Ad: Rewarded_Android", "Loading Ad: Promo_Android",
        "Error loading Ad Unit: Promo_Android - Internal - scripted Internal"},
       {false, false, true, false}},
      {"rewarded show failed", [](KorvoAdapterTest& t) { t.showLoadedVideo(ScriptedOutcome::ShowFailed); },
       {"Loading Ad: Rewarded_Android", "Ad Loaded: Rewarded_Android",
        "Error showing Ad Unit Rewarded_Android: Internal - scripted Internal"},
       {false, false, false, false}},
      {"rewarded show completed", [](KorvoAdapterTest& t) { t.showLoadedVideo(ScriptedOutcome::Completed); },
       {"Loading Ad: Rewarded_Android", "Ad Loaded: Rewarded_Android", "Korvo Ads Rewarded Ad Completed"},
       {false, false, false, false}},
      {"rewarded show skipped", [](KorvoAdapterTest& t) { t.showLoadedVideo(ScriptedOutcome::Skipped); },
       {"Loading Ad: Rewarded_Android", "Ad Loaded: Rewarded_Android"},
       {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh engine, or flags, waiting loads and unused outcomes of the case
    // before would leak into it.
    restart(fixturesDir());
    SetUp();
    // Taken after SetUp, so the initialisation line is not part of the expected logs.
    std::size_t mark = logLines().size();
    c.act(*this);
    // Delivers the last report: the load for the request cases, the show for the others, which
    // have already stepped once inside showLoadedVideo.
    step();
    EXPECT_EQ(logsSince(mark), c.logs);
    EXPECT_EQ(flags(), c.after);
  }
}

TEST_F(KorvoAdapterTest, ASecondRequestWhileLoadingDoesNotCallTheSdkAgain) {
  std::size_t mark = sdk().calls().size();
  // Nothing is scripted and no frame runs, so both units are still loading when asked again. Four
  // requests give two load calls.
  adapter().RequestInterstitial();
  adapter().RequestInterstitial();
  adapter().RequestVideoAd();
  adapter().RequestVideoAd();
  EXPECT_THAT(callsSince(mark), ElementsAre("load Interstitial_Android", "load Rewarded_Android"));
  EXPECT_EQ(flags(), (Flags{true, false, true, false}));
}

TEST_F(KorvoAdapterTest, ShowingClearsTheFlagsBeforeTheAdHasFinished) {
  // One outcome for each unit covers its load only; the shows below are left without a report.
  sdk().scriptNext(kInterstitial, ScriptedOutcome::Loaded);
  sdk().scriptNext(kRewarded, ScriptedOutcome::Loaded);
  adapter().RequestInterstitial();
  adapter().RequestVideoAd();
  step();
  ASSERT_EQ(flags(), (Flags{false, true, false, true}));

  std::size_t mark = sdk().calls().size();
  adapter().ShowVideoAd();
  // No frame has run since the show, so the flag was cleared by ShowVideoAd itself and not by a
  // report. The interstitial's flag is still set, which shows that each method clears only its
  // own.
  EXPECT_EQ(flags(), (Flags{false, true, false, false}));
  adapter().ShowInterstitialAd();
  EXPECT_EQ(flags(), (Flags{false, false, false, false}));
  EXPECT_THAT(callsSince(mark), ElementsAre("show Rewarded_Android", "show Interstitial_Android"));
}

TEST_F(KorvoAdapterTest, InterstitialsAreShownWithoutAListener) {
  // There is no load in this test, so the outcome goes to the show.
  sdk().scriptNext(kInterstitial, ScriptedOutcome::Completed);
  std::size_t mark = logLines().size();
  adapter().ShowInterstitialAd();
  step();
  // Proves that the show did finish. Without it, the empty log below could just mean that no
  // report had come yet.
  EXPECT_THAT(sdk().reports(), testing::Contains("showComplete Interstitial_Android Completed"));
  EXPECT_THAT(logsSince(mark), IsEmpty());
}

TEST_F(KorvoAdapterTest, TheBannerIsPlacedLoadedAndShown) {
  std::size_t calls = sdk().calls().size(), logs = logLines().size();
  adapter().RequestBanner();
  // A banner with nothing scripted loads by itself, unlike the other units, which wait. The
  // position and load calls come from the request; showBanner follows the load report delivered
  // here.
  step();
  EXPECT_THAT(callsSince(calls),
              ElementsAre("setBannerPosition BottomCenter", "loadBanner Banner_Android", "showBanner Banner_Android"));
  EXPECT_THAT(logsSince(logs), ElementsAre("QZ LOG - Korvo - RequestBanner", "Korvo Banner loaded"));

  calls = sdk().calls().size();
  // Despite its name the method only hides the banner: the SDK is told destroy=0. The call is made
  // at once, without a frame.
  adapter().DestroyBanner();
  EXPECT_THAT(callsSince(calls), ElementsAre("hideBanner destroy=0"));
}

TEST_F(KorvoAdapterTest, ABannerErrorIsLoggedAndNotRetried) {
  // No error kind is given, so the default one is reported, as the NoFill in the log line shows.
  sdk().scriptNext("Banner_Android", ScriptedOutcome::Failed);
  std::size_t calls = sdk().calls().size(), logs = logLines().size();
  adapter().RequestBanner();
  // Long enough for a retry to appear as another loadBanner call. No showBanner is expected
  // either, since that needs a successful load.
  stepSeconds(1);
  EXPECT_THAT(callsSince(calls), ElementsAre("setBannerPosition BottomCenter", "loadBanner Banner_Android"));
  EXPECT_THAT(logsSince(logs), ElementsAre("QZ LOG - Korvo - RequestBanner", "Banner Error: scripted NoFill"));
}

TEST_F(KorvoAdapterTest, ReportsForADestroyedAdapterAreDropped) {
  adapter().RequestInterstitial();  // waiting for their answers
  adapter().ShowVideoAd();
  adapter().RequestBanner();        // answered at the next frame
  // Must come while all three reports are outstanding; a step before it would let the banner's
  // report reach a living adapter.
  world().unloadScene();            // the adapter goes now
  // Scripted only now, so the waiting load and show are answered after their listener has gone.
  // The SDK belongs to the engine and outlives the scene, so it still has reports to deliver.
  sdk().scriptNext(kInterstitial, ScriptedOutcome::Loaded);
  sdk().scriptNext(kRewarded, ScriptedOutcome::Completed);
  std::size_t logs = logLines().size();
  step();
  EXPECT_THAT(logsSince(logs), IsEmpty());
  // The log alone would not show a banner put up by a late report, so the calls are checked as
  // well.
  EXPECT_THAT(sdk().calls(), testing::Not(testing::Contains("showBanner Banner_Android")));
}

}  // namespace
}  // namespace game
