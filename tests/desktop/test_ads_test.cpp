/*
 * Drives the test ad SDK with a hand-fed clock and checks what its listeners hear, what it draws
 * and which input it swallows. Requests go to a TestAdsSdk, time moves only through
 * deliverReports, and an EventLog turns the callbacks into strings that are compared in order. The
 * fixture holds the SDK, one listener and the running clock, and finds the close box by rendering
 * the overlay. Tests about rates, latency and banner positions build their own SDK with a chosen
 * seed. An ad has to be loaded, with time delivered for the answer, before it can be shown.
 */
#include "platform/desktop/test_ads.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace fb {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr double kFrame = 1.0 / 60;
const Vec2 kScreen{1280, 720};

/// One object behind all three listener interfaces, as the game's ad adapter is.
class EventLog : public AdsInitListener, public AdsLoadListener, public AdsShowListener {
 public:
  void onInitializationComplete() override { add("initialized"); }
  void onInitializationFailed(AdsErrorKind error, const std::string&) override {
    add(std::string("initFailed ") + errorText(error));
  }
  void onAdLoaded(const std::string& unit) override { add("loaded " + unit); }
  void onAdFailedToLoad(const std::string& unit, AdsErrorKind error, const std::string&) override {
    add("failed " + unit + " " + errorText(error));
    // The hook runs inside the callback, after the event is recorded. A test can thus make a new
    // request in the middle of a delivery.
    if (onFailure) onFailure(unit);
  }
  void onShowFailed(const std::string& unit, AdsErrorKind error, const std::string& message) override {
    add("showFailed " + unit + " " + errorText(error) + " " + message);
    if (onShowFailure) onShowFailure(unit);
  }
  void onShowStarted(const std::string& unit) override { add("started " + unit); }
  void onShowClicked(const std::string& unit) override { add("clicked " + unit); }
  void onShowComplete(const std::string& unit, ShowCompletion state) override {
    add("complete " + unit + (state == ShowCompletion::Completed ? " Completed" : " Skipped"));
  }

  std::vector<std::string> events;
  // Optional hooks for tests that retry from within a failure report. Left empty, they are
  // skipped.
  std::function<void(const std::string&)> onFailure;
  std::function<void(const std::string&)> onShowFailure;

 private:
  static const char* errorText(AdsErrorKind error) {
    switch (error) {
      case AdsErrorKind::NotInitialized: return "NotInitialized";
      case AdsErrorKind::NoFill: return "NoFill";
      case AdsErrorKind::Network: return "Network";
      case AdsErrorKind::Unknown: return "Unknown";
      default: return "other";
    }
  }
  void add(std::string event) { events.push_back(std::move(event)); }
};

// Rates run from 0 to 1. The failure rate is applied first and the fill rate to what remains; the
// latency is the middle of a range, not an exact delay.
GameSettings testAdsSettings(double fillRate, double failureRate, double latency = 1.5) {
  GameSettings settings;
  settings.testAdsFillRate = fillRate;
  settings.testAdsFailureRate = failureRate;
  settings.testAdsLatencySeconds = latency;
  return settings;
}

InputEvent pointer(InputEvent::Kind kind, Vec2 position) {
  InputEvent e;
  e.kind = kind;
  e.position = position;
  return e;
}

const UiDraw* findText(const RenderFrame& frame, const std::string& text) {
  // The kind is checked before the text is dereferenced, so image draws, which need not have any
  // text, are passed over.
  auto found = std::find_if(frame.ui.begin(), frame.ui.end(),
                            [&](const UiDraw& d) { return d.kind == UiDraw::Kind::Text && *d.text == text; });
  // The result points into `frame` and is good only while that frame lives. With a temporary
  // frame, compare it with null in the same statement, as the tests do.
  return found == frame.ui.end() ? nullptr : &*found;
}

std::vector<std::string> texts(const RenderFrame& frame) {
  std::vector<std::string> result;
  for (const UiDraw& d : frame.ui) {
    if (d.kind == UiDraw::Kind::Text) result.push_back(*d.text);
  }
  return result;
}

