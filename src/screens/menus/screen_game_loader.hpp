#pragma once
// The game loader popup shown before an interstitial.
#include <string>

#include "ads/ad_actions.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "ui_framework/screen_views.hpp"

namespace game {

/// The game loader popup (screen name GameLoader). The ads manager opens it and then hands it
/// the continuation to run when the player goes on; each showing starts without one.
class Screen_GameLoader : public fb::Component, public GameLoaderView {
  FB_COMPONENT(Screen_GameLoader)
 public:
  std::string titleName;  // written into the top bar when shown

  static void describe(fb::TypeBuilder<Screen_GameLoader>& t);

  /// Clears the continuation and writes the title.
  void onEnable() override;
  /// Stores the continuation; the ads manager calls it right after opening the popup.
  void Show(TapToContinueAction continueAction) override;
  /// With a continuation: runs it and nothing else (closing the popup is up to it). Without:
  /// the button sound and back.
  void LaterBtnClicked();

 private:
  TapToContinueAction continueAction;
};

}  // namespace game
