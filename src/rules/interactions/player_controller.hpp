#pragma once
// The player character's hand and held-item controller.
//
// Minimal for now: it registers itself and holds the held item's kind; zone contacts and the
// hand button's actions are not built yet.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

enum class ITEMS : int { Monitor = 0, LCD = 1, Mobile = 2, Laptop = 3 };

class PlayerController : public fb::Component {
  FB_COMPONENT(PlayerController)
 public:
  /// The first PlayerController created; a later one neither replaces it nor is destroyed.
  static fb::Ref<PlayerController> Instance;

  ITEMS currentItem = ITEMS::Monitor;

  static void describe(fb::TypeBuilder<PlayerController>& t);

  void onCreate() override;
};

}  // namespace game

FB_ENUM(game::ITEMS, FB_ENUM_VALUE(game::ITEMS, Monitor), FB_ENUM_VALUE(game::ITEMS, LCD),
        FB_ENUM_VALUE(game::ITEMS, Mobile), FB_ENUM_VALUE(game::ITEMS, Laptop))
