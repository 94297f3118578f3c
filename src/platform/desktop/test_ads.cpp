/*
 * Runs ad traffic through two queues. Calls that need time settle their outcome at once and park a
 * closure in `requests_`; `deliverReports` stamps these, runs those that are due, and then drains
 * the reports they queued in `due_`. Shows, closes and clicks need no delay, so they change `ad_`
 * directly and go straight to `due_`. The overlay code draws `ad_` and `banner_` without changing
 * them, in coordinates whose y grows upward from the bottom of the screen.
 */
#include "platform/desktop/test_ads.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include <fmt/format.h>

namespace fb {
namespace {

constexpr double kInitializeSeconds = 0.2;
// Largest share of the latency added or taken away.
constexpr double kLatencyJitter = 0.3;
constexpr double kRewardedSeconds = 5;
constexpr double kInterstitialSeconds = 3;
// Counted on top of `adSeconds()`: a rewarded ad left alone closes at 6 s, another at 4 s.
constexpr double kAutoCloseAfterSeconds = 1;
// Screen height at which overlay sizes apply unscaled; at 1440 the banner doubles to 640x100.
constexpr float kReferenceScreenHeight = 720;
constexpr float kBannerWidth = 320;
constexpr float kBannerHeight = 50;

std::string failureLine(const std::string& what, AdsErrorKind error, const std::string& message) {
  return fmt::format("{}: {} ({})", what, adsErrorName(error), message);
}

bool isPointerOrTouch(InputEvent::Kind kind) {
  switch (kind) {
    case InputEvent::Kind::PointerDown:
    case InputEvent::Kind::PointerMove:
    case InputEvent::Kind::PointerUp:
    case InputEvent::Kind::TouchBegin:
    case InputEvent::Kind::TouchMove:
    case InputEvent::Kind::TouchEnd: return true;
    default: return false;
  }
}

// Edges count as inside.
bool contains(const ScreenRect& rect, Vec2 point) {
  return point.x >= rect.min.x && point.x <= rect.max.x && point.y >= rect.min.y && point.y <= rect.max.y;
}

// Width plays no part, so a wider window moves overlay items but does not enlarge them.
float screenScale(Vec2 screen) { return screen.y / kReferenceScreenHeight; }

/// A horizontal band across the whole screen, centred at `centreY`.
ScreenRect band(Vec2 screen, float centreY, float height) {
  return {{0, centreY - height / 2}, {screen.x, centreY + height / 2}};
}

UiDraw panel(ScreenRect rect, Color color) {
  UiDraw draw;
  draw.kind = UiDraw::Kind::Image;
  draw.rect = rect;
  draw.color = color;
  return draw;
}

UiDraw label(ScreenRect rect, const std::shared_ptr<const std::string>& text, float fontSize, Color color) {
  UiDraw draw;
  draw.kind = UiDraw::Kind::Text;
  draw.rect = rect;
  draw.color = color;
  draw.text = text;
  draw.fontSize = fontSize;
  draw.align = TextAlign::MiddleCenter;
  return draw;
}

}  // namespace

// `settings_` is a copy, so rates the caller changes later do not reach this object.
TestAdsSdk::TestAdsSdk(const GameSettings& settings, std::uint64_t seed, LogLine log)
    : settings_(settings), random_(seed), log_(std::move(log)) {}

void TestAdsSdk::initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                            AdsInitListener* listener) {
  log(fmt::format("initialize gameId={} test={:d} perPlacement={:d}", gameId, testMode, perPlacementLoad));
  // Compared, not rolled: initialising draws nothing from `random_`, so it does not shift the
  // outcomes of later loads.
  const bool fails = settings_.testAdsFailureRate >= 1;
  request(AdsListenerId::of(listener), kInitializeSeconds, [this, listener, fails] {
    if (fails) {
      const std::string message = "test failure rate is 1";
      queueReport(AdsListenerId::of(listener), failureLine("initialization failed", AdsErrorKind::Network, message),
                  [listener, message] {
                    if (listener) listener->onInitializationFailed(AdsErrorKind::Network, message);
                  });
      return;
    }
    initialized_ = true;
    queueReport(AdsListenerId::of(listener), "initialized", [listener] {
      if (listener) listener->onInitializationComplete();
    });
  });
}

