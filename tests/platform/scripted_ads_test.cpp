/*
 * Drives a scripted ad SDK through one loop: script the answers for ad units, make requests,
 * deliver, then compare what arrived. A request is written down at once but its answer is held
 * until `deliver()`, so the tests look both before and after a delivery. Results are watched from
 * two sides: `EventLog` notes the listener callbacks in arrival order, while `calls()`,
 * `reports()` and the two hooks give the SDK's own text lines. Loads and shows wait until an
 * answer is scripted for their unit; a banner load succeeds without one.
 */
#include "platform/headless/scripted_ads.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// One object behind all three listener interfaces, as the game's ad adapter is.
class EventLog : public AdsInitListener, public AdsLoadListener, public AdsShowListener {
 public:
  void onInitializationComplete() override { add("initialized"); }
  // The message text is dropped, so expectations rest on the error kind alone, as in "initFailed
  // Network".
  void onInitializationFailed(AdsErrorKind error, const std::string&) override {
    add(std::string("initFailed ") + adsErrorName(error));
  }
  void onAdLoaded(const std::string& unit) override { add("loaded " + unit); }
  // The event is noted before the hook runs. A hook may call the SDK again from inside the
  // delivery, and whatever that causes must come later in `events` than the failure itself.
  void onAdFailedToLoad(const std::string& unit, AdsErrorKind error, const std::string&) override {
    add("failed " + unit + " " + adsErrorName(error));
    if (onFailure) onFailure(unit);
  }
  void onShowFailed(const std::string& unit, AdsErrorKind error, const std::string&) override {
    add("showFailed " + unit + " " + adsErrorName(error));
  }
  // Noted before the hook for the same reason as a failed load: a hook that forgets this listener
  // still leaves "started" in the log.
  void onShowStarted(const std::string& unit) override {
    add("started " + unit);
    if (onStarted) onStarted();
  }
  void onShowClicked(const std::string& unit) override { add("clicked " + unit); }
  // A state other than `Completed` is written as " Skipped".
  void onShowComplete(const std::string& unit, ShowCompletion state) override {
    add("complete " + unit + (state == ShowCompletion::Completed ? " Completed" : " Skipped"));
  }

  // One list for the three interfaces, so a test can check the order between initialization, load
  // and show reports, not just within one kind.
  std::vector<std::string> events;
  // Left empty by most tests; the callback checks it first because calling an empty
  // `std::function` throws.
  std::function<void(const std::string&)> onFailure;
  std::function<void()> onStarted;

 private:
  void add(std::string event) { events.push_back(std::move(event)); }
};

// Googletest builds a new fixture for each test, so scripts, waiting requests, recorded lines and
// the clock start fresh and no test depends on another.
class ScriptedAdsTest : public testing::Test {
 protected:
  // Moves the clock on by one frame of a 60 Hz game and passes the new time: 1/60 on the first
  // call, 2/60 on the second. Tests count deliveries, not seconds.
  void deliver() { sdk_.deliverReports(time_ += 1.0 / 60); }

  ScriptedAdsSdk sdk_;
  EventLog listener_;
  // Seconds handed to the SDK so far; it grows with each `deliver()`.
  double time_ = 0;
};

TEST_F(ScriptedAdsTest, EveryRequestIsRecordedAsALineAndPassedToTheHook) {
  std::vector<std::string> hooked;
  sdk_.setOnCall([&](const std::string& line) { hooked.push_back(line); });

  // No answer is scripted and nothing is delivered in this test: the lines must appear from the
  // requests alone. The two flags are written as digits, so `true, true` becomes "test=1
  // perPlacement=1".
  sdk_.initialize("1234567", true, true, &listener_);
  sdk_.load("Interstitial_Android", &listener_);
  sdk_.show("Rewarded_Android", &listener_);
  sdk_.setBannerPosition(BannerPosition::TopCenter);
  // Both callbacks are empty, which must not keep the request from being recorded.
  sdk_.loadBanner("Banner_Android", {}, {});
  sdk_.showBanner("Banner_Android");
  sdk_.hideBanner(false);
  sdk_.hideBanner(true);

  const std::vector<std::string> expected = {
      "initialize gameId=1234567 test=1 perPlacement=1",
      "load Interstitial_Android",
      "show Rewarded_Android",
      "setBannerPosition TopCenter",
      "loadBanner Banner_Android",
      "showBanner Banner_Android",
      "hideBanner destroy=0",
      "hideBanner destroy=1",
  };
  EXPECT_EQ(sdk_.calls(), expected);
  // The hook gets the same text in the same order as `calls()`, so a live log and the kept list
  // cannot tell different stories.
  EXPECT_EQ(hooked, expected);
}

