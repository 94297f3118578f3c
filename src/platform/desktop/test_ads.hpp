#pragma once
// The desktop build's ads SDK: answers like a phone ads SDK in test mode and shows its ads as UI
// drawn over the game's frame. It knows no window: the desktop app passes it input events and
// lets it add to each frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/ads_sdk.hpp"
#include "platform/app.hpp"
#include "platform/input_events.hpp"
#include "platform/render_frame.hpp"

namespace fb {

/// Test ads whose answers follow the game's test-ads settings, drawn from a generator seeded at
/// construction, so one seed and one sequence of calls give the same answers.
///
/// Time comes only from `deliverReports(realtime)`: a request is stamped at the first delivery
/// after it was made and answered at the first delivery its delay later. Requests a listener
/// makes during a delivery are stamped at the next one, so even with no latency a listener that
/// reloads on failure advances one frame at a time. Reports go out in the order they arose, each
/// taken off the queue before its listener runs; none comes from inside the call that caused it.
///
/// - `initialize` completes after 0.2 s. It fails (Network) only when the failure rate is 1: a
///   failed initialisation leaves the game without ads for the session, which a failure rate
///   below 1 is not meant to test. Loads fail by that rate instead.
/// - `load(unit)`, after the latency ±30 %: fails with Network with probability failureRate, else
///   loads with probability fillRate, else fails with NoFill. Loads made before initialisation
///   completes are answered all the same, as the phone SDK queues them.
/// - `show(unit)` of a unit loaded and not shown since puts a full-screen ad on screen at once and
///   reports show started. Units whose name contains "Rewarded" count down 5 s ("Reward in 5")
///   and have an "X" close box; others count 3 s and have a "Close" box; both boxes sit at the top
///   right and work at once. Closing a rewarded ad before its countdown ends reports Skipped; every
///   other close reports Completed. An ad closes by itself 1 s after its countdown ends. A click
///   on the ad outside the close box reports show clicked. A unit not loaded reports show failed:
///   NotInitialized before initialisation completes, else Unknown "not loaded"; so does a show
///   while another ad is on screen. With a null listener the ad shows and no report goes out.
/// - Banners: `loadBanner` is answered like `load` (by failureRate and fillRate, after the
///   latency); `showBanner` of the loaded banner unit draws a 320x50 strip (scaled by screen
///   height / 720) at the banner position; `hideBanner(false)` hides it, `hideBanner(true)` also
///   drops it, so it must be loaded again. Banner callbacks cannot be forgotten.
/// - `forget(listener)` matches the pointer as passed or its whole object, so `forget(this)` works
///   for a class that implements several listener interfaces; a forgotten load is dropped and an
///   ad on screen stays but reports to no one.
/// Every call and report is logged as a line ("TEST ADS: load Interstitial_Android").
class TestAdsSdk final : public AdsSdk {
 public:
  using LogLine = std::function<void(const std::string&)>;

  TestAdsSdk(const GameSettings& settings, std::uint64_t seed, LogLine log);

  void initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                  AdsInitListener* listener) override;
  void load(const std::string& unit, AdsLoadListener* listener) override;
  void show(const std::string& unit, AdsShowListener* listener) override;
  void setBannerPosition(BannerPosition position) override;
  void loadBanner(const std::string& unit, std::function<void()> onLoaded,
                  std::function<void(const std::string&)> onError) override;
  void showBanner(const std::string& unit) override;
  void hideBanner(bool destroy) override;
  void forget(const void* listener) override;
  void deliverReports(double realtimeSeconds) override;

  /// Adds the banner and the ad on screen, in that order, to the end of `frame.ui`. `screen` is
  /// the screen size in pixels; `realtime` only sets the countdown drawn (whether an ad was
  /// watched to its end is decided by the clock of `deliverReports`).
  void appendOverlay(RenderFrame& frame, Vec2 screen, double realtime) const;
  /// While an ad is on screen takes every pointer and touch event, so the game beneath gets none,
  /// and closes the ad on a press and release inside its close box. Returns whether it took `e`.
  bool consumesPointer(const InputEvent& e, Vec2 screen);

  /// A full-screen ad is on screen.
  bool showing() const { return ad_.has_value(); }
  /// The game should pause (audio included), as a phone does behind a full-screen ad.
  bool pausesGame() const { return showing(); }

 private:
  using ListenerId = AdsListenerId;
  enum class LoadOutcome { Loaded, NoFill, Network };
  struct Request {
    ListenerId listener;
    double delay = 0;
    std::optional<double> dueAt;  // set at the first delivery after the request
    std::function<void()> answer;  // changes state and queues reports; calls no listener
  };
  struct Report {
    ListenerId listener;
    std::uint64_t sequence = 0;
    std::string line;
    std::function<void()> deliver;
  };
  struct ShownAd {
    std::string unit;
    AdsShowListener* listener = nullptr;
    bool rewarded = false;
    std::optional<double> startedAt;  // set at the first delivery after the show
    bool pressInCloseBox = false;
    bool pressOnAd = false;
  };
  struct Banner {
    std::string unit;
    bool visible = false;
  };

  double unitRoll();
  double loadDelay();
  LoadOutcome rollLoad();

  void log(const std::string& line) const;
  void request(ListenerId listener, double delay, std::function<void()> answer);
  void queueReport(ListenerId listener, std::string line, std::function<void()> deliver);
  void stampNewRequests(double now);
  void answerDueRequests(double now);
  void deliverQueuedReports();

  void showFailed(const std::string& unit, AdsShowListener* listener, AdsErrorKind error, const std::string& message);
  double adSeconds() const;
  bool countdownEnded(double now) const;
  void closeAd(ShowCompletion state);
  void reportAdClicked();

  ScreenRect closeBox(Vec2 screen) const;
  void appendBanner(RenderFrame& frame, Vec2 screen) const;
  void appendAd(RenderFrame& frame, Vec2 screen, double realtime) const;
  std::string countdownText(double realtime) const;

  // What the overlay's labels show, kept so that drawing them each frame copies no string.
  struct OverlayLabels {
    SharedText banner, title, unit, countdown, close;
  };
  mutable OverlayLabels labels_;

  GameSettings settings_;
  std::mt19937_64 random_;
  LogLine log_;
  bool initialized_ = false;
  std::set<std::string> loadedUnits_;
  std::vector<Request> requests_;
  std::deque<Report> due_;
  std::uint64_t nextSequence_ = 0;
  std::optional<double> lastDelivery_;
  std::optional<ShownAd> ad_;
  BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
  std::optional<Banner> banner_;  // the loaded banner
};

}  // namespace fb
