#pragma once
// A task object finished by tapping the on-screen hand button.
#include <string>

#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Sits on a task object with an Animator. The sequencer arms it when a task with
/// `canShowHandButton` starts; a tap on the shared hand button (`GameManager::button_Hand`) then
/// sets the task's animator bool, advances the task list when `canGotoNext`, and hides the button.
class HandButton : public fb::Component {
  FB_COMPONENT(HandButton)
 public:
  bool canGotoNext = false;  // whether tapping the hand button advances the task list

  static void describe(fb::TypeBuilder<HandButton>& t);

  /// Shows the shared hand button, removes every click listener code added to it and adds exactly
  /// one: `HandButtonClicked(animationName, animationStatus)` on this object. Without a game
  /// controller or hand button the step is skipped (logged). Virtual so level tests can observe
  /// the arming.
  virtual void Button_HandClicked(std::string animationName, bool animationStatus);

  /// The tap: without an Animator on this object nothing happens and the button keeps waiting.
  void HandButtonClicked(const std::string& animationName, bool animationStatus);
};

}  // namespace game
