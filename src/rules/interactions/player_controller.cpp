#include "interactions/player_controller.hpp"

#include "platform/singleton.hpp"

namespace game {

fb::Ref<PlayerController> PlayerController::Instance;

void PlayerController::describe(fb::TypeBuilder<PlayerController>& t) {
  t.FB_FIELD(currentItem);
}

void PlayerController::onCreate() {
  fb::registerIfVacant(Instance, *this);
}

FB_REGISTER_COMPONENT(PlayerController)

}  // namespace game