void TestAdsSdk::load(const std::string& unit, AdsLoadListener* listener) {
  log("load " + unit);
  // The delay is drawn before the outcome, both during the call. Swapping the two, or drawing
  // inside the closure, would change what a given seed produces.
  const double delay = loadDelay();
  const LoadOutcome outcome = rollLoad();
  request(AdsListenerId::of(listener), delay, [this, unit, listener, outcome] {
    if (outcome == LoadOutcome::Loaded) {
      // Happens only when the request is answered, so a load forgotten before then never makes its
      // unit showable. Loading a unit twice leaves one entry, good for one show.
      loadedUnits_.insert(unit);
      queueReport(AdsListenerId::of(listener), "loaded " + unit, [listener, unit] {
        if (listener) listener->onAdLoaded(unit);
      });
      return;
    }
    const AdsErrorKind error = outcome == LoadOutcome::NoFill ? AdsErrorKind::NoFill : AdsErrorKind::Network;
    const std::string message = outcome == LoadOutcome::NoFill ? "no fill" : "network error";
    queueReport(AdsListenerId::of(listener), failureLine("failed to load " + unit, error, message),
                [listener, unit, error, message] {
                  if (listener) listener->onAdFailedToLoad(unit, error, message);
                });
  });
}

void TestAdsSdk::show(const std::string& unit, AdsShowListener* listener) {
  log("show " + unit);
  // Tested before the erase below, so a show refused here does not use up the loaded unit.
  if (ad_) return showFailed(unit, listener, AdsErrorKind::Unknown, "another ad is showing");
  // Checks and consumes in one step: `erase` returns 0 when the unit was not in the set.
  if (loadedUnits_.erase(unit) == 0) {
    // Reached only for a unit that is not loaded; one whose load was answered before
    // initialisation still shows.
    if (!initialized_) return showFailed(unit, listener, AdsErrorKind::NotInitialized, "not initialized");
    return showFailed(unit, listener, AdsErrorKind::Unknown, "not loaded");
  }
  // `startedAt` stays empty here because the call carries no time; the countdown begins at the
  // next stamping. The name test is case-sensitive and matches anywhere in the unit.
  ad_ = ShownAd{unit, listener, unit.find("Rewarded") != std::string::npos};
  queueReport(AdsListenerId::of(listener), "show started " + unit, [listener, unit] {
    if (listener) listener->onShowStarted(unit);
  });
}

void TestAdsSdk::setBannerPosition(BannerPosition position) {
  log(fmt::format("set banner position {}", bannerPositionName(position)));
  bannerPosition_ = position;
}

void TestAdsSdk::loadBanner(const std::string& unit, std::function<void()> onLoaded,
                            std::function<void(const std::string&)> onError) {
  log("load banner " + unit);
  const double delay = loadDelay();
  const LoadOutcome outcome = rollLoad();
  // The empty listener id reflects that callbacks, not a listener, take the answer; the closure
  // owns them until then.
  request({}, delay, [this, unit, outcome, onLoaded = std::move(onLoaded), onError = std::move(onError)] {
    if (outcome == LoadOutcome::Loaded) {
      // Reloading the unit on display keeps it visible. A different unit replaces it and stays
      // hidden until `showBanner`.
      const bool visible = banner_ && banner_->unit == unit && banner_->visible;
      banner_ = Banner{unit, visible};
      queueReport({}, "banner loaded " + unit, [onLoaded] {
        if (onLoaded) onLoaded();
      });
      return;
    }
    const AdsErrorKind error = outcome == LoadOutcome::NoFill ? AdsErrorKind::NoFill : AdsErrorKind::Network;
    const std::string message = outcome == LoadOutcome::NoFill ? "no fill" : "network error";
    queueReport({}, failureLine("banner failed to load " + unit, error, message), [onError, message] {
      if (onError) onError(message);
    });
  });
}

void TestAdsSdk::showBanner(const std::string& unit) {
  log("show banner " + unit);
  // The wish to show is not remembered: if the load is answered later, the banner stays hidden
  // until `showBanner` is called again.
  if (!banner_ || banner_->unit != unit) {
    log("banner " + unit + " is not loaded: nothing shown");
    return;
  }
  banner_->visible = true;
}

