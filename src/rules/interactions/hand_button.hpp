#pragma once
// A task object finished by tapping the on-screen hand button.
//
// Minimal for now: the arming operation exists but does nothing yet.
#include <string>

#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

class HandButton : public fb::Component {
  FB_COMPONENT(HandButton)
 public:
  bool canGotoNext = false;  // whether tapping the hand button advances the task list

  static void describe(fb::TypeBuilder<HandButton>& t);

  /// Arms the shared hand button to play `animationName` := `animationStatus` on this object
  /// (not built yet: does nothing). Virtual so level tests can observe the arming.
  virtual void Button_HandClicked(std::string animationName, bool animationStatus);
};

}  // namespace game
