#pragma once
// The long-lived singleton through which the game shows ads.
//
// It knows no ads SDK: it drives ad networks through BasicAdNetwork and runs the waterfall for
// interstitials and rewarded videos. Per format it keeps a priority list of networks (index 0 is
// the top) and a queue of networks holding a loaded ad (the next ad is taken from the front).
// A network that loads is queued at the front if it is the top network, else at the back; a
// failed load moves the request down the list, or back to the top after the last network.
// Networks are compared by concrete class, never by instance.
//
// Scene data may author the priority lists and the banner network, naming each network by its
// object (the first BasicAdNetwork on it); whatever it leaves unset, StartAdNetwork fills with the
// QZKorvoAdsImplementation on the manager's own object.
//
// Interstitials are paced by game time (scaled, standing still at time scale 0): a request at
// least 0.1 s after the previous shown interstitial shows the next loaded one.
//
// Editor testing: with `enableEditorTesting` on and the app running on the Editor platform (our
// desktop editor, whatever the host system), ShowVideoAd pays the reward at once without any
// network. Android and iOS builds never take that path.
#include <functional>
#include <optional>
#include <vector>

#include "ads/ad_actions.hpp"
#include "ads/basic_ad_network.hpp"
#include "platform/handle.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

class QZAdsManager final : public fb::Component {
  FB_COMPONENT(QZAdsManager)

 public:
  /// Run when a rewarded video completes, or when none is available. Empty means none.
  using RewardedVideoAction = std::function<void()>;
  using NetworkList = std::vector<fb::Ref<BasicAdNetwork>>;

  static void describe(fb::TypeBuilder<QZAdsManager>& t);

  void onCreate() override;

  /// Fills the unset lists, initialises every distinct network once, and 1 s of real time later
  /// requests the banner and the top-priority interstitial and rewarded video. It runs once in
  /// the manager's life, which is the whole run: a later call (the start-up component of each
  /// scene makes one) does nothing.
  void StartAdNetwork();
  /// Shows the next queued interstitial if the pacing allows; otherwise asks for one when none
  /// is queued. `continueAction` is used only with `showGameLoader`: the game loader popup opens
  /// before the interstitial and takes it; when no interstitial is shown, or the scene has no
  /// game loader popup, it runs at once.
  void ShowInterstitialAd(bool showGameLoader, TapToContinueAction continueAction);
  /// Shows the next queued rewarded video; its completion report later runs the complete action
  /// once. With none queued, asks for one and runs the not-available action.
  void ShowVideoAd(RewardedVideoAction p_rewardedVideoCompleteAction,
                   RewardedVideoAction p_rewardedVideoNotAvailableAction);
  bool IsVideoAdAvailable() const;
  void DestroyBannerAd();
  void ShowNativeAd();
  void HideNativeAd();

  // Reports from the networks. The network's own flags are already up to date when it reports.
  void InterstitialLoadSuccess(BasicAdNetwork* p_adNetworkImplement);
  void InterstitialLoadFailed(BasicAdNetwork* p_adNetworkImplement);
  void VideoAdLoadSuccess(BasicAdNetwork* p_adNetworkImplement);
  void VideoAdLoadFailed(BasicAdNetwork* p_adNetworkImplement);
  void VideoAdCompleted(BasicAdNetwork* p_adNetworkImplement);
  void InterstitialCompleted();

  /// Minimum game time between two shown interstitials.
  static constexpr double kMinInterstitialInterval = 0.1;

 private:
  /// One full-screen format's list, queue and network operations, so that interstitials and
  /// rewarded videos share one waterfall.
  struct Format {
    std::optional<NetworkList>& prioritized;
    NetworkList& queue;
    bool (BasicAdNetwork::*isRequested)();
    bool (BasicAdNetwork::*isLoaded)();
    void (BasicAdNetwork::*request)();
  };
  Format interstitials();
  Format videos();
  static void requestTopPriority(const Format& format);
  static void loadSucceeded(const Format& format, BasicAdNetwork* network);
  static void loadFailed(const Format& format, BasicAdNetwork* network);

  fb::Routine StartRequestingAds();
  void RequestTopPriorityInterstitial();
  void RequestTopPriorityVideoAd();
  void ShowInterstitialWorker(bool showGameLoader, TapToContinueAction continueAction);
  void ShowGameLoader(TapToContinueAction continueAction);
  std::vector<BasicAdNetwork*> distinctNetworks() const;
  bool runsEditorTesting() const;
  double gameTime() const;

  std::optional<NetworkList> interstitialImplementsPrioritized;  // unset until StartAdNetwork
  NetworkList interstitialQueue;
  std::optional<NetworkList> videoAdImplementsPrioritized;  // unset until StartAdNetwork
  NetworkList videoAdQueue;
  fb::Ref<BasicAdNetwork> bannerImplement;
  fb::Ref<BasicAdNetwork> nativeAdImplement;  // nothing assigns it

 public:
  bool enableEditorTesting = false;
  static fb::Ref<QZAdsManager> Instance;

 private:
  bool networksStarted_ = false;
  double timeInterstitialShown = -1;  // game seconds; negative: never shown
  RewardedVideoAction rewardedVideoCompleteAction;
  RewardedVideoAction rewardedVideoNotAvailableAction;
};

}  // namespace game
