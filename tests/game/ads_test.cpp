// The ads manager: start-up, the waterfall over two networks, pacing, rewarded videos.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/basic_ad_network.hpp"
#include "ads/qz_ads_manager.hpp"
#include "ads/qz_korvo_ads_implementation.hpp"
#include "level_play/time_scale.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "menus/screen_game_loader.hpp"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// SDK requests ("sdk load Interstitial_Android"), SDK reports ("report loaded ...") and the
/// partner network's calls ("partner requestInterstitial"), in the order they happened.
std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

/// A second ad network whose loads end when the test says so.
class PartnerAdNetwork final : public BasicAdNetwork {
  FB_COMPONENT(PartnerAdNetwork)

 public:
  static void describe(fb::TypeBuilder<PartnerAdNetwork>&) {}

  void InitializeAdNetwork() override { note("init"); }
  void RequestBanner() override { note("requestBanner"); }
  void RequestInterstitial() override { request(interstitial_, "requestInterstitial"); }
  void RequestVideoAd() override { request(video_, "requestVideoAd"); }
  void ShowInterstitialAd() override { show(interstitial_, "showInterstitial"); }
  void ShowVideoAd() override { show(video_, "showVideoAd"); }
  bool IsInterstitialRequested() override { return interstitial_.requested; }
  bool IsInterstitialLoaded() override { return interstitial_.loaded; }
  bool IsVideoAdRequested() override { return video_.requested; }
  bool IsVideoAdLoaded() override { return video_.loaded; }

  /// Ends the interstitial load under way and reports it, flags first, as an adapter must.
  void finishInterstitialLoad(bool loaded) {
    ASSERT_TRUE(interstitial_.requested) << "the partner was not asked for an interstitial";
    interstitial_ = {false, loaded};
    if (loaded) QZAdsManager::Instance->InterstitialLoadSuccess(this);
    else QZAdsManager::Instance->InterstitialLoadFailed(this);
  }

 private:
  struct Flags {
    bool requested = false;
    bool loaded = false;
  };
  static void note(const std::string& call) { journal().push_back("partner " + call); }
  static void request(Flags& flags, const char* call) {
    if (flags.requested) return;
    flags.requested = true;
    note(call);
  }
  static void show(Flags& flags, const char* call) {
    flags = {};
    note(call);
  }
  Flags interstitial_;
  Flags video_;
};

FB_REGISTER_COMPONENT(PartnerAdNetwork)

constexpr const char* kInterstitial = "Interstitial_Android";
constexpr const char* kRewarded = "Rewarded_Android";

class AdsManagerTest : public fb::test::EngineTest {
 protected:
  AdsManagerTest() { journal().clear(); }

  QZAdsManager& ads() { return *QZAdsManager::Instance; }
  QZKorvoAdsImplementation& korvo() { return *world().find("Ads")->getComponent<QZKorvoAdsImplementation>(); }
  PartnerAdNetwork& partner() { return *world().find("Ads/Partner")->getComponent<PartnerAdNetwork>(); }

  void load(const std::string& scene) {
    sdk().setOnCall([](const std::string& line) { journal().push_back("sdk " + line); });
    sdk().setOnReport([](const std::string& line) { journal().push_back("report " + line); });
    loadFixtureScene(scene);
    ASSERT_TRUE(QZAdsManager::Instance);
  }

  /// Loads the scene and runs frames until the delayed start-up has asked for its ads.
  void loadAndRequest(const std::string& scene) {
    load(scene);
    for (int frame = 0; frame < 120 && !contains("sdk load " + std::string(kInterstitial)); ++frame) step();
    ASSERT_TRUE(contains("sdk load " + std::string(kInterstitial)));
  }

  static bool contains(const std::string& line) {
    return std::find(journal().begin(), journal().end(), line) != journal().end();
  }
  static long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  }
  /// Journal lines from `mark` on that mention `about` ("Interstitial", "Rewarded").
  static std::vector<std::string> since(std::size_t mark, const std::string& about) {
    std::vector<std::string> lines;
    for (std::size_t i = mark; i < journal().size(); ++i)
      if (journal()[i].find(about) != std::string::npos) lines.push_back(journal()[i]);
    return lines;
  }
  long interstitialShows() const { return count(journal(), "sdk show Interstitial_Android"); }
};

// --- Start-up ------------------------------------------------------------------------------------

