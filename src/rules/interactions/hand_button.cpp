#include "interactions/hand_button.hpp"

namespace game {

void HandButton::describe(fb::TypeBuilder<HandButton>& t) { t.FB_FIELD(canGotoNext); }

void HandButton::Button_HandClicked(std::string /*animationName*/, bool /*animationStatus*/) {}

FB_REGISTER_COMPONENT(HandButton)

}  // namespace game
