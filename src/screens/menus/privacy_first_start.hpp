#pragma once
// Opens the privacy popup on the first start.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// On the first frame of the screen it sits on, opens the privacy popup over that screen while
/// the popup has never been shown (PRIVACY_POLICY_ID 0). The popup records its own showing, so
/// the player meets it once, on the first start.
class PrivacyPolicyFirstStart : public fb::Component {
  FB_COMPONENT(PrivacyPolicyFirstStart)
 public:
  static void describe(fb::TypeBuilder<PrivacyPolicyFirstStart>&) {}

  void onStart() override;
};

}  // namespace game
