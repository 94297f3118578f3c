/*
 * Turns a swipe in the wanted direction into one advance of the task list, then destroys its own
 * object. The listener is added on enabling and taken off on disabling, on destruction or by the
 * accepted swipe. A listener_ of 0 means none is registered, so stopListening() can run
 * repeatedly.
 */
#include "interactions/swipe_task_button.hpp"

#include "camera_input/qz_swipe_detector.hpp"
#include "level_play/level_advance.hpp"
#include "level_play/game_manager.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {

QZSwipeType swipeOf(SwipeType type) {
  switch (type) {
    case SwipeType::UP: return QZSwipeType::Up;
    case SwipeType::DOWN: return QZSwipeType::Down;
    case SwipeType::LEFT: return QZSwipeType::Left;
    case SwipeType::RIGHT: return QZSwipeType::Right;
  }
  return QZSwipeType::None;
}

bool gameHalted() {
  const GameManager* game = GameManager::Instance.get();
  return game && game->isPaused;
}

}  // namespace

void SwipeTaskButton::describe(fb::TypeBuilder<SwipeTaskButton>& t) { t.FB_FIELD(swipeType); }

void SwipeTaskButton::onEnable() {
  listener_ = QZSwipeDetector::OnSwiped.AddListener([this](QZSwipeType swipe) { swiped(swipe); }, this);
}

void SwipeTaskButton::swiped(QZSwipeType swipe) {
  if (swipe != swipeOf(swipeType) || gameHalted()) return;
  // Listening ends before the advance, so a further swipe cannot advance the list a second time.
  stopListening();
  advanceTaskList(*this);
  engine().world().destroy(&gameObject());
}

void SwipeTaskButton::onDisable() { stopListening(); }

void SwipeTaskButton::onDestroy() { stopListening(); }

void SwipeTaskButton::stopListening() {
  if (listener_) QZSwipeDetector::OnSwiped.RemoveListener(listener_);
  listener_ = 0;
}

FB_REGISTER_COMPONENT(SwipeTaskButton)

}  // namespace game
