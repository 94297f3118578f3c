#pragma once
// Asks the player for a store rating.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Kept across scene loads; the first live one is `Instance`, a later one destroys its object.
class QZRateManager : public fb::Component {
  FB_COMPONENT(QZRateManager)
 public:
  static fb::Ref<QZRateManager> Instance;

  static void describe(fb::TypeBuilder<QZRateManager>& t);

  void onCreate() override;

  /// Opens the rating popup of the current scene over the current screen and hands it the
  /// running app's identifier. Without a rating popup in the scene nothing opens (logged).
  void RateGame();
};

}  // namespace game