TEST_F(ScriptedAdsTest, NothingIsReportedInsideTheCallThatCausedIt) {
  // The answers are known before the requests are made. An SDK that answered straight away would
  // therefore already have filled `events` at the first check below.
  sdk_.scriptNext("Interstitial_Android", ScriptedOutcome::Loaded);
  sdk_.scriptNext("Rewarded_Android", ScriptedOutcome::Completed);
  bool bannerLoaded = false;

  sdk_.initialize("1234567", false, true, &listener_);
  sdk_.load("Interstitial_Android", &listener_);
  sdk_.show("Rewarded_Android", &listener_);
  // No script is needed for the banner: without one it loads, as the flag shows after the
  // delivery.
  sdk_.loadBanner("Banner_Android", [&] { bannerLoaded = true; }, {});
  EXPECT_THAT(listener_.events, IsEmpty());
  EXPECT_FALSE(bannerLoaded);

  // One delivery covers all four requests, and the show gives two reports within it: started, then
  // complete.
  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("initialized", "loaded Interstitial_Android",
                                            "started Rewarded_Android", "complete Rewarded_Android Completed"));
  EXPECT_TRUE(bannerLoaded);
  EXPECT_EQ(sdk_.pendingCount(), 0u);
}

TEST_F(ScriptedAdsTest, ARequestWaitsUntilItsAnswerIsScripted) {
  sdk_.load("Interstitial_Android", &listener_);
  sdk_.show("Rewarded_Android", &listener_);
  // Two deliveries pass to show that time alone never answers a request; both stay pending and are
  // neither dropped nor given a default result.
  deliver();
  deliver();
  EXPECT_THAT(listener_.events, IsEmpty());
  EXPECT_EQ(sdk_.pendingCount(), 2u);

  // Scripting after the request works as well: the answer goes to the request already waiting for
  // that unit.
  sdk_.scriptNext("Interstitial_Android", ScriptedOutcome::Failed, AdsErrorKind::Network);
  sdk_.scriptNext("Rewarded_Android", ScriptedOutcome::Skipped);
  EXPECT_THAT(listener_.events, IsEmpty()) << "scripting delivers nothing by itself";

  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("failed Interstitial_Android Network", "started Rewarded_Android",
                                            "complete Rewarded_Android Skipped"));
}

TEST_F(ScriptedAdsTest, AnswersAreTakenInOrderForEachUnit) {
  // Each unit has its own line of answers. The first load of A takes `Failed`, the second takes
  // `Loaded`, and the third finds only `Completed`, which belongs to a show, so it waits. The
  // first answer names no error kind and arrives as NoFill, the default.
  sdk_.scriptNext("A", ScriptedOutcome::Failed);
  sdk_.scriptNext("A", ScriptedOutcome::Loaded);
  sdk_.scriptNext("B", ScriptedOutcome::Loaded);
  sdk_.scriptNext("A", ScriptedOutcome::Completed);  // answers a show, not a load

  sdk_.load("A", &listener_);
  sdk_.load("B", &listener_);
  sdk_.load("A", &listener_);
  sdk_.load("A", &listener_);
  deliver();

  // B's report sits between the two for A: delivery follows the order of the requests, while the
  // answers are matched unit by unit.
  EXPECT_THAT(listener_.events, ElementsAre("failed A NoFill", "loaded B", "loaded A"));
  EXPECT_EQ(sdk_.pendingCount(), 1u) << "the third load of A has no answer yet";

  // The show picks up the `Completed` that the third load had to leave. `Contains` is used because
  // "started A" is logged as well.
  sdk_.show("A", &listener_);
  deliver();
  EXPECT_THAT(listener_.events, testing::Contains("complete A Completed"));
}

// A show that fails never started, so no "started" line may come before the failure.
TEST_F(ScriptedAdsTest, ShowFailedReportsOnlyTheFailure) {
  sdk_.scriptNext("Rewarded_Android", ScriptedOutcome::ShowFailed, AdsErrorKind::Internal);
  sdk_.show("Rewarded_Android", &listener_);
  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("showFailed Rewarded_Android Internal"));
}

TEST_F(ScriptedAdsTest, AShowWithoutListenerStillTakesItsAnswer) {
  sdk_.scriptNext("Rewarded_Android", ScriptedOutcome::Completed);
  // With no listener there is nobody to call, yet the answer must be used up and both lines
  // recorded. Otherwise the request would stay pending, or the answer would go to a later show.
  sdk_.show("Rewarded_Android", nullptr);
  deliver();
  EXPECT_THAT(sdk_.reports(), ElementsAre("showStarted Rewarded_Android", "showComplete Rewarded_Android Completed"));
  EXPECT_EQ(sdk_.pendingCount(), 0u);
}

