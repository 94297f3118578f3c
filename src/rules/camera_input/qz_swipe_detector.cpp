/*
 * Recognises swipes in four directions and announces them through one static event shared by all
 * detectors. A press stores the start point, and a drag or a release, depending on detectionType,
 * measures from there, picks a direction and hands it to handleSwipe. isSwipeLocked then limits a
 * gesture to one announcement until the release, or the continuous routine, clears it. Input comes
 * either from polling in onUpdate or from the pointer callbacks, chosen by isOnCollider, so a
 * gesture is not handled twice.
 */
#include "camera_input/qz_swipe_detector.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"

namespace game {

QZSwipeEvent QZSwipeDetector::OnSwiped;
bool QZSwipeDetector::masterLock = false;

// --- The event --------------------------------------------------------------------------------

std::uint64_t QZSwipeEvent::AddListener(Listener listener, fb::Component* owner) {
  // Whether there was an owner is stored separately, because a destroyed owner reads as null just
  // like one never given.
  listeners_.push_back(Entry{nextId_, std::move(listener), owner != nullptr, owner});
  return nextId_++;
}

void QZSwipeEvent::RemoveListener(std::uint64_t id) {
  std::erase_if(listeners_, [id](const Entry& entry) { return entry.id == id; });
}

void QZSwipeEvent::pruneOrphans() {
  std::erase_if(listeners_, [](const Entry& entry) { return entry.owned && !entry.owner; });
}

bool QZSwipeEvent::HasListeners() {
  pruneOrphans();
  return !listeners_.empty();
}

void QZSwipeEvent::Invoke(QZSwipeType swipe) {
  pruneOrphans();
  // Iterates over a snapshot of ids, since listeners may add or remove entries while they run. One
  // added during the call waits for the next swipe.
  std::vector<std::uint64_t> ids;
  for (const Entry& entry : listeners_) ids.push_back(entry.id);
  for (std::uint64_t id : ids) {
    // Looked up again each time: an earlier listener may have removed this one or destroyed its
    // owner.
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Entry& entry) { return entry.id == id; });
    if (it == listeners_.end() || (it->owned && !it->owner)) continue;
    Listener listener = it->listener;  // a copy: the listener may remove itself while it runs
    listener(swipe);
  }
}

// --- The detector -----------------------------------------------------------------------------

void QZSwipeDetector::describe(fb::TypeBuilder<QZSwipeDetector>& t) {
  t.FB_FIELD(minSwipeLength)
      .FB_FIELD(detectionType)
      .FB_FIELD(continuousDetection)
      .FB_FIELD(fingerStart)
      .FB_FIELD(fingerEnd)
      .FB_FIELD(currentSwipe)
      .FB_FIELD(swipeDirection)
      .FB_FIELD(isSwipeLocked)
      .FB_FIELD(isOnCollider);
}

void QZSwipeDetector::onCreate() {
  if (getComponent<fb::Collider>()) isOnCollider = true;
}

void QZSwipeDetector::onUpdate() {
  if (isOnCollider || masterLock) return;
  const fb::Input& input = engine().input();
  // Press comes first so that a drag in the same frame measures from the new start point.
  if (input.pointerWentDown()) press();
  if (input.pointerHeld()) drag();
  if (input.pointerWentUp()) release();
}

void QZSwipeDetector::onPointerDown() {
  if (isOnCollider) press();
}

void QZSwipeDetector::onPointerDrag() {
  if (isOnCollider) drag();
}

void QZSwipeDetector::onPointerUp() {
  if (isOnCollider) release();
}

fb::Vec2 QZSwipeDetector::pointer() const { return engine().input().pointerPosition(); }

void QZSwipeDetector::press() {
  if (masterLock) return;
  fingerStart = fingerEnd = pointer();
}

void QZSwipeDetector::drag() {
  if (!masterLock && detectionType == QZSwipeDetectionType::OnDrag) evaluate();
}

void QZSwipeDetector::release() {
  if (masterLock) return;
  // Evaluation has to precede the reset below, which clears the direction and the lock it relies
  // on.
  if (detectionType == QZSwipeDetectionType::OnMouseUp) evaluate();
  swipeDirection = QZSwipeType::None;
  isSwipeLocked = false;
}

void QZSwipeDetector::evaluate() {
  if (masterLock) return;
  fingerEnd = pointer();
  currentSwipe = fingerEnd - fingerStart;
  // A short movement returns without taking the lock, so a drag can still grow into a swipe.
  if (glm::length(currentSwipe) < minSwipeLength) {
    swipeDirection = QZSwipeType::None;
    return;
  }
  // The angle is in units of pi, from -1 to 1. A movement of (100, 100) gives 0.25 and counts as
  // Up, while (100, 50) gives about 0.15 and counts as Right. Up and Down thus span 108 degrees
  // each, Left and Right 72.
  const float a = std::atan2(currentSwipe.y, currentSwipe.x) / std::numbers::pi_v<float>;
  if (a > 0.2f && a < 0.8f) swipeDirection = QZSwipeType::Up;
  else if (a > -0.8f && a < -0.2f) swipeDirection = QZSwipeType::Down;
  else if (a < -0.8f || a > 0.8f) swipeDirection = QZSwipeType::Left;
  else if (a > -0.2f && a < 0.2f) swipeDirection = QZSwipeType::Right;
  handleSwipe();
}

void QZSwipeDetector::handleSwipe() {
  if (masterLock || isSwipeLocked) return;
  // Locked before the listeners run, and also when nobody listens.
  isSwipeLocked = true;
  if (swipeDirection == QZSwipeType::None) return;
  if (OnSwiped.HasListeners()) {
    if (fb::Trace* t = engine().trace())
      t->record("swiped", {{"object", gameObject().path()}, {"direction", std::string(fb::enumName(swipeDirection))}});
    OnSwiped.Invoke(swipeDirection);
    engine().log("Swiped Now");
  }
  if (continuousDetection) startRoutine(HandleContinuous());
}

fb::Routine QZSwipeDetector::HandleContinuous() {
  co_await fb::WaitSeconds(0.3);
  swipeDirection = QZSwipeType::None;
  isSwipeLocked = false;
  // Starts the next measurement at the pointer's present position, so a finger still held must
  // travel the full minimum length again.
  press();
}

FB_REGISTER_COMPONENT(QZSwipeDetector)

}  // namespace game
