#pragma once
// The interface through which the ads manager drives an ad network.
//
// A network is a component on the ads manager's scene object (or any object scene data points
// at). Networks are identified by their concrete class: the manager compares `typeid`, so two
// adapters of the same class count as one network.
//
// Every operation has a do-nothing base version and the four queries answer false, so an
// adapter overrides only what its network offers.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

class BasicAdNetwork : public fb::Component {
 public:
  /// Lets scene data refer to any adapter as a BasicAdNetwork. The type is not registered:
  /// scene data cannot add a bare BasicAdNetwork, only a concrete adapter.
  static const fb::TypeInfo& staticType() {
    static const fb::TypeInfo info = fb::makeTypeInfo<BasicAdNetwork>("BasicAdNetwork");
    return info;
  }
  static void describe(fb::TypeBuilder<BasicAdNetwork>&) {}

  virtual void InitializeAdNetwork() {}
  virtual void RequestBanner() {}
  virtual void RequestNativeAd() {}
  virtual void DestroyBanner() {}
  /// Starts an interstitial load unless one is under way.
  virtual void RequestInterstitial() {}
  /// Starts a rewarded-video load unless one is under way.
  virtual void RequestVideoAd() {}
  virtual void ShowNativeAd() {}
  virtual void HideNativeAd() {}
  /// Shows the loaded interstitial; the requested and loaded flags read false afterwards.
  virtual void ShowInterstitialAd() {}
  /// Shows the loaded rewarded video; the requested and loaded flags read false afterwards.
  virtual void ShowVideoAd() {}
  virtual void ShowForcedInterstitial() {}
  virtual void ShowForcedVideoAd() {}
  virtual bool IsInterstitialRequested() { return false; }
  virtual bool IsInterstitialLoaded() { return false; }
  virtual bool IsVideoAdRequested() { return false; }
  virtual bool IsVideoAdLoaded() { return false; }
};

}  // namespace game
