#pragma once
// The game's ad network: wraps the engine's ads SDK behind BasicAdNetwork.
//
// It turns the manager's requests into SDK calls and the SDK's reports into the manager's
// report operations (on the QZAdsManager of its own object). Per format it keeps two flags,
// requested (a load under way) and loaded (an ad ready, not shown); they always change before
// the manager hears of a report, so the waterfall sees the network as it now is.
//
// Identifiers: on iOS the iOS game id and units, on Android and in the editor the Android ones.
// An empty ANDROIDID / IOSID falls back to the game's settings (adsAndroidGameId, adsIosGameId).
// The SDK serves test ads when the scene's TEST_MODE or the settings' adsTestMode asks for them.
//
// Only rewarded-video shows register the adapter as show listener; interstitials are shown
// without one, so their show reports never reach the adapter.
#include <string>

#include "ads/basic_ad_network.hpp"
#include "platform/ads_sdk.hpp"
#include "platform/reflect.hpp"

FB_ENUM(fb::BannerPosition, FB_ENUM_VALUE(fb::BannerPosition, TopLeft), FB_ENUM_VALUE(fb::BannerPosition, TopCenter),
        FB_ENUM_VALUE(fb::BannerPosition, TopRight), FB_ENUM_VALUE(fb::BannerPosition, BottomLeft),
        FB_ENUM_VALUE(fb::BannerPosition, BottomCenter), FB_ENUM_VALUE(fb::BannerPosition, BottomRight),
        FB_ENUM_VALUE(fb::BannerPosition, Center))

namespace game {

class QZAdsManager;

class QZKorvoAdsImplementation final : public BasicAdNetwork,
                                       public fb::AdsInitListener,
                                       public fb::AdsLoadListener,
                                       public fb::AdsShowListener {
  FB_COMPONENT(QZKorvoAdsImplementation)

 public:
  static void describe(fb::TypeBuilder<QZKorvoAdsImplementation>& t);

  void onDestroy() override;

  // BasicAdNetwork
  /// Picks the platform's identifiers and initialises the SDK. Requests made before the SDK
  /// reports back go to it all the same.
  void InitializeAdNetwork() override;
  void RequestBanner() override;
  void DestroyBanner() override;
  void RequestInterstitial() override;
  void RequestVideoAd() override;
  void ShowInterstitialAd() override;
  void ShowVideoAd() override;
  bool IsInterstitialRequested() override { return interstitialRequested; }
  bool IsInterstitialLoaded() override { return interstitialLoaded; }
  bool IsVideoAdRequested() override { return videoRequested; }
  bool IsVideoAdLoaded() override { return videoLoaded; }

  /// Logs the request and asks the SDK to load `adUnitID` with this adapter as listener.
  void LoadAd(const std::string& adUnitID);
  /// Asks the SDK for the banner unit; once loaded it is shown. A failed banner is not retried.
  void LoadBanner();

  // SDK reports
  void onInitializationComplete() override;
  void onInitializationFailed(fb::AdsErrorKind error, const std::string& message) override;
  void onAdLoaded(const std::string& unit) override;
  void onAdFailedToLoad(const std::string& unit, fb::AdsErrorKind error, const std::string& message) override;
  void onShowFailed(const std::string& unit, fb::AdsErrorKind error, const std::string& message) override;
  void onShowStarted(const std::string& unit) override;
  void onShowClicked(const std::string& unit) override;
  void onShowComplete(const std::string& unit, fb::ShowCompletion state) override;

  std::string ANDROIDID;
  std::string IOSID;

 private:
  std::string gameId;
  std::string bannerAdKorvoId;
  std::string interstitialAdUnitId;
  std::string rewardedVideoAdUnitId;

 public:
  fb::BannerPosition bannerPosition = fb::BannerPosition::TopCenter;
  std::string androidBannerPlacementString = "Banner_Android";
  std::string iOSBannerPlacementString = "Banner_iOS";
  std::string androidInterstitialPlacementString = "Interstitial_Android";
  std::string iOSInterstitialPlacementString = "Interstitial_iOS";
  std::string androidRewardedPlacementString = "Rewarded_Android";
  std::string iOSRewardedPlacementString = "Rewarded_iOS";

 private:
  void OnBannerLoaded();
  void OnBannerError(const std::string& message);
  QZAdsManager* manager() const;
  /// The scene's identifier, else the settings' one; logs when both are empty.
  std::string gameIdOrSetting(const std::string& authored, const std::string& setting, const char* field) const;

  bool enablePerPlacementMode = true;
  bool videoRequested = false;
  bool videoLoaded = false;
  bool interstitialRequested = false;
  bool interstitialLoaded = false;

 public:
  bool TEST_MODE = false;
};

}  // namespace game