Vec2 centreOf(const ScreenRect& rect) { return (rect.min + rect.max) * 0.5f; }

class TestAdsTest : public testing::Test {
 protected:
  // By default every load succeeds: full fill, no failures. The 7 is the seed, so the latencies
  // repeat from run to run.
  explicit TestAdsTest(GameSettings settings = testAdsSettings(1, 0))
      : sdk_(settings, 7, [this](const std::string& line) { log_.push_back(line); }) {}

  // The clock moves first, so each delivery is one frame later than the one before and the first
  // is at kFrame, not 0.
  void deliver() { sdk_.deliverReports(time_ += kFrame); }
  void runFor(double seconds) {
    // Time moves in whole frames, so a run can overshoot its end by up to one frame. Tests leave
    // more margin than that around their limits.
    const double end = time_ + seconds;
    while (time_ < end) deliver();
  }
  /// Initialises and loads `unit` to completion, then forgets the events so far.
  void loadReady(const std::string& unit) {
    // Two seconds cover the slowest answer, 1.5 * 1.3 = 1.95 s. A failed ASSERT here leaves only
    // this helper, not the test that called it. It may be called again for another unit on the
    // same SDK.
    sdk_.initialize("1234567", true, true, &listener_);
    sdk_.load(unit, &listener_);
    runFor(2);
    ASSERT_THAT(listener_.events, Contains("loaded " + unit));
    listener_.events.clear();
  }
  RenderFrame overlay() const {
    RenderFrame frame;
    // Drawn at the time of the last delivery, so the countdown matches what the listener has been
    // told so far.
    sdk_.appendOverlay(frame, kScreen, time_);
    return frame;
  }
  /// The close box as drawn: the last text of the ad.
  Vec2 closeBoxCentre() const {
    RenderFrame frame = overlay();
    // Needs an ad on screen: with nothing drawn there is no last element to read.
    return centreOf(frame.ui.back().rect);
  }
  void click(Vec2 at) {
    // Both halves must be swallowed, including the release that closes the ad, or the game
    // underneath would see half a click. The ad closes within this call; its report waits for the
    // next delivery.
    EXPECT_TRUE(sdk_.consumesPointer(pointer(InputEvent::Kind::PointerDown, at), kScreen));
    EXPECT_TRUE(sdk_.consumesPointer(pointer(InputEvent::Kind::PointerUp, at), kScreen));
  }

  // Declared before sdk_ because members are built in order and destroyed in reverse: the log
  // callback given to sdk_ writes here, so the list must exist first and outlive it.
  std::vector<std::string> log_;
  TestAdsSdk sdk_;
  EventLog listener_;
  double time_ = 0;
};

TEST_F(TestAdsTest, NoReportComesFromInsideTheCallThatCausedIt) {
  bool bannerAnswered = false;
  sdk_.initialize("1234567", true, true, &listener_);
  sdk_.load("Interstitial_Android", &listener_);
  sdk_.show("Rewarded_Android", &listener_);
  // Either answer sets the flag: what matters is when the banner answers, not how.
  sdk_.loadBanner("Banner_Android", [&] { bannerAnswered = true; }, [&](const std::string&) { bannerAnswered = true; });
  EXPECT_THAT(listener_.events, IsEmpty());
  EXPECT_FALSE(bannerAnswered);

  deliver();
  // The failed show has no latency and comes first. It fails although initialize() was called,
  // because initialization has not yet completed. The load's answer takes at least 1.5 * 0.7 =
  // 1.05 s and so follows "initialized".
  EXPECT_THAT(listener_.events, ElementsAre("showFailed Rewarded_Android NotInitialized not initialized"));
  runFor(2);
  EXPECT_THAT(listener_.events, ElementsAre("showFailed Rewarded_Android NotInitialized not initialized",
                                            "initialized", "loaded Interstitial_Android"));
  EXPECT_TRUE(bannerAnswered);
}