void TestAdsSdk::hideBanner(bool destroy) {
  log(destroy ? "destroy banner" : "hide banner");
  if (destroy) {
    // A banner load still waiting is not cancelled and can fill `banner_` again, hidden.
    banner_.reset();
  } else if (banner_) {
    banner_->visible = false;
  }
}

void TestAdsSdk::forget(const void* listener) {
  // The listener's raw pointer can sit in three places: waiting requests, queued reports and the
  // ad on screen. All three must let go of it before the listener is destroyed.
  std::erase_if(requests_, [listener](const Request& r) { return r.listener.matches(listener); });
  std::erase_if(due_, [listener](const Report& r) { return r.listener.matches(listener); });
  if (ad_ && AdsListenerId::of(ad_->listener).matches(listener)) ad_->listener = nullptr;
}

void TestAdsSdk::deliverReports(double realtimeSeconds) {
  // Kept for `consumesPointer`, which is given no time of its own.
  lastDelivery_ = realtimeSeconds;
  // Stamping precedes answering, so a request with no delay is due in this same delivery. Closing
  // and answering precede the last step, so the reports they queue go out now too.
  stampNewRequests(realtimeSeconds);
  if (ad_ && ad_->startedAt && realtimeSeconds - *ad_->startedAt >= adSeconds() + kAutoCloseAfterSeconds) {
    closeAd(ShowCompletion::Completed);
  }
  answerDueRequests(realtimeSeconds);
  deliverQueuedReports();
}

void TestAdsSdk::appendOverlay(RenderFrame& frame, Vec2 screen, double realtime) const {
  appendBanner(frame, screen);
  appendAd(frame, screen, realtime);
}

bool TestAdsSdk::consumesPointer(const InputEvent& e, Vec2 screen) {
  // Touch events are swallowed but press nothing; only the pointer events below act on the ad.
  if (!ad_ || !isPointerOrTouch(e.kind)) return false;
  const bool inCloseBox = contains(closeBox(screen), e.position);
  // Remembers where the press began, since a release counts only if it ends in the same area.
  // Pressing the box and letting go outside it neither closes nor clicks, and the reverse does
  // nothing either.
  if (e.kind == InputEvent::Kind::PointerDown) {
    ad_->pressInCloseBox = inCloseBox;
    ad_->pressOnAd = !inCloseBox;
  } else if (e.kind == InputEvent::Kind::PointerUp) {
    const bool closes = ad_->pressInCloseBox && inCloseBox;
    const bool clicks = ad_->pressOnAd && !inCloseBox;
    // Must come before `closeAd`, which empties `ad_`.
    ad_->pressInCloseBox = ad_->pressOnAd = false;
    if (closes) {
      // With a rewarded ad stamped at 10.0, a close after a delivery at 14.9 is Skipped, after one
      // at 15.0 Completed.
      const bool watched = !ad_->rewarded || (lastDelivery_ && countdownEnded(*lastDelivery_));
      closeAd(watched ? ShowCompletion::Completed : ShowCompletion::Skipped);
    } else if (clicks) {
      reportAdClicked();
    }
  }
  return true;
}

