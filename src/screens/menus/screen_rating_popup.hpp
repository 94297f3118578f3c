#pragma once
// The store rating popup.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// The rating popup (screen name RatingPopUp). The player picks one to five stars; submitting
/// more than three opens the app's store page "market://details?id=<bundle id>", the app that
/// Show named (none yet: nothing opens, logged). The chosen stars are kept when the popup is
/// shown again. No button sound or haptic.
class Screen_RatingPopUp : public fb::Component {
  FB_COMPONENT(Screen_RatingPopUp)
 public:
  std::vector<fb::Ref<fb::Image>> stars;  // first star first
  std::shared_ptr<const fb::Sprite> starEmpty;
  std::shared_ptr<const fb::Sprite> starFull;

  static void describe(fb::TypeBuilder<Screen_RatingPopUp>& t);

  /// Remembers whose store page to open and shows every star empty.
  void Show(std::string pbundleID);
  /// Every star shows `starEmpty`.
  void Clear();
  /// The first `starNumber` stars (1 for the first) show `starFull`, the rest `starEmpty`.
  void Button_StarClicked(int starNumber);
  void Button_NotNowClicked();  // closes the popup
  /// Closes the popup; with more than three stars chosen, opens the store page.
  void Button_SubmitClicked();


 private:
  int starsGiven = 0;
  std::string bundleID;
};

}  // namespace game