TEST_F(TestAdsTest, InitializationCompletesAfterAFifthOfASecond) {
  sdk_.initialize("1234567", true, true, &listener_);
  // The first delivery starts the wait. About 0.15 s later the answer is not yet due; 0.1 s more
  // passes the 0.2 s mark even without the overshoot of runFor.
  deliver();
  runFor(0.15);
  EXPECT_THAT(listener_.events, IsEmpty());
  runFor(0.1);
  EXPECT_THAT(listener_.events, ElementsAre("initialized"));
}

TEST(TestAdsInitialization, FailsOnlyWhenEveryRequestFails) {
  // The 0.99 case shows that initialization is not drawn at random like a load: it fails only at a
  // rate of 1.
  for (double failureRate : {0.0, 0.99, 1.0}) {
    TestAdsSdk sdk(testAdsSettings(1, failureRate), 3, {});
    EventLog listener;
    sdk.initialize("1234567", true, true, &listener);
    for (double t = 0; t < 1; t += kFrame) sdk.deliverReports(t);
    EXPECT_THAT(listener.events, ElementsAre(failureRate >= 1 ? "initFailed Network" : "initialized"))
        << "failure rate " << failureRate;
  }
}

// One pair of rates that leaves no room for chance, with the single event it must produce.
struct LoadCase {
  double fillRate;
  double failureRate;
  std::string expected;
};

class TestAdsLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(TestAdsLoadTest, AnswersWithinThirtyPercentOfTheLatency) {
  const LoadCase& c = GetParam();
  const double latency = 1.5;
  TestAdsSdk sdk(testAdsSettings(c.fillRate, c.failureRate, latency), 11, {});
  EventLog listener;
  sdk.load("Interstitial_Android", &listener);
  const double requested = 10;
  // The delay counts from the first delivery after the request, not from the clock's zero.
  // Otherwise a load first seen at time 10 would be overdue and answered right here.
  sdk.deliverReports(requested);
  // 0.69 * 1.5 = 1.035 s is just before the earliest answer at 1.05 s, and 1.31 * 1.5 = 1.965 s
  // just after the latest at 1.95 s.
  sdk.deliverReports(requested + 0.69 * latency);
  EXPECT_THAT(listener.events, IsEmpty());
  sdk.deliverReports(requested + 1.31 * latency);
  EXPECT_THAT(listener.events, ElementsAre(c.expected));
}

// The two cases with a failure rate of 1 give Network whatever the fill rate is: a failed request
// never gets as far as being filled or not.
INSTANTIATE_TEST_SUITE_P(Rates, TestAdsLoadTest,
                         testing::Values(LoadCase{1, 0, "loaded Interstitial_Android"},
                                         LoadCase{0, 0, "failed Interstitial_Android NoFill"},
                                         LoadCase{1, 1, "failed Interstitial_Android Network"},
                                         LoadCase{0, 1, "failed Interstitial_Android Network"}));

TEST(TestAdsLatency, VariesWithinThirtyPercentAndRepeatsForASeed) {
  const double latency = 2;
  // Returns the time at which one load is answered for a seed, found by stepping a millisecond at
  // a time. The limit of 10 s ends the loop if no answer comes.
  auto answerTime = [&](std::uint64_t seed) {
    TestAdsSdk sdk(testAdsSettings(1, 0, latency), seed, {});
    EventLog listener;
    sdk.load("Rewarded_Android", &listener);
    double t = 0;
    sdk.deliverReports(t);
    while (listener.events.empty() && t < 10) sdk.deliverReports(t += 0.001);
    return t;
  };
  // The starting values lie outside the possible range, so the first seed replaces both.
  double earliest = 10, latest = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    const double t = answerTime(seed);
    EXPECT_GE(t, 0.7 * latency) << "seed " << seed;
    // The answer is noticed at the first step after it falls due, up to one millisecond late,
    // hence the extra 0.001.
    EXPECT_LE(t, 1.3 * latency + 0.001) << "seed " << seed;
    earliest = std::min(earliest, t);
    latest = std::max(latest, t);
  }
  // Answers may lie anywhere within 0.6 * latency, here 1.2 s. Forty seeds must cover more than
  // half of that, which a constant or barely varying delay would not.
  EXPECT_GT(latest - earliest, 0.3 * latency);
  EXPECT_DOUBLE_EQ(answerTime(5), answerTime(5));
}

