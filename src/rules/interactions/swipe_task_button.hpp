#pragma once
// The swipe button of a swipe task: the game controller creates it from a template when the task
// starts (`GameManager::Show_SwipeButton`); the right swipe finishes the task.
#include <cstdint>

#include "camera_input/qz_swipe_detector.hpp"
#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Sits on a swipe button template next to a QZSwipeDetector (any detector will do: it listens
/// to `QZSwipeDetector::OnSwiped`). A swipe in the direction of `swipeType` advances the level
/// once and removes the button; any other direction does nothing. While the game is paused or
/// the level has failed (the pause or fail screen is over it) swipes are ignored.
class SwipeTaskButton : public fb::Component {
  FB_COMPONENT(SwipeTaskButton)
 public:
  SwipeType swipeType = SwipeType::UP;

  static void describe(fb::TypeBuilder<SwipeTaskButton>& t);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void swiped(QZSwipeType swipe);
  void stopListening();
  std::uint64_t listener_ = 0;
};

}  // namespace game