TEST_F(AdsManagerTest, StartUpInitialisesAtOnceAndRequestsAdsOneRealSecondLater) {
  load("ADS_Single");
  EXPECT_THAT(journal(), ElementsAre("sdk initialize gameId=7001234 test=1 perPlacement=1"));

  stepSeconds(0.95);
  EXPECT_THAT(journal(), ElementsAre("sdk initialize gameId=7001234 test=1 perPlacement=1",
                                     "report initializationComplete"));
  stepSeconds(0.1);
  EXPECT_THAT(journal(), ElementsAre("sdk initialize gameId=7001234 test=1 perPlacement=1",
                                     "report initializationComplete", "sdk setBannerPosition TopCenter",
                                     "sdk loadBanner Banner_Android", "sdk load Interstitial_Android",
                                     "sdk load Rewarded_Android", "report bannerLoaded Banner_Android",
                                     "sdk showBanner Banner_Android"));
  EXPECT_THAT(logLines(), ElementsAre("Korvo Ads initialization complete.", "QZ LOG - Korvo - RequestBanner",
                                      "Loading Ad: Interstitial_Android", "Loading Ad: Rewarded_Android",
                                      "Korvo Banner loaded"));
}

TEST_F(AdsManagerTest, StartUpDelayIsRealTimeAndIgnoresTheTimeScale) {
  load("ADS_Single");
  setTimeScale(time(), TimeScale::Frozen);
  stepSeconds(1.1);
  EXPECT_TRUE(contains("sdk load Interstitial_Android"));
}

TEST_F(AdsManagerTest, EachDistinctNetworkIsInitialisedOnceInBannerInterstitialVideoOrder) {
  load("ADS_Waterfall");  // the partner stands in both lists, the Korvo adapter is also the banner
  EXPECT_THAT(journal(), ElementsAre("sdk initialize gameId=7001234 test=1 perPlacement=1", "partner init"));

  stepSeconds(1.1);  // banner from the Korvo adapter; the partner tops the video list
  EXPECT_TRUE(contains("sdk loadBanner Banner_Android"));
  EXPECT_TRUE(contains("partner requestVideoAd"));
  EXPECT_FALSE(contains("sdk load Rewarded_Android"));
  EXPECT_FALSE(contains("partner requestBanner"));
}

TEST_F(AdsManagerTest, TwoAdaptersOfOneClassCountAsOneNetwork) {
  load("ADS_SameClass");  // the interstitial list names the own adapter and a twin of its class
  EXPECT_THAT(journal(), ElementsAre("sdk initialize gameId=7001234 test=1 perPlacement=1"));
}

// Every scene's start-up component used to initialise the SDK and ask for a banner again.
TEST_F(AdsManagerTest, TheManagerSurvivesSceneLoadsAndStartsTheNetworksOncePerRun) {
  load("ADS_Single");
  QZAdsManager* first = QZAdsManager::Instance.get();
  stepSeconds(1.1);
  const std::size_t calls = sdk().calls().size();
  loadFixtureScene("ADS_Single");  // its own ads object and start-up component
  stepSeconds(1.1);

  EXPECT_EQ(QZAdsManager::Instance.get(), first);
  long adsObjects = std::count_if(world().roots().begin(), world().roots().end(),
                                  [](const auto& root) { return root->name() == "Ads"; });
  EXPECT_EQ(adsObjects, 1);
  EXPECT_THAT(std::vector<std::string>(sdk().calls().begin() + static_cast<long>(calls), sdk().calls().end()),
              IsEmpty());
  EXPECT_EQ(count(journal(), "sdk initialize gameId=7001234 test=1 perPlacement=1"), 1);
}

TEST_F(AdsManagerTest, BeforeStartNothingIsAskedOfTheNetworks) {
  load("ADS_Unstarted");
  int continued = 0, missing = 0, paid = 0;

  ads().ShowInterstitialAd(false, [&] { ++continued; });
  EXPECT_EQ(continued, 0);
  ads().ShowInterstitialAd(true, [&] { ++continued; });
  EXPECT_EQ(continued, 1);  // no interstitial: the loader's continuation runs at once
  ads().ShowVideoAd([&] { ++paid; }, [&] { ++missing; });
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(paid, 0);
  EXPECT_FALSE(ads().IsVideoAdAvailable());

  stepSeconds(1.5);
  EXPECT_THAT(journal(), IsEmpty());
}

// --- Waterfall -----------------------------------------------------------------------------------

TEST_F(AdsManagerTest, TopNetworkFailingFallsToTheNextAndItsLaterAdGoesToTheFrontOfTheQueue) {
  sdk().scriptNext(kInterstitial, fb::ScriptedOutcome::Failed);
  loadAndRequest("ADS_Waterfall");
  std::size_t mark = journal().size();
  step();
  EXPECT_THAT(since(mark, "Interstitial"), ElementsAre("report failedToLoad Interstitial_Android NoFill",
                                                       "partner requestInterstitial"));

  // The partner's ad is queued behind; the top network is asked again at once.
  mark = journal().size();
  partner().finishInterstitialLoad(true);
  EXPECT_THAT(since(mark, "Interstitial"), ElementsAre("sdk load Interstitial_Android"));

  sdk().scriptNext(kInterstitial, fb::ScriptedOutcome::Loaded);
  step();
  EXPECT_TRUE(korvo().IsInterstitialLoaded());

  // Queue: Korvo, partner. The top network's ad shows first; its reload follows the show.
  mark = journal().size();
  ads().ShowInterstitialAd(false, {});
  EXPECT_THAT(since(mark, "Interstitial"),
              ElementsAre("sdk show Interstitial_Android", "sdk load Interstitial_Android"));

  stepSeconds(0.2);
  mark = journal().size();
  ads().ShowInterstitialAd(false, {});
  EXPECT_THAT(since(mark, "Interstitial"), ElementsAre("partner showInterstitial"));
}

