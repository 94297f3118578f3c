#pragma once
// The privacy popup.
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// The privacy popup (screen name PrivacyPolicy); scene data decides when it opens. Each showing
/// marks PRIVACY_POLICY_ID as 1 and offers the accept button while `AppDataManager::isPrivacyAccept`
/// is set, the close button otherwise.
class Screen_PrivacyPolicy : public fb::Component {
  FB_COMPONENT(Screen_PrivacyPolicy)
 public:
  fb::Ref<fb::Button> button_Accept;
  fb::Ref<fb::Button> button_Close;

  static void describe(fb::TypeBuilder<Screen_PrivacyPolicy>& t);

  /// Time scale 1, the shown mark, and exactly one of the two buttons.
  void onEnable() override;
  void Button_Back();  // closes the popup
};

}  // namespace game