TEST(TestAdsRates, ShareOfOutcomesFollowsTheRates) {
  // With no latency all the loads fall due together, so one delivery answers every one of them.
  TestAdsSdk sdk(testAdsSettings(0.75, 0.2, 0), 42, {});
  EventLog listener;
  const int loads = 2000;
  for (int i = 0; i < loads; ++i) sdk.load("Interstitial_Android", &listener);
  sdk.deliverReports(0);
  ASSERT_EQ(listener.events.size(), static_cast<std::size_t>(loads));
  auto share = [&](const std::string& event) {
    return static_cast<double>(std::count(listener.events.begin(), listener.events.end(), event)) / loads;
  };
  EXPECT_NEAR(share("failed Interstitial_Android Network"), 0.2, 0.03);
  // Fill is decided only for the 80% that did not fail: 0.8 * 0.75 = 0.6 loaded and 0.8 * 0.25 =
  // 0.2 without fill. For 2000 loads 0.03 is roughly three standard deviations, and the fixed seed
  // keeps the result from changing between runs.
  EXPECT_NEAR(share("loaded Interstitial_Android"), 0.8 * 0.75, 0.03);
  EXPECT_NEAR(share("failed Interstitial_Android NoFill"), 0.8 * 0.25, 0.03);
}

class TestAdsNoLatencyTest : public TestAdsTest {
 protected:
  // No request fails on the network but none is filled, so each load ends in NoFill at the next
  // delivery.
  TestAdsNoLatencyTest() : TestAdsTest(testAdsSettings(0, 0, 0)) {}
};

TEST_F(TestAdsNoLatencyTest, AListenerThatReloadsOnFailureAdvancesOneFrameAtATime) {
  int retries = 5;  // bounded, so a delivery that kept going shows as too many events, not a hang
  listener_.onFailure = [&](const std::string& unit) {
    // The new load is due at once, while the delivery that reported the failure is still running.
    // It must wait for the next one, so after frame n there are exactly n events.
    if (retries-- > 0) sdk_.load(unit, &listener_);
  };
  sdk_.load("Interstitial_Android", &listener_);
  for (std::size_t frame = 1; frame <= 3; ++frame) {
    deliver();
    EXPECT_EQ(listener_.events.size(), frame);
  }
}

TEST_F(TestAdsTest, AListenerThatRetriesAFailedShowHearsAgainAtTheNextDelivery) {
  int retries = 5;  // bounded, so a delivery that kept going shows as too many events, not a hang
  listener_.onShowFailure = [&](const std::string& unit) {
    if (retries-- > 0) sdk_.show(unit, &listener_);
  };
  // Nothing was initialised, so each show fails at once and the hook tries again from inside the
  // report. As with loads, the retry must not be answered in the same delivery.
  sdk_.show("Rewarded_Android", &listener_);
  for (std::size_t frame = 1; frame <= 3; ++frame) {
    deliver();
    EXPECT_EQ(listener_.events.size(), frame);
  }
}

TEST_F(TestAdsTest, RewardedClosedBeforeItsCountdownEndsIsSkipped) {
  loadReady("Rewarded_Android");
  sdk_.show("Rewarded_Android", &listener_);
  deliver();
  // Half a second short of the five-second countdown, so the reward is not yet earned.
  runFor(4.5);
  click(closeBoxCentre());
  EXPECT_FALSE(sdk_.showing());
  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("started Rewarded_Android", "complete Rewarded_Android Skipped"));
}