TEST_F(ScriptedAdsTest, BannerLoadsUnlessAFailureIsScripted) {
  std::vector<std::string> banner;
  // Makes a request with fresh callbacks on each call. They hold `banner` by reference, so both
  // deliveries have to happen before this test returns.
  auto loadBanner = [&] {
    sdk_.loadBanner("Banner_Android", [&] { banner.push_back("loaded"); },
                    [&](const std::string& message) { banner.push_back("error: " + message); });
  };
  // One failure is scripted for two loads: the first takes it, and the second, with no script
  // left, falls back to success.
  sdk_.scriptNext("Banner_Android", ScriptedOutcome::Failed, AdsErrorKind::NoFill);
  loadBanner();
  deliver();
  loadBanner();
  deliver();

  // An assertion that ends the test, because the checks below index both elements.
  ASSERT_EQ(banner.size(), 2u);
  // The message must name the error kind; the rest of its wording is left open.
  EXPECT_THAT(banner[0], testing::StartsWith("error: "));
  EXPECT_THAT(banner[0], testing::HasSubstr("NoFill"));
  EXPECT_EQ(banner[1], "loaded");
}

TEST_F(ScriptedAdsTest, AScriptedInitializationFailureHappensOnce) {
  // The failure is used up by the first `initialize`; the second, with nothing scripted, succeeds.
  sdk_.failNextInitialization(AdsErrorKind::Network);
  sdk_.initialize("1234567", true, true, &listener_);
  deliver();
  sdk_.initialize("1234567", true, true, &listener_);
  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("initFailed Network", "initialized"));
}

TEST_F(ScriptedAdsTest, DeliveredReportsAreLinesForTheHook) {
  std::vector<std::string> hooked;
  // The lines given to this hook use the SDK's own wording, not that of `EventLog`:
  // "initializationComplete" here is "initialized" there.
  sdk_.setOnReport([&](const std::string& line) { hooked.push_back(line); });
  sdk_.scriptNext("Interstitial_Android", ScriptedOutcome::Loaded);
  sdk_.scriptNext("X", ScriptedOutcome::Failed, AdsErrorKind::NoFill);
  sdk_.scriptNext("Rewarded_Android", ScriptedOutcome::Completed);

  sdk_.initialize("1", false, false, &listener_);
  sdk_.load("Interstitial_Android", &listener_);
  sdk_.load("X", &listener_);
  sdk_.show("Rewarded_Android", &listener_);
  sdk_.loadBanner("Banner_Android", {}, {});
  deliver();

  const std::vector<std::string> expected = {
      "initializationComplete",         "loaded Interstitial_Android",
      "failedToLoad X NoFill",          "showStarted Rewarded_Android",
      "showComplete Rewarded_Android Completed", "bannerLoaded Banner_Android",
  };
  EXPECT_EQ(hooked, expected);
  // The kept list and the hook must agree line by line, including the banner report, which reaches
  // no listener interface.
  EXPECT_EQ(sdk_.reports(), expected);
}

TEST_F(ScriptedAdsTest, ForgetDropsWaitingAndDueReportsToThatListener) {
  struct Case {
    const char* name;
    // A plain address, because `EventLog` has several bases: its load interface usually lies at
    // another address than the whole object. `forget` has to recognise the listener by either one.
    const void* forgotten;
  };
  EventLog other;
  const Case cases[] = {
      {"whole object", &listener_},
      {"load interface", static_cast<AdsLoadListener*>(&listener_)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one SDK and one listener, so the events of the previous case must go first.
    listener_.events.clear();
    other.events.clear();
    // Two answers for A, one for each listener's load. The first goes to the load that is
    // forgotten, the second to `other`, which must still get it.
    sdk_.scriptNext("A", ScriptedOutcome::Loaded);
    sdk_.scriptNext("A", ScriptedOutcome::Loaded);
    sdk_.load("A", &listener_);  // answer known: due at the next delivery
    sdk_.load("B", &listener_);  // waiting for a script
    sdk_.load("A", &other);

    sdk_.forget(c.forgotten);
    // If the forgotten load of B were still waiting, this answer would release it and its report
    // would show up in `listener_.events`.
    sdk_.scriptNext("B", ScriptedOutcome::Loaded);
    deliver();

    EXPECT_THAT(listener_.events, IsEmpty());
    // Forgetting goes by listener, not by unit: another listener's load of A is untouched.
    EXPECT_THAT(other.events, ElementsAre("loaded A"));
  }
}

TEST_F(ScriptedAdsTest, ForgetFromInsideAReportStopsTheRestOfIt) {
  sdk_.scriptNext("Rewarded_Android", ScriptedOutcome::Completed);
  // Runs between the two reports of one answer. `forget` must take effect at once, since a
  // listener may be destroyed right after calling it and the second report would then reach a dead
  // object.
  listener_.onStarted = [&] { sdk_.forget(&listener_); };
  sdk_.show("Rewarded_Android", &listener_);
  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("started Rewarded_Android"));
}