double TestAdsSdk::unitRoll() {
  // The top 53 bits as a fraction in [0, 1): a rate of 0 never passes a roll, a rate of 1 always does.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

double TestAdsSdk::loadDelay() {
  // Maps the roll from [0, 1) to [-1, 1). A roll of 0.25 gives 1 + 0.3 * -0.5 = 0.85, so a latency
  // of 2 s becomes 1.7 s.
  const double jitter = 1 + kLatencyJitter * (2 * unitRoll() - 1);
  // The argument order matters: `std::max` returns its first argument when the comparison with NaN
  // is false.
  return std::max(0.0, settings_.testAdsLatencySeconds * jitter);  // NaN and negative mean no delay
}

TestAdsSdk::LoadOutcome TestAdsSdk::rollLoad() {
  // The fill rate applies only to loads that pass this roll: failure 0.2 and fill 0.5 give 20 %
  // Network, 40 % loaded and 40 % NoFill. A network failure therefore uses one draw, the other
  // outcomes two.
  if (unitRoll() < settings_.testAdsFailureRate) return LoadOutcome::Network;
  return unitRoll() < settings_.testAdsFillRate ? LoadOutcome::Loaded : LoadOutcome::NoFill;
}

void TestAdsSdk::log(const std::string& line) const {
  if (log_) log_("TEST ADS: " + line);
}

void TestAdsSdk::request(ListenerId listener, double delay, std::function<void()> answer) {
  requests_.push_back({listener, delay, std::nullopt, std::move(answer)});
}

void TestAdsSdk::queueReport(ListenerId listener, std::string line, std::function<void()> deliver) {
  // Numbers only grow and reports join at the back, so `due_` stays sorted by sequence, which
  // `deliverQueuedReports` relies on.
  due_.push_back({listener, nextSequence_++, std::move(line), std::move(deliver)});
}

void TestAdsSdk::stampNewRequests(double now) {
  for (Request& r : requests_) {
    // Stamped once; later deliveries must not push the due time back.
    if (!r.dueAt) r.dueAt = now + r.delay;
  }
  if (ad_ && !ad_->startedAt) ad_->startedAt = now;
}

void TestAdsSdk::answerDueRequests(double now) {
  // Requests still waiting stay in front in call order; the due ones gather at the back to be
  // moved out.
  auto firstDue = std::stable_partition(requests_.begin(), requests_.end(),
                                        [now](const Request& r) { return !r.dueAt || *r.dueAt > now; });
  std::vector<Request> ready(std::make_move_iterator(firstDue), std::make_move_iterator(requests_.end()));
  requests_.erase(firstDue, requests_.end());
  // After a long frame several may be due: one due at 3.1 is answered before one due at 3.2, and
  // ties keep call order.
  std::stable_sort(ready.begin(), ready.end(), [](const Request& a, const Request& b) { return *a.dueAt < *b.dueAt; });
  for (Request& r : ready) r.answer();  // only queues reports: no listener runs here
}

void TestAdsSdk::deliverQueuedReports() {
  // Listeners may call the SDK or forget themselves meanwhile: take each report off the queue
  // before calling out, and leave the reports their calls queue for the next delivery.
  const std::uint64_t end = nextSequence_;
  // The front is read afresh each round because a listener's `forget` may have removed reports. If
  // `end` is 7, a report queued meanwhile gets number 7 or higher and waits.
  while (!due_.empty() && due_.front().sequence < end) {
    Report report = std::move(due_.front());
    due_.pop_front();
    log(report.line);
    report.deliver();
  }
}

// Queues the refusal, so `show` has returned before the listener hears of it.
void TestAdsSdk::showFailed(const std::string& unit, AdsShowListener* listener, AdsErrorKind error,
                            const std::string& message) {
  queueReport(AdsListenerId::of(listener), failureLine("show failed " + unit, error, message), [listener, unit, error, message] {
    if (listener) listener->onShowFailed(unit, error, message);
  });
}

// Gives the shorter length when there is no ad; callers use it only while `ad_` is set.
double TestAdsSdk::adSeconds() const { return ad_ && ad_->rewarded ? kRewardedSeconds : kInterstitialSeconds; }

bool TestAdsSdk::countdownEnded(double now) const {
  // False until the ad has been stamped, so a close before its first delivery cannot earn the
  // reward.
  return ad_ && ad_->startedAt && now - *ad_->startedAt >= adSeconds();
}

// Needs `ad_` to be set. The slot is emptied before the report is queued, so a listener can show
// its next ad from within `onShowComplete`.
void TestAdsSdk::closeAd(ShowCompletion state) {
  ShownAd ad = std::move(*ad_);
  ad_.reset();
  queueReport(AdsListenerId::of(ad.listener), fmt::format("show complete {} {}", ad.unit, showCompletionName(state)),
              [listener = ad.listener, unit = ad.unit, state] {
                if (listener) listener->onShowComplete(unit, state);
              });
}

void TestAdsSdk::reportAdClicked() {
  // Copies listener and unit, since the ad may be gone when the report goes out.
  queueReport(AdsListenerId::of(ad_->listener), "show clicked " + ad_->unit, [listener = ad_->listener, unit = ad_->unit] {
    if (listener) listener->onShowClicked(unit);
  });
}

// Serves both the hit test and the drawing, which keeps them in step. On a 1280x720 screen the
// wide box spans x 1144 to 1264 and y 648 to 704.
ScreenRect TestAdsSdk::closeBox(Vec2 screen) const {
  const float scale = screenScale(screen);
  const float margin = 16 * scale;
  const float height = 56 * scale;
  const float width = (ad_ && ad_->rewarded ? 56 : 120) * scale;
  return {{screen.x - margin - width, screen.y - margin - height}, {screen.x - margin, screen.y - margin}};
}

void TestAdsSdk::appendBanner(RenderFrame& frame, Vec2 screen) const {
  if (!banner_ || !banner_->visible) return;
  const float scale = screenScale(screen);
  const Vec2 size{kBannerWidth * scale, kBannerHeight * scale};
  float x = (screen.x - size.x) / 2;
  float y = (screen.y - size.y) / 2;
  // Both axes start centred; this switch moves x for the corner positions and the next moves y for
  // all but Center. BottomCenter at 1280x720 gives x 480 to 800, y 0 to 50.
  switch (bannerPosition_) {
    case BannerPosition::TopLeft:
    case BannerPosition::BottomLeft: x = 0; break;
    case BannerPosition::TopRight:
    case BannerPosition::BottomRight: x = screen.x - size.x; break;
    default: break;
  }
  switch (bannerPosition_) {
    case BannerPosition::TopLeft:
    case BannerPosition::TopCenter:
    case BannerPosition::TopRight: y = screen.y - size.y; break;
    case BannerPosition::BottomLeft:
    case BannerPosition::BottomCenter:
    case BannerPosition::BottomRight: y = 0; break;
    case BannerPosition::Center: break;
  }
  const ScreenRect rect{{x, y}, {x + size.x, y + size.y}};
  // The panel goes in ahead of its label so that the text lies over it.
  frame.ui.push_back(panel(rect, {0.16f, 0.36f, 0.62f, 1}));
  frame.ui.push_back(label(rect, labels_.banner.get("Test Banner"), 22 * scale, Color::white()));
}

void TestAdsSdk::appendAd(RenderFrame& frame, Vec2 screen, double realtime) const {
  if (!ad_) return;
  const float scale = screenScale(screen);
  const Color muted{0.75f, 0.77f, 0.82f, 1};
  // Covers the whole screen, any banner included, and so comes before the ad's other parts.
  frame.ui.push_back(panel({{0, 0}, screen}, {0.06f, 0.07f, 0.1f, 0.97f}));
  frame.ui.push_back(label(band(screen, screen.y * 0.62f, 64 * scale), labels_.title.get("Test Ad"), 56 * scale, Color::white()));
  frame.ui.push_back(label(band(screen, screen.y * 0.52f, 36 * scale), labels_.unit.get(ad_->unit), 28 * scale, muted));
  frame.ui.push_back(label(band(screen, screen.y * 0.38f, 40 * scale), labels_.countdown.get(countdownText(realtime)), 32 * scale,
                           {1, 0.85f, 0.3f, 1}));
  const ScreenRect box = closeBox(screen);
  frame.ui.push_back(panel(box, {0.3f, 0.31f, 0.36f, 1}));
  frame.ui.push_back(label(box, labels_.close.get(ad_->rewarded ? "X" : "Close"), 28 * scale, Color::white()));
}

std::string TestAdsSdk::countdownText(double realtime) const {
  // An unstamped ad shows its full length, and a `realtime` earlier than the stamp counts as no
  // time elapsed.
  const double elapsed = ad_->startedAt ? std::max(0.0, realtime - *ad_->startedAt) : 0.0;
  const double remaining = adSeconds() - elapsed;
  if (remaining <= 0) return ad_->rewarded ? "Reward earned" : "Ad over";
  // Rounds up, so 4.2 s left reads 5 and the text never reaches 0 before the end message takes
  // over.
  const int seconds = static_cast<int>(std::ceil(remaining));
  return ad_->rewarded ? fmt::format("Reward in {}", seconds) : fmt::format("Ends in {}", seconds);
}

}  // namespace fb