TEST_F(TestAdsTest, RewardedClosedAfterItsCountdownEndsIsCompleted) {
  loadReady("Rewarded_Android");
  sdk_.show("Rewarded_Android", &listener_);
  deliver();
  // Past the countdown at 5 s but before the ad closes by itself at 6 s. The ASSERT makes sure
  // there is still a close box to click.
  runFor(5.1);
  ASSERT_TRUE(sdk_.showing());
  click(closeBoxCentre());
  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("started Rewarded_Android", "complete Rewarded_Android Completed"));
}

TEST_F(TestAdsTest, AnAdClosesByItselfOneSecondAfterItsCountdown) {
  struct Case {
    std::string unit;
    double countdown;
  };
  for (const Case& c : {Case{"Rewarded_Android", 5}, Case{"Interstitial_Android", 3}}) {
    loadReady(c.unit);
    sdk_.show(c.unit, &listener_);
    deliver();
    // For the rewarded ad this checks at about 5.9 s and then at 6.1 s, on either side of its end
    // at 6 s. For the interstitial it is 3.9 s and 4.1 s around 4 s.
    runFor(c.countdown + 0.9);
    EXPECT_TRUE(sdk_.showing()) << c.unit;
    runFor(0.2);
    EXPECT_FALSE(sdk_.showing()) << c.unit;
    EXPECT_THAT(listener_.events, ElementsAre("started " + c.unit, "complete " + c.unit + " Completed"));
    // Both units share one listener, so the first one's events must go before the second is
    // compared.
    listener_.events.clear();
  }
}

TEST_F(TestAdsTest, InterstitialClosedAtOnceIsCompleted) {
  loadReady("Interstitial_Android");
  sdk_.show("Interstitial_Android", &listener_);
  deliver();
  EXPECT_TRUE(sdk_.pausesGame());
  // There is no reward to miss in an interstitial, so closing it long before its timer ends still
  // counts as Completed, where a rewarded ad would be Skipped.
  click(closeBoxCentre());
  EXPECT_FALSE(sdk_.pausesGame());
  deliver();
  EXPECT_THAT(listener_.events,
              ElementsAre("started Interstitial_Android", "complete Interstitial_Android Completed"));
}

TEST_F(TestAdsTest, PointerEventsAreConsumedOnlyWhileAnAdShows) {
  const std::vector<InputEvent::Kind> kinds = {InputEvent::Kind::PointerDown, InputEvent::Kind::PointerMove,
                                               InputEvent::Kind::PointerUp,   InputEvent::Kind::TouchBegin,
                                               InputEvent::Kind::TouchMove,   InputEvent::Kind::TouchEnd};
  auto consumedCount = [&] {
    int consumed = 0;
    // The point lies away from the close box, so these presses do not close the ad while they are
    // being counted.
    for (InputEvent::Kind kind : kinds) consumed += sdk_.consumesPointer(pointer(kind, {640, 100}), kScreen);
    return consumed;
  };
  loadReady("Rewarded_Android");
  EXPECT_EQ(consumedCount(), 0);

  sdk_.show("Rewarded_Android", &listener_);
  // No delivery has happened since the show: the ad takes the pointer from the call itself, while
  // its "started" report is still waiting.
  EXPECT_EQ(consumedCount(), static_cast<int>(kinds.size()));
  InputEvent key;
  key.kind = InputEvent::Kind::KeyDown;
  key.name = "escape";
  // Keys still reach the game while an ad is up; only pointer and touch events are swallowed.
  EXPECT_FALSE(sdk_.consumesPointer(key, kScreen));

  click(closeBoxCentre());
  EXPECT_EQ(consumedCount(), 0);
}

