/*
 * Adapts the engine's ads service to BasicAdNetwork and passes its reports to the QZAdsManager on
 * the same object. InitializeAdNetwork picks the identifiers for the platform and must run before
 * any request, because loads, shows and report matching use the stored copies. A request sets a
 * flag and starts a load; the load report updates the flags and then tells the manager. Banners
 * follow their own path through callbacks and do not involve the manager.
 */
#include "ads/qz_korvo_ads_implementation.hpp"

#include "ads/qz_ads_manager.hpp"
#include "platform/engine.hpp"

namespace game {

FB_REGISTER_COMPONENT(QZKorvoAdsImplementation)

void QZKorvoAdsImplementation::describe(fb::TypeBuilder<QZKorvoAdsImplementation>& t) {
  // Scene data carries the identifiers of both platforms; InitializeAdNetwork copies one set into
  // the fields used at run time.
  t.FB_FIELD(ANDROIDID);
  t.FB_FIELD(IOSID);
  t.FB_FIELD(bannerPosition);
  t.FB_FIELD(androidBannerPlacementString);
  t.FB_FIELD(iOSBannerPlacementString);
  t.FB_FIELD(androidInterstitialPlacementString);
  t.FB_FIELD(iOSInterstitialPlacementString);
  t.FB_FIELD(androidRewardedPlacementString);
  t.FB_FIELD(iOSRewardedPlacementString);
  t.FB_FIELD(TEST_MODE);
}

// The SDK forgets every listener interface of this object.
void QZKorvoAdsImplementation::onDestroy() { engine().ads().forget(this); }

// Looked up on the adapter's own object, so it is null when the adapter sits on a different object
// than the manager; the reports below then go no further than this class.
QZAdsManager* QZKorvoAdsImplementation::manager() const { return getComponent<QZAdsManager>(); }

std::string QZKorvoAdsImplementation::gameIdOrSetting(const std::string& authored, const std::string& setting,
                                                      const char* field) const {
  // The scene value wins over the setting. If both are empty, a line is logged and the empty
  // string is still returned, so initialization goes ahead with it.
  if (!authored.empty()) return authored;
  if (setting.empty())
    engine().log("QZKorvoAdsImplementation on '" + gameObject().path() + "': no game identifier: " + field +
                 " is empty in the scene and in settings.json");
  return setting;
}

void QZKorvoAdsImplementation::InitializeAdNetwork() {
  const fb::GameSettings& settings = engine().app().settings();
  // Any platform other than IPhonePlayer, the Editor included, takes the Android identifiers.
  if (engine().app().platform() == fb::RuntimePlatform::IPhonePlayer) {
    gameId = gameIdOrSetting(IOSID, settings.adsIosGameId, "IOSID / adsIosGameId");
    bannerAdKorvoId = iOSBannerPlacementString;
    interstitialAdUnitId = iOSInterstitialPlacementString;
    rewardedVideoAdUnitId = iOSRewardedPlacementString;
  } else {
    gameId = gameIdOrSetting(ANDROIDID, settings.adsAndroidGameId, "ANDROIDID / adsAndroidGameId");
    bannerAdKorvoId = androidBannerPlacementString;
    interstitialAdUnitId = androidInterstitialPlacementString;
    rewardedVideoAdUnitId = androidRewardedPlacementString;
  }
  // Test mode is on if either the scene or the settings ask for it. Passing this object registers
  // it for the initialization reports.
  engine().ads().initialize(gameId, TEST_MODE || settings.adsTestMode, enablePerPlacementMode, this);
}

void QZKorvoAdsImplementation::RequestInterstitial() {
  // Blocks a second load while one is under way. It does not look at the loaded flag; the manager
  // checks that before it asks.
  if (interstitialRequested) return;
  // Set before the load starts, so a report arriving during the call is not overwritten
  // afterwards.
  interstitialRequested = true;
  LoadAd(interstitialAdUnitId);
}

void QZKorvoAdsImplementation::RequestVideoAd() {
  if (videoRequested) return;
  videoRequested = true;
  LoadAd(rewardedVideoAdUnitId);
}

void QZKorvoAdsImplementation::LoadAd(const std::string& adUnitID) {
  engine().log("Loading Ad: " + adUnitID);
  engine().ads().load(adUnitID, this);
}

void QZKorvoAdsImplementation::ShowInterstitialAd() {
  // No listener is passed, so the show handlers below are not told about interstitials. The
  // manager asks for the next one itself right after this call.
  engine().ads().show(interstitialAdUnitId, nullptr);
  interstitialRequested = false;
  interstitialLoaded = false;
}

void QZKorvoAdsImplementation::ShowVideoAd() {
  // This object listens to the show because the completion report is what leads to the reward.
  engine().ads().show(rewardedVideoAdUnitId, this);
  // Both flags must be clear on return, since the manager then asks the top network for the next
  // video and skips one that looks busy.
  videoRequested = false;
  videoLoaded = false;
}

void QZKorvoAdsImplementation::RequestBanner() {
  engine().log("QZ LOG - Korvo - RequestBanner");
  // The position is set before loading because a loaded banner is shown straight away.
  engine().ads().setBannerPosition(bannerPosition);
  LoadBanner();
}

void QZKorvoAdsImplementation::LoadBanner() {
  // The banner callbacks are not listener reports the SDK can forget: check the adapter lives.
  fb::Ref<QZKorvoAdsImplementation> self = this;
  // Both callbacks hold their own copy of the Ref, which tests false once the adapter is
  // destroyed, so a late callback does nothing.
  engine().ads().loadBanner(
      bannerAdKorvoId,
      [self] {
        if (self) self->OnBannerLoaded();
      },
      [self](const std::string& message) {
        if (self) self->OnBannerError(message);
      });
}

void QZKorvoAdsImplementation::DestroyBanner() { engine().ads().hideBanner(false); }

void QZKorvoAdsImplementation::OnBannerLoaded() {
  engine().log("Korvo Banner loaded");
  // Loading and showing are separate steps; the banner appears from here without a further call by
  // the manager.
  engine().ads().showBanner(bannerAdKorvoId);
}

void QZKorvoAdsImplementation::OnBannerError(const std::string& message) { engine().log("Banner Error: " + message); }

void QZKorvoAdsImplementation::onInitializationComplete() { engine().log("Korvo Ads initialization complete."); }

void QZKorvoAdsImplementation::onInitializationFailed(fb::AdsErrorKind error, const std::string& message) {
  engine().log(std::string("Korvo Ads Initialization Failed: ") + fb::adsErrorName(error) + " - " + message);
}

void QZKorvoAdsImplementation::onAdLoaded(const std::string& unit) {
  engine().log("Ad Loaded: " + unit);
  // The placement string decides the format, so the two strings need to differ: the interstitial
  // is tested first. A unit matching neither is just logged.
  if (unit == interstitialAdUnitId) {
    // The flags change before the report because the manager reads them during it. With loaded
    // already true, a top network that has just loaded is not asked again.
    interstitialRequested = false;
    interstitialLoaded = true;
    if (QZAdsManager* ads = manager()) ads->InterstitialLoadSuccess(this);
  } else if (unit == rewardedVideoAdUnitId) {
    videoRequested = false;
    videoLoaded = true;
    if (QZAdsManager* ads = manager()) ads->VideoAdLoadSuccess(this);
  }
}

void QZKorvoAdsImplementation::onAdFailedToLoad(const std::string& unit, fb::AdsErrorKind error,
                                                const std::string& message) {
  engine().log("Error loading Ad Unit: " + unit + " - " + fb::adsErrorName(error) + " - " + message);
  if (unit == interstitialAdUnitId) {
    // Cleared before the report so that this network counts as idle when the manager searches its
    // list, which may lead back to this one.
    interstitialRequested = false;
    interstitialLoaded = false;
    if (QZAdsManager* ads = manager()) ads->InterstitialLoadFailed(this);
  } else if (unit == rewardedVideoAdUnitId) {
    videoRequested = false;
    videoLoaded = false;
    if (QZAdsManager* ads = manager()) ads->VideoAdLoadFailed(this);
  }
}

void QZKorvoAdsImplementation::onShowFailed(const std::string& unit, fb::AdsErrorKind error,
                                            const std::string& message) {
  // Logging is enough to keep loads going, as the manager has already asked for the next video
  // right after the show call.
  engine().log("Error showing Ad Unit " + unit + ": " + fb::adsErrorName(error) + " - " + message);
}

void QZKorvoAdsImplementation::onShowStarted(const std::string&) {}

void QZKorvoAdsImplementation::onShowClicked(const std::string&) {}

void QZKorvoAdsImplementation::onShowComplete(const std::string& unit, fb::ShowCompletion state) {
  // A show that ended in another state, such as a skipped video, stops here and pays no reward.
  if (state != fb::ShowCompletion::Completed) return;
  if (unit == rewardedVideoAdUnitId) {
    engine().log("Korvo Ads Rewarded Ad Completed");
    if (QZAdsManager* ads = manager()) ads->VideoAdCompleted(this);
    videoRequested = false;
    videoLoaded = false;
  } else if (unit == interstitialAdUnitId) {
    // Unreached while interstitials are shown without a listener; kept for an SDK that reports anyway.
    engine().log("Korvo Ads Interstitial Ad Completed");
    if (QZAdsManager* ads = manager()) ads->InterstitialCompleted();
    interstitialRequested = false;
    interstitialLoaded = false;
  }
}

}  // namespace game
