#pragma once
// The advertising SDK as the game's ad network adapter sees it.
//
// Reports (listener calls) always arrive on the main loop, in the engine's frame, and never from
// inside the call that caused them: a failure report leads at once to a new load request, so a
// report from inside `load` would recurse.
#include <functional>
#include <string>

namespace fb {

enum class AdsErrorKind { Unknown, NotInitialized, NoFill, Network, InvalidArgument, Internal, Timeout };
enum class ShowCompletion { Skipped, Completed, Unknown };
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

const char* adsErrorName(AdsErrorKind kind);
const char* showCompletionName(ShowCompletion state);
const char* bannerPositionName(BannerPosition position);

class AdsInitListener {
 public:
  virtual ~AdsInitListener() = default;
  virtual void onInitializationComplete() = 0;
  virtual void onInitializationFailed(AdsErrorKind error, const std::string& message) = 0;
};

class AdsLoadListener {
 public:
  virtual ~AdsLoadListener() = default;
  virtual void onAdLoaded(const std::string& unit) = 0;
  virtual void onAdFailedToLoad(const std::string& unit, AdsErrorKind error, const std::string& message) = 0;
};

class AdsShowListener {
 public:
  virtual ~AdsShowListener() = default;
  virtual void onShowFailed(const std::string& unit, AdsErrorKind error, const std::string& message) = 0;
  virtual void onShowStarted(const std::string& unit) = 0;
  virtual void onShowClicked(const std::string& unit) = 0;
  virtual void onShowComplete(const std::string& unit, ShowCompletion state) = 0;
};

/// Who a pending report is for, as an SDK backend keeps it: `forget` may be given the listener
/// pointer as passed or the listening object itself (`forget(this)` from a class implementing
/// several listener interfaces), so both addresses are kept.
struct AdsListenerId {
  const void* asPassed = nullptr;
  const void* object = nullptr;
  bool matches(const void* listener) const { return listener && (listener == asPassed || listener == object); }
  template <class Listener>
  static AdsListenerId of(Listener* listener) {
    return listener ? AdsListenerId{listener, dynamic_cast<const void*>(listener)} : AdsListenerId{};
  }
};

/// Listeners must outlive the requests they were passed to, or call `forget(listener)` first.
class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  virtual void initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                          AdsInitListener* listener) = 0;
  virtual void load(const std::string& unit, AdsLoadListener* listener) = 0;
  virtual void show(const std::string& unit, AdsShowListener* listener) = 0;  // listener may be null
  virtual void setBannerPosition(BannerPosition position) = 0;
  virtual void loadBanner(const std::string& unit, std::function<void()> onLoaded,
                          std::function<void(const std::string&)> onError) = 0;
  virtual void showBanner(const std::string& unit) = 0;
  virtual void hideBanner(bool destroy) = 0;
  /// Drops pending reports to a listener that is going away.
  virtual void forget(const void* listener) = 0;
  /// Delivers the reports that are due; the engine calls it once a frame.
  virtual void deliverReports(double realtimeSeconds) = 0;
};

}  // namespace fb