TEST_F(TestAdsTest, OnlyAPressAndReleaseBothInsideTheCloseBoxClose) {
  loadReady("Interstitial_Android");
  sdk_.show("Interstitial_Android", &listener_);
  deliver();
  const Vec2 box = closeBoxCentre();
  const Vec2 outside{640, 360};

  // First a press outside released on the box, then a press on the box released outside. Neither
  // may close the ad.
  sdk_.consumesPointer(pointer(InputEvent::Kind::PointerDown, outside), kScreen);
  sdk_.consumesPointer(pointer(InputEvent::Kind::PointerUp, box), kScreen);
  EXPECT_TRUE(sdk_.showing());
  sdk_.consumesPointer(pointer(InputEvent::Kind::PointerDown, box), kScreen);
  sdk_.consumesPointer(pointer(InputEvent::Kind::PointerUp, outside), kScreen);
  EXPECT_TRUE(sdk_.showing());

  click(outside);
  EXPECT_TRUE(sdk_.showing());
  deliver();
  // Only the full click outside the box is reported as a click. The two mixed gestures leave no
  // event at all.
  EXPECT_THAT(listener_.events, ElementsAre("started Interstitial_Android", "clicked Interstitial_Android"));
}

TEST_F(TestAdsTest, ShowOfAUnitNotLoadedFails) {
  sdk_.initialize("1234567", true, true, &listener_);
  // Initialization has to finish first, or the show would fail as NotInitialized and never reach
  // the check for a loaded ad.
  runFor(0.5);
  listener_.events.clear();
  sdk_.show("Rewarded_Android", &listener_);
  EXPECT_FALSE(sdk_.showing());
  deliver();
  EXPECT_THAT(listener_.events, ElementsAre("showFailed Rewarded_Android Unknown not loaded"));
}

TEST_F(TestAdsTest, ALoadedUnitShowsOnce) {
  loadReady("Interstitial_Android");
  sdk_.show("Interstitial_Android", &listener_);
  click(closeBoxCentre());
  // The first show used up the load, so a second one needs a new load even though the first ad is
  // already closed. All three reports wait for the same delivery and keep the order of the calls.
  sdk_.show("Interstitial_Android", &listener_);
  EXPECT_FALSE(sdk_.showing());
  deliver();
  EXPECT_THAT(listener_.events,
              ElementsAre("started Interstitial_Android", "complete Interstitial_Android Completed",
                          "showFailed Interstitial_Android Unknown not loaded"));
}

TEST_F(TestAdsTest, AShowWhileAnAdIsOnScreenFailsAndLeavesItShowing) {
  loadReady("Interstitial_Android");
  // Both units are loaded, so the second show can fail only because of the ad on screen and not
  // for want of a load.
  sdk_.load("Rewarded_Android", &listener_);
  runFor(2);
  sdk_.show("Interstitial_Android", &listener_);
  sdk_.show("Rewarded_Android", &listener_);
  deliver();
  EXPECT_TRUE(sdk_.showing());
  EXPECT_THAT(texts(overlay()), Contains("Interstitial_Android"));
  EXPECT_THAT(listener_.events, Contains("showFailed Rewarded_Android Unknown another ad is showing"));
}

TEST_F(TestAdsTest, ForgettingTheWholeObjectDropsTheReportsOfEachOfItsInterfaces) {
  loadReady("Rewarded_Android");
  sdk_.load("Interstitial_Android", &listener_);  // passed as a load listener
  sdk_.show("Rewarded_Android", &listener_);      // passed as a show listener
  // EventLog has three listener bases, each at its own address inside the object, so the pointers
  // handed to load() and show() differ from one another. Forgetting the object by its own address
  // must still drop the reports for all of them.
  sdk_.forget(static_cast<const void*>(&listener_));
  runFor(2);
  click(closeBoxCentre());
  runFor(0.1);
  EXPECT_THAT(listener_.events, IsEmpty());
  // Forgetting a listener silences its callbacks only: the ad stays up, can be closed, and its
  // outcome is still logged. About two seconds into a five-second countdown that outcome is
  // Skipped.
  EXPECT_THAT(log_, Contains("TEST ADS: show complete Rewarded_Android Skipped"));
}

TEST_F(TestAdsTest, ForgetLeavesOtherListenersReports) {
  EventLog other;
  sdk_.load("Interstitial_Android", &listener_);
  sdk_.load("Rewarded_Android", &other);
  // Forgotten before any answer is due. The other listener's load, made in between, must survive.
  sdk_.forget(&listener_);
  runFor(2);
  EXPECT_THAT(listener_.events, IsEmpty());
  EXPECT_THAT(other.events, ElementsAre("loaded Rewarded_Android"));
}

