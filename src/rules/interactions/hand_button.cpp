/*
 * Makes one shared on-screen button act for the current task object. Arming shows the button and
 * swaps its code-added listeners for one bound to this component; the tap sets an animator bool,
 * hides the button and may advance the task list. The button is shared through the game manager,
 * so the object that armed it last receives the tap.
 */
#include "interactions/hand_button.hpp"

#include "level_play/level_advance.hpp"
#include "level_play/game_manager.hpp"
#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

namespace {

fb::Button* sharedHandButton() {
  // Null for a missing manager and for an unset button alike, so callers need one check.
  GameManager* game = GameManager::Instance.get();
  return game ? game->button_Hand.get() : nullptr;
}

}  // namespace

void HandButton::describe(fb::TypeBuilder<HandButton>& t) { t.FB_FIELD(canGotoNext); }

void HandButton::Button_HandClicked(std::string animationName, bool animationStatus) {
  fb::Button* button = sharedHandButton();
  if (!button) {
    engine().log(describeComponent(*this) + ": no GameManager.button_Hand to arm; the task waits for nothing");
    return;
  }
  button->gameObject().setActive(true);
  button->onClick.removeAllListeners();
  // The name and value are captured by copy because the tap comes long after this call has
  // returned.
  button->onClick.addListener([self = fb::Ref<HandButton>(this), animationName, animationStatus] {
    if (HandButton* hand = self.get()) hand->HandButtonClicked(animationName, animationStatus);
  });
  if (fb::Trace* t = engine().trace()) t->record("handButtonArmed", {{"object", gameObject().path()}});
}

void HandButton::HandButtonClicked(const std::string& animationName, bool animationStatus) {
  fb::Animator* animator = getComponent<fb::Animator>();
  if (!animator) return;
  animator->setBool(animationName, animationStatus);
  if (fb::Trace* t = engine().trace())
    t->record("handButtonTapped",
              {{"object", gameObject().path()}, {"parameter", animationName}, {"value", animationStatus}});
  // Hidden before the advance, so a next task that arms the button again leaves it shown.
  if (fb::Button* button = sharedHandButton()) button->gameObject().setActive(false);
  if (canGotoNext) advanceTaskList(*this);
}

FB_REGISTER_COMPONENT(HandButton)

}  // namespace game