TEST_F(AdsManagerTest, LastNetworkFailingSendsTheRequestBackToTheTopUnlessTheTopIsBusy) {
  struct Case {
    const char* name;
    bool topBusy;
    std::vector<std::string> requested;
  };
  const Case cases[] = {
      {"top idle: the top is asked", false, {"sdk load Interstitial_Android"}},
      {"top loading: the failed network is asked again", true, {"partner requestInterstitial"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal().clear();
    restart(fixturesDir());
    sdk().scriptNext(kInterstitial, fb::ScriptedOutcome::Failed);
    loadAndRequest("ADS_Waterfall");
    step();  // the top fails: the partner is asked
    ASSERT_TRUE(partner().IsInterstitialRequested());
    if (c.topBusy) ads().ShowInterstitialAd(false, {});  // nothing queued: asks the top, which now loads
    ASSERT_EQ(korvo().IsInterstitialRequested(), c.topBusy);

    std::size_t mark = journal().size();
    partner().finishInterstitialLoad(false);
    EXPECT_EQ(since(mark, "Interstitial"), c.requested);
  }
}

TEST_F(AdsManagerTest, ASingleFailingNetworkIsAskedAgainRightAfterEachFailure) {
  for (int i = 0; i < 3; ++i) sdk().scriptNext(kInterstitial, fb::ScriptedOutcome::Failed);
  sdk().scriptNext(kInterstitial, fb::ScriptedOutcome::Loaded);
  loadAndRequest("ADS_Single");
  std::size_t mark = journal().size();
  for (int frame = 0; frame < 4; ++frame) step();  // one report a frame, each answered in its frame

  EXPECT_THAT(since(mark, "Interstitial"), ElementsAre("report failedToLoad Interstitial_Android NoFill",
                                             "sdk load Interstitial_Android",
                                             "report failedToLoad Interstitial_Android NoFill",
                                             "sdk load Interstitial_Android",
                                             "report failedToLoad Interstitial_Android NoFill",
                                             "sdk load Interstitial_Android", "report loaded Interstitial_Android"));
  EXPECT_TRUE(korvo().IsInterstitialLoaded());
}

// --- Pacing --------------------------------------------------------------------------------------

class AdsPacingTest : public AdsManagerTest {
 protected:
  /// A single network that loads every interstitial asked of it.
  void SetUp() override {
    for (int i = 0; i < 5; ++i) sdk().scriptNext(kInterstitial, fb::ScriptedOutcome::Loaded);
    loadAndRequest("ADS_Single");
    step();
    ASSERT_TRUE(korvo().IsInterstitialLoaded());
  }
  /// Shows one and lets its reload arrive.
  void showFirst() {
    ads().ShowInterstitialAd(false, {});
    ASSERT_EQ(interstitialShows(), 1);
    step();
    ASSERT_TRUE(korvo().IsInterstitialLoaded());
  }
};

TEST_F(AdsPacingTest, ASecondInterstitialNeedsATenthOfASecondOfGameTime) {
  showFirst();  // one frame of the interval has passed with the reload
  stepSeconds(2.0 / 60.0);
  int continued = 0;
  ads().ShowInterstitialAd(true, [&] { ++continued; });  // 0.05 s after the first
  EXPECT_EQ(interstitialShows(), 1);
  EXPECT_EQ(continued, 1);  // refused: the loader's continuation runs at once
  ads().ShowInterstitialAd(false, [&] { ++continued; });
  EXPECT_EQ(continued, 1);  // without the loader the continuation is not used

  stepSeconds(3.0 / 60.0);  // exactly 0.1 s after the first
  ads().ShowInterstitialAd(false, {});
  EXPECT_EQ(interstitialShows(), 2);
}

TEST_F(AdsPacingTest, AtTimeScaleZeroGameTimeStandsStillAndNoSecondInterstitialShows) {
  setTimeScale(time(), TimeScale::Frozen);
  showFirst();
  stepSeconds(2.0);  // real time runs on
  ads().ShowInterstitialAd(false, {});
  EXPECT_EQ(interstitialShows(), 1);

  setTimeScale(time(), TimeScale::Normal);
  stepSeconds(0.05);
  ads().ShowInterstitialAd(false, {});
  EXPECT_EQ(interstitialShows(), 1);
  stepSeconds(0.05);
  ads().ShowInterstitialAd(false, {});
  EXPECT_EQ(interstitialShows(), 2);
}

TEST_F(AdsManagerTest, TheGameLoaderOpensBeforeTheInterstitialAndTakesTheContinuation) {
  struct Case {
    const char* name;
    const char* scene;
    int continuedAtOnce;
  };
  const Case cases[] = {
      {"the popup holds the continuation", "ADS_GameLoader", 0},
      {"no screen manager: the continuation runs at once", "ADS_Single", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal().clear();
    restart(fixturesDir());
    sdk().scriptNext(kInterstitial, fb::ScriptedOutcome::Loaded);
    loadAndRequest(c.scene);
    step();
    ASSERT_TRUE(korvo().IsInterstitialLoaded());

    int continued = 0;
    ads().ShowInterstitialAd(true, [&] { ++continued; });
    EXPECT_EQ(interstitialShows(), 1);
    EXPECT_EQ(continued, c.continuedAtOnce);
    if (GUIManager* gui = GUIManager::Instance.get()) {
      EXPECT_EQ(gui->CURRENTSCREENNAME(), QZScreenName::GameLoader);
      EXPECT_TRUE(world().find("Canvas/Menu")->activeInHierarchy());  // the popup is an overlay
      // Handed over after the popup opened (opening clears it): going on runs it.
      world().find("Canvas/GameLoader")->getComponent<Screen_GameLoader>()->LaterBtnClicked();
      EXPECT_EQ(continued, 1);
    }
  }
}

// --- Rewarded videos -----------------------------------------------------------------------------

TEST_F(AdsManagerTest, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* name;
    fb::ScriptedOutcome outcome;
    int paid;
  };
  const Case cases[] = {
      {"completed", fb::ScriptedOutcome::Completed, 1},
      {"skipped", fb::ScriptedOutcome::Skipped, 0},
      {"failed to show", fb::ScriptedOutcome::ShowFailed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal().clear();
    restart(fixturesDir());
    sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Loaded);
    loadAndRequest("ADS_Single");
    step();
    ASSERT_TRUE(ads().IsVideoAdAvailable());

    int paid = 0, missing = 0;
    sdk().scriptNext(kRewarded, c.outcome);
    std::size_t mark = journal().size();
    ads().ShowVideoAd([&] { ++paid; }, [&] { ++missing; });
    EXPECT_THAT(since(mark, "Rewarded"), ElementsAre("sdk show Rewarded_Android", "sdk load Rewarded_Android"));
    EXPECT_FALSE(ads().IsVideoAdAvailable());
    EXPECT_EQ(paid, 0);  // paid by the completion report, not by the show

    step();
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(missing, 0);
  }
}

TEST_F(AdsManagerTest, OneCompletedVideoPaysOnce) {
  sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Loaded);
  sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Completed);
  sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Completed);
  loadAndRequest("ADS_Single");
  step();
  int paid = 0;
  ads().ShowVideoAd([&] { ++paid; }, {});
  step();
  ASSERT_EQ(paid, 1);

  korvo().ShowVideoAd();  // a second completion report with no new request
  step();
  EXPECT_EQ(count(journal(), "report showComplete Rewarded_Android Completed"), 2);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsManagerTest, NoLoadedVideoRunsTheNotAvailableActionAndAsksForOne) {
  load("ADS_Single");  // before the delayed start-up has asked for anything
  int paid = 0, missing = 0;
  ads().ShowVideoAd([&] { ++paid; }, [&] { ++missing; });
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(korvo().IsVideoAdRequested());
  EXPECT_EQ(count(journal(), "sdk load Rewarded_Android"), 1);

  stepSeconds(1.1);  // the start-up finds the video requested already
  EXPECT_EQ(count(journal(), "sdk load Rewarded_Android"), 1);
  EXPECT_EQ(missing, 1);
}

TEST_F(AdsManagerTest, ASkippedVideosCallbackIsNotPaidByALaterVideo) {
  sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Loaded);
  sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Skipped);
  sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Loaded);
  sdk().scriptNext(kRewarded, fb::ScriptedOutcome::Completed);
  loadAndRequest("ADS_Single");
  step();
  int firstPaid = 0, secondPaid = 0;
  ads().ShowVideoAd([&] { ++firstPaid; }, {});
  step();  // skipped; the reload arrives
  ASSERT_TRUE(ads().IsVideoAdAvailable());
  ads().ShowVideoAd([&] { ++secondPaid; }, {});
  step();
  EXPECT_EQ(firstPaid, 0);
  EXPECT_EQ(secondPaid, 1);
}

}  // namespace
}  // namespace game