TEST_F(TestAdsTest, AnAdShownWithoutListenerShowsAndClosesSilently) {
  loadReady("Interstitial_Android");
  // A null listener is allowed: the ad runs and closes as usual and its reports go to nobody. It
  // must not fall back on the listener that loaded the unit.
  sdk_.show("Interstitial_Android", nullptr);
  deliver();
  EXPECT_TRUE(sdk_.showing());
  click(closeBoxCentre());
  deliver();
  EXPECT_FALSE(sdk_.showing());
  EXPECT_THAT(listener_.events, IsEmpty());
}

TEST_F(TestAdsTest, TheAdCoversTheScreenWithItsTitleUnitCountdownAndCloseBox) {
  loadReady("Rewarded_Android");
  sdk_.show("Rewarded_Android", &listener_);
  // Drawn before any delivery has followed the show: the countdown already stands at its full five
  // seconds.
  EXPECT_THAT(texts(overlay()), ElementsAre("Test Ad", "Rewarded_Android", "Reward in 5", "X"));
  deliver();

  RenderFrame frame = overlay();
  ASSERT_FALSE(frame.ui.empty());
  const UiDraw& background = frame.ui.front();
  EXPECT_EQ(background.kind, UiDraw::Kind::Image);
  EXPECT_EQ(background.rect.min, Vec2(0, 0));
  EXPECT_EQ(background.rect.max, kScreen);
  const ScreenRect box = frame.ui.back().rect;
  // The origin is at the bottom left, so large x and large y mean the top right corner: beyond
  // 1024 and 576 on this 1280x720 screen.
  EXPECT_GT(box.min.x, kScreen.x * 0.8f);
  EXPECT_GT(box.min.y, kScreen.y * 0.8f);
  EXPECT_LE(box.max.x, kScreen.x);
  EXPECT_LE(box.max.y, kScreen.y);

  runFor(2.5);
  // The countdown rounds up: 2.5 s in, the 2.5 s that remain read as 3. Three seconds later, at
  // 5.5 s, the countdown is over and the ad is in its last second before closing by itself.
  EXPECT_NE(findText(overlay(), "Reward in 3"), nullptr);
  runFor(3);
  EXPECT_NE(findText(overlay(), "Reward earned"), nullptr);
}

TEST_F(TestAdsTest, AnInterstitialHasACloseBoxAndAThreeSecondTimer) {
  loadReady("Interstitial_Android");
  sdk_.show("Interstitial_Android", &listener_);
  deliver();
  EXPECT_THAT(texts(overlay()), ElementsAre("Test Ad", "Interstitial_Android", "Ends in 3", "Close"));
}

TEST_F(TestAdsTest, NothingIsDrawnWithoutAdOrBanner) {
  // Loading alone must not put anything on screen.
  loadReady("Interstitial_Android");
  EXPECT_THAT(overlay().ui, IsEmpty());
}

// `min` is the banner's bottom left corner on the 1000x1440 screen of the test.
struct BannerCase {
  BannerPosition position;
  Vec2 min;
};

class TestAdsBannerTest : public testing::TestWithParam<BannerCase> {};

