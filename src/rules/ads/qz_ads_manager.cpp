/*
 * Chooses which ad network loads and shows each ad, and runs the caller's follow-up actions.
 * StartAdNetwork fills the unset lists, initializes the networks and, after a delay, sends the
 * first requests. Load reports then feed the per-format queues: a success queues the network, a
 * failure passes the request on. The show methods take the network at the front of a queue and ask
 * the top network for a replacement. Interstitials and videos run through the same static
 * functions, which get their state from a Format. Networks must update their flags before
 * reporting, because those flags decide who is asked next.
 */
#include "ads/qz_ads_manager.hpp"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "ads/qz_korvo_ads_implementation.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_screen.hpp"
#include "ui_framework/screen_views.hpp"

namespace game {

FB_REGISTER_COMPONENT(QZAdsManager)

fb::Ref<QZAdsManager> QZAdsManager::Instance;

namespace {

// typeid on the dereferenced pointers gives the concrete adapter class. A null on either side is
// no match, so two empty references never count as the same network.
bool sameNetwork(const BasicAdNetwork* a, const BasicAdNetwork* b) { return a && b && typeid(*a) == typeid(*b); }

/// Index of the first network of the same class, -1 if none.
int indexOfNetwork(const QZAdsManager::NetworkList& list, const BasicAdNetwork* network) {
  // An entry whose object is gone yields null and is passed over, but it keeps its index, so the
  // priorities of the others do not shift.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (sameNetwork(list[i].get(), network)) return static_cast<int>(i);
  return -1;
}

/// Networks whose object was destroyed (an authored network on a scene object) leave the queue.
void dropGone(QZAdsManager::NetworkList& queue) {
  std::erase_if(queue, [](const fb::Ref<BasicAdNetwork>& network) { return !network; });
}

void pushFront(QZAdsManager::NetworkList& queue, BasicAdNetwork* network) { queue.insert(queue.begin(), network); }

}  // namespace

void QZAdsManager::describe(fb::TypeBuilder<QZAdsManager>& t) {
  t.FB_FIELD(interstitialImplementsPrioritized);
  t.FB_FIELD(videoAdImplementsPrioritized);
  t.FB_FIELD(bannerImplement);
  t.FB_FIELD(enableEditorTesting);
}

void QZAdsManager::onCreate() {
  // A component that fails to claim Instance stops here, so its object is not made persistent.
  if (!fb::claimSingleton(Instance, *this)) return;
  // unloadScene destroys objects not kept across loads; keeping this one preserves the queues, the
  // stored actions and the started flag between scenes.
  engine().world().keepAcrossLoads(&gameObject());
}

// --- Start-up ------------------------------------------------------------------------------------

void QZAdsManager::StartAdNetwork() {
  if (networksStarted_) return;
  // Set before the work below, so a repeated call arriving while the networks are being
  // initialized returns at once.
  networksStarted_ = true;
  BasicAdNetwork* own = getComponent<QZKorvoAdsImplementation>();
  bool needsOwn = !bannerImplement || !interstitialImplementsPrioritized || !videoAdImplementsPrioritized;
  if (needsOwn && !own)
    engine().log("QZAdsManager on '" + gameObject().path() +
                 "': no QZKorvoAdsImplementation on the same object; the networks left unset stay empty");
  if (!bannerImplement) bannerImplement = own;
  // This tests whether a list was set, not whether it has entries: a list set but empty stays
  // empty. Without an own network the result is an empty list rather than a list holding a null.
  if (!interstitialImplementsPrioritized) interstitialImplementsPrioritized = own ? NetworkList{own} : NetworkList{};
  if (!videoAdImplementsPrioritized) videoAdImplementsPrioritized = own ? NetworkList{own} : NetworkList{};

  // Must come after the lists are filled, since distinctNetworks dereferences both optionals.
  for (BasicAdNetwork* network : distinctNetworks()) network->InitializeAdNetwork();
  startRoutine(StartRequestingAds());
}

// Collects banner, interstitial and video networks in that order, keeping the first instance of
// each class. If the own adapter fills all three roles, the result has one entry and it is
// initialized once. Both lists must hold a value.
std::vector<BasicAdNetwork*> QZAdsManager::distinctNetworks() const {
  std::vector<BasicAdNetwork*> distinct;
  auto add = [&](BasicAdNetwork* network) {
    bool known = std::any_of(distinct.begin(), distinct.end(),
                             [network](const BasicAdNetwork* d) { return sameNetwork(d, network); });
    // The null check drops unset and destroyed references, which sameNetwork never reports as
    // known.
    if (network && !known) distinct.push_back(network);
  };
  add(bannerImplement.get());
  for (const auto& network : *interstitialImplementsPrioritized) add(network.get());
  for (const auto& network : *videoAdImplementsPrioritized) add(network.get());
  return distinct;
}

fb::Routine QZAdsManager::StartRequestingAds() {
  co_await fb::WaitRealtime(1);
  if (bannerImplement) bannerImplement->RequestBanner();
  RequestTopPriorityInterstitial();
  RequestTopPriorityVideoAd();
}

// --- The waterfall, shared by both formats ------------------------------------------------------

QZAdsManager::Format QZAdsManager::interstitials() {
  // Format holds references to this manager's members, so it is built for each call and must not
  // outlive the manager. The member pointers name virtual functions, so calls through them reach
  // the adapter's override.
  return {interstitialImplementsPrioritized, interstitialQueue, &BasicAdNetwork::IsInterstitialRequested,
          &BasicAdNetwork::IsInterstitialLoaded, &BasicAdNetwork::RequestInterstitial};
}

QZAdsManager::Format QZAdsManager::videos() {
  return {videoAdImplementsPrioritized, videoAdQueue, &BasicAdNetwork::IsVideoAdRequested,
          &BasicAdNetwork::IsVideoAdLoaded, &BasicAdNetwork::RequestVideoAd};
}

void QZAdsManager::requestTopPriority(const Format& format) {
  // Before StartAdNetwork a list may still be unset, and afterwards it may be empty; either way
  // there is nobody to ask.
  if (!format.prioritized || format.prioritized->empty()) return;
  BasicAdNetwork* top = format.prioritized->front().get();
  // A top network that is loading or already holds an ad is left alone, which lets callers ask
  // freely after a show or a report.
  if (!top || (top->*format.isRequested)() || (top->*format.isLoaded)()) return;
  (top->*format.request)();
}

void QZAdsManager::loadSucceeded(const Format& format, BasicAdNetwork* network) {
  // A network outside the priority list is not queued, though the top network is still asked
  // below. A match also proves the list is not empty, so front() is valid.
  if (format.prioritized && indexOfNetwork(*format.prioritized, network) >= 0) {
    // With priorities A, B and a queue holding B, a load by A gives A, B. A load by a lower
    // network goes behind those already waiting.
    if (sameNetwork(format.prioritized->front().get(), network)) pushFront(format.queue, network);
    else format.queue.push_back(network);
  }
  // After a lower network loaded, the top one is asked again.
  requestTopPriority(format);
}

void QZAdsManager::loadFailed(const Format& format, BasicAdNetwork* network) {
  if (!format.prioritized) return;
  const NetworkList& list = *format.prioritized;
  int failedIndex = indexOfNetwork(list, network);
  std::size_t next = static_cast<std::size_t>(failedIndex + 1);
  // With three networks, a failure at index 1 starts the search at 2. A failure at index 2 gives
  // next = 3, which equals the size, so it starts at 0. An unknown network has index -1 and also
  // starts at 0.
  std::size_t start = next < list.size() ? next : 0;
  // No wrap-around: a search that started below the top and finds no idle network requests nothing.
  for (std::size_t i = start; i < list.size(); ++i) {
    BasicAdNetwork* candidate = list[i].get();
    // Gone, loading and loaded networks are skipped; the first idle one gets the request and ends
    // the search, so one failure leads to at most one new request.
    if (!candidate || (candidate->*format.isRequested)() || (candidate->*format.isLoaded)()) continue;
    (candidate->*format.request)();
    return;
  }
}

void QZAdsManager::RequestTopPriorityInterstitial() { requestTopPriority(interstitials()); }
void QZAdsManager::RequestTopPriorityVideoAd() { requestTopPriority(videos()); }
void QZAdsManager::InterstitialLoadSuccess(BasicAdNetwork* p_adNetworkImplement) {
  loadSucceeded(interstitials(), p_adNetworkImplement);
}
void QZAdsManager::InterstitialLoadFailed(BasicAdNetwork* p_adNetworkImplement) {
  loadFailed(interstitials(), p_adNetworkImplement);
}
void QZAdsManager::VideoAdLoadSuccess(BasicAdNetwork* p_adNetworkImplement) {
  loadSucceeded(videos(), p_adNetworkImplement);
}
void QZAdsManager::VideoAdLoadFailed(BasicAdNetwork* p_adNetworkImplement) {
  loadFailed(videos(), p_adNetworkImplement);
}
void QZAdsManager::InterstitialCompleted() { RequestTopPriorityInterstitial(); }

// --- Interstitials -------------------------------------------------------------------------------

double QZAdsManager::gameTime() const { return engine().time().time(); }

// Shows an ad only if one is queued and the interval has passed. With the last one shown at 5.0, a
// request at 5.05 is refused and one at 5.2 passes. A refusal for pacing leaves the queue
// untouched.
void QZAdsManager::ShowInterstitialAd(bool showGameLoader, TapToContinueAction continueAction) {
  dropGone(interstitialQueue);
  if (interstitialQueue.empty()) {
    RequestTopPriorityInterstitial();
  } else {
    // The tolerance keeps a request exactly one interval later from failing on rounding.
    bool paced = timeInterstitialShown < 0 || gameTime() - timeInterstitialShown >= kMinInterstitialInterval - 1e-9;
    if (paced) {
      // The action is moved away here, so the return is needed to keep the fallback below from
      // using it.
      ShowInterstitialWorker(showGameLoader, std::move(continueAction));
      return;
    }
  }
  if (continueAction && showGameLoader) continueAction();
}

void QZAdsManager::ShowInterstitialWorker(bool showGameLoader, TapToContinueAction continueAction) {
  if (showGameLoader) ShowGameLoader(std::move(continueAction));
  dropGone(interstitialQueue);  // opening the popup runs screen hooks, which may have used the queue
  // The continuation has already been handed over or run by now, and the pacing clock stays as it
  // was because nothing was shown.
  if (interstitialQueue.empty()) return;
  interstitialQueue.front()->ShowInterstitialAd();
  interstitialQueue.erase(interstitialQueue.begin());
  // Relies on the adapter having cleared its flags during the show; otherwise the top network
  // would look busy and not be asked.
  RequestTopPriorityInterstitial();
  timeInterstitialShown = gameTime();
}

void QZAdsManager::ShowGameLoader(TapToContinueAction continueAction) {
  GameLoaderView* loader = nullptr;
  if (GUIManager* gui = GUIManager::Instance.get()) {
    gui->OpenScreenExplicitly(QZScreenName::GameLoader);
    // Stays null if the current panel is not a GameLoaderView, which leads to the same fallback as
    // having no GUIManager.
    loader = gui->currentPanelAs<GameLoaderView>();
  }
  // Without the popup nobody would ever run the continuation: run it now rather than strand the caller.
  if (loader) loader->Show(std::move(continueAction));
  else if (continueAction) continueAction();
}

// --- Rewarded videos -----------------------------------------------------------------------------

bool QZAdsManager::runsEditorTesting() const {
  return enableEditorTesting && engine().app().platform() == fb::RuntimePlatform::Editor;
}

void QZAdsManager::ShowVideoAd(RewardedVideoAction p_rewardedVideoCompleteAction,
                               RewardedVideoAction p_rewardedVideoNotAvailableAction) {
  // Both actions are replaced before any branch, so a new call discards whatever an earlier call
  // left stored.
  rewardedVideoCompleteAction = std::move(p_rewardedVideoCompleteAction);
  rewardedVideoNotAvailableAction = std::move(p_rewardedVideoNotAvailableAction);

  if (runsEditorTesting()) {
    // Runs a copy, so an action that calls ShowVideoAd again can replace the stored one without
    // destroying the function being executed.
    if (RewardedVideoAction complete = rewardedVideoCompleteAction) complete();  // stays stored
    return;
  }
  dropGone(videoAdQueue);
  if (!videoAdQueue.empty()) {
    videoAdQueue.front()->ShowVideoAd();
    // The entry is used up by the show; the network returns to the queue when it reports another
    // load.
    videoAdQueue.erase(videoAdQueue.begin());
    RequestTopPriorityVideoAd();
    return;
  }
  RequestTopPriorityVideoAd();
  // The load requested just above does not serve this call: the caller is told at once that no
  // video is available. A copy runs here too, for the same reason as above.
  if (RewardedVideoAction notAvailable = rewardedVideoNotAvailableAction) notAvailable();
}

void QZAdsManager::VideoAdCompleted(BasicAdNetwork* /*p_adNetworkImplement*/) {
  RequestTopPriorityVideoAd();
  // Taken out before it runs: one completed video pays at most once, and the reward may itself
  // ask for the next video.
  if (RewardedVideoAction complete = std::exchange(rewardedVideoCompleteAction, nullptr)) complete();
}

bool QZAdsManager::IsVideoAdAvailable() const {
  // A const method cannot drop gone entries, so it looks for one that is still alive instead of
  // testing for an empty queue.
  return std::any_of(videoAdQueue.begin(), videoAdQueue.end(), [](const auto& network) { return bool(network); });
}

// --- Banner and native ads -----------------------------------------------------------------------

void QZAdsManager::DestroyBannerAd() {
  if (bannerImplement) bannerImplement->DestroyBanner();
}

void QZAdsManager::ShowNativeAd() {
  if (nativeAdImplement) nativeAdImplement->ShowNativeAd();
}

void QZAdsManager::HideNativeAd() {
  if (nativeAdImplement) nativeAdImplement->HideNativeAd();
}

}  // namespace game