TEST_F(ScriptedAdsTest, ALoadMadeFromAReportWaitsForTheNextDelivery) {
  sdk_.scriptNext("Interstitial_Android", ScriptedOutcome::Failed);
  sdk_.scriptNext("Interstitial_Android", ScriptedOutcome::Loaded);
  // The retry is made while a delivery is running and its answer, `Loaded`, is already scripted.
  // Holding it for the next delivery keeps a listener that retries on each failure from looping
  // inside a single one.
  listener_.onFailure = [&](const std::string& unit) { sdk_.load(unit, &listener_); };

  sdk_.load("Interstitial_Android", &listener_);
  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("failed Interstitial_Android NoFill"));

  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("failed Interstitial_Android NoFill", "loaded Interstitial_Android"));
  // A request made from inside a report is recorded like one made from outside.
  EXPECT_THAT(sdk_.calls(), ElementsAre("load Interstitial_Android", "load Interstitial_Android"));
}

TEST_F(ScriptedAdsTest, AnUnaskedReportGoesToTheLatestListenerOfItsKind) {
  EventLog loader, shower;
  sdk_.initialize("1", false, false, &listener_);
  sdk_.load("A", &listener_);
  sdk_.load("B", &loader);  // the latest load listener
  sdk_.show("C", &shower);
  // The null listener must not replace `shower` as the target for show reports.
  sdk_.show("D", nullptr);  // a show without a listener leaves the latest one
  // No load or show has an answer, so this delivers just the initialization, which is cleared to
  // leave an empty log for the unasked reports.
  deliver();
  listener_.events.clear();
  const std::vector<std::string> lines = {"initializationFailed Network", "loaded Rewarded_Android",
                                          "failedToLoad X Timeout",       "showClicked C",
                                          "showComplete C Skipped",       "showFailed C Internal"};
  // Takes each line through a full circle: split into words, parsed to an `AdsReport`, written
  // back with `reportLine`. Comparing the result with the line shows that nothing is lost on the
  // way.
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::string problem;
    std::optional<AdsReport> report = parseAdsReport(words, problem);
    ASSERT_TRUE(report) << line << ": " << problem;
    EXPECT_EQ(reportLine(*report), line);
    sdk_.reportUnasked(*report);
  }
  EXPECT_THAT(listener_.events, IsEmpty()) << "nothing before the next delivery";
  deliver();
  // The target is chosen by the kind of report, not by the unit: X was never requested, and its
  // failure still goes to `loader`, the latest load listener.
  EXPECT_THAT(listener_.events, ElementsAre("initFailed Network"));
  EXPECT_THAT(loader.events, ElementsAre("loaded Rewarded_Android", "failed X Timeout"));
  EXPECT_THAT(shower.events, ElementsAre("clicked C", "complete C Skipped", "showFailed C Internal"));
  // The list already begins with the initialization line, so only its last six entries are
  // compared.
  EXPECT_EQ(std::vector<std::string>(sdk_.reports().end() - 6, sdk_.reports().end()), lines);
}

TEST_F(ScriptedAdsTest, AnUnaskedReportToAForgottenListenerIsOnlyRecorded) {
  sdk_.load("A", &listener_);
  sdk_.forget(&listener_);
  // The load of A has no scripted answer, so the "loaded A" line below can come only from this
  // report. Forgetting must also clear the remembered latest listener, or it would still be
  // called.
  sdk_.reportUnasked({AdsReport::Kind::Loaded, "A", AdsErrorKind::Unknown, ShowCompletion::Completed});
  // No show was ever requested, so this kind has no listener at all; the line is recorded all the
  // same.
  sdk_.reportUnasked({AdsReport::Kind::ShowStarted, "S", AdsErrorKind::Unknown, ShowCompletion::Completed});
  deliver();
  EXPECT_THAT(listener_.events, IsEmpty());
  EXPECT_THAT(sdk_.reports(), ElementsAre("loaded A", "showStarted S"));
}

}  // namespace
}  // namespace fb