TEST_P(TestAdsBannerTest, DrawnAtItsPositionScaledWithScreenHeight) {
  TestAdsSdk sdk(testAdsSettings(1, 0), 1, {});
  sdk.setBannerPosition(GetParam().position);
  // The banner is shown from inside its own loaded callback, so by then it must already count as
  // loaded.
  sdk.loadBanner("Banner_Android", [&] { sdk.showBanner("Banner_Android"); }, {});
  for (double t = 0; t < 3; t += kFrame) sdk.deliverReports(t);

  RenderFrame frame;
  sdk.appendOverlay(frame, {1000, 1440}, 3);  // twice the reference height: 640x100
  ASSERT_EQ(frame.ui.size(), 2u);
  EXPECT_EQ(frame.ui[0].rect.min, GetParam().min);
  // The scale is 1440 / 720 = 2, taken from the height alone; the narrow width does not shrink the
  // banner.
  EXPECT_EQ(frame.ui[0].rect.max - frame.ui[0].rect.min, Vec2(640, 100));
  EXPECT_EQ(*frame.ui[1].text, "Test Banner");
  // Unlike a full-screen ad, a banner lets the pointer through to the game.
  EXPECT_FALSE(sdk.consumesPointer(pointer(InputEvent::Kind::PointerDown, centreOf(frame.ui[0].rect)), {1000, 1440}));
}

// With a banner of 640x100, right is 1000 - 640 = 360, top is 1440 - 100 = 1340, and the centres
// are 360 / 2 = 180 and 1340 / 2 = 670.
INSTANTIATE_TEST_SUITE_P(Positions, TestAdsBannerTest,
                         testing::Values(BannerCase{BannerPosition::TopLeft, {0, 1340}},
                                         BannerCase{BannerPosition::TopCenter, {180, 1340}},
                                         BannerCase{BannerPosition::TopRight, {360, 1340}},
                                         BannerCase{BannerPosition::BottomLeft, {0, 0}},
                                         BannerCase{BannerPosition::BottomCenter, {180, 0}},
                                         BannerCase{BannerPosition::BottomRight, {360, 0}},
                                         BannerCase{BannerPosition::Center, {180, 670}}));

TEST_F(TestAdsTest, HiddenBannerShowsAgainButADestroyedOneMustBeReloaded) {
  sdk_.loadBanner("Banner_Android", {}, {});
  runFor(2);
  sdk_.showBanner("Banner_Android");
  EXPECT_NE(findText(overlay(), "Test Banner"), nullptr);
  // The argument says whether to destroy the banner: false keeps it loaded, so showing it again is
  // enough; true throws it away, and showing it then draws nothing.
  sdk_.hideBanner(false);
  EXPECT_EQ(findText(overlay(), "Test Banner"), nullptr);
  sdk_.showBanner("Banner_Android");
  EXPECT_NE(findText(overlay(), "Test Banner"), nullptr);
  sdk_.hideBanner(true);
  sdk_.showBanner("Banner_Android");
  EXPECT_EQ(findText(overlay(), "Test Banner"), nullptr);
}

TEST(TestAdsBannerLoad, FailsByTheFillRate) {
  TestAdsSdk sdk(testAdsSettings(0, 0), 1, {});
  std::vector<std::string> answers;
  sdk.loadBanner("Banner_Android", [&] { answers.push_back("loaded"); },
                 [&](const std::string& message) { answers.push_back("error " + message); });
  for (double t = 0; t < 3; t += kFrame) sdk.deliverReports(t);
  EXPECT_THAT(answers, ElementsAre("error no fill"));
  // Showing a banner whose load failed does nothing, so the overlay stays empty.
  sdk.showBanner("Banner_Android");
  RenderFrame frame;
  sdk.appendOverlay(frame, kScreen, 3);
  EXPECT_THAT(frame.ui, IsEmpty());
}

TEST_F(TestAdsTest, EveryCallAndReportIsLogged) {
  sdk_.load("Interstitial_Android", &listener_);
  sdk_.show("Rewarded_Android", &listener_);
  sdk_.setBannerPosition(BannerPosition::TopCenter);
  runFor(2);
  // Calls are logged as they are made, reports when they are delivered. The failed show is
  // therefore logged after all three calls but before the load, which waits for its latency.
  EXPECT_THAT(log_, ElementsAre("TEST ADS: load Interstitial_Android", "TEST ADS: show Rewarded_Android",
                                "TEST ADS: set banner position TopCenter",
                                "TEST ADS: show failed Rewarded_Android: NotInitialized (not initialized)",
                                "TEST ADS: loaded Interstitial_Android"));
}

}  // namespace
}  // namespace fb
