#pragma once
// Turns a pointer gesture into a swipe up, down, left or right, announced to every listener.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

enum class QZSwipeType : int {
  None = 0,
  Up = 1,
  Down = 2,
  Left = 3,
  TopLeft = 4,
  BottomLeft = 5,
  Right = 6,
  TopRight = 7,
  BottomRight = 8,
};

enum class QZSwipeDetectionType : int {
  OnDrag = 0,     // evaluated every frame while the pointer is held
  OnMouseUp = 1,  // evaluated once, on release
};

/// Listeners of a swipe. A listener removed while the swipe is being announced is not called.
/// A listener added for a component goes when that component is gone, also when its engine
/// ends without destroy hooks, so a static event keeps no listener of a finished run.
class QZSwipeEvent {
 public:
  using Listener = std::function<void(QZSwipeType)>;
  /// Returns the id that removes it.
  std::uint64_t AddListener(Listener listener, fb::Component* owner = nullptr);
  void RemoveListener(std::uint64_t id);
  bool HasListeners();
  void Invoke(QZSwipeType swipe);

 private:
  struct Entry {
    std::uint64_t id;
    Listener listener;
    bool owned;
    fb::Ref<fb::Component> owner;
  };
  void pruneOrphans();
  std::vector<Entry> listeners_;
  std::uint64_t nextId_ = 1;
};

/// A gesture is a press, drags and a release. With a collider on its object the detector hears
/// only gestures that begin on the object; without one it polls the primary pointer over the
/// whole screen. A gesture at least `minSwipeLength` pixels long counts: right within 36° of
/// the horizontal, left likewise, up and down in between (an angle exactly on a border keeps the
/// last direction). Each gesture raises `OnSwiped` once (with `OnDrag` as soon as it is long
/// enough, with `OnMouseUp` on release); with `continuousDetection` another may follow 0.3 s
/// of scaled time later, measured from where the pointer is then. While `masterLock` is set
/// every detector ignores all input.
class QZSwipeDetector : public fb::Component {
  FB_COMPONENT(QZSwipeDetector)
 public:
  static QZSwipeEvent OnSwiped;
  static bool masterLock;
  static void EnableSwipeDetector() { masterLock = false; }
  static void DisableSwipeDetector() { masterLock = true; }

  float minSwipeLength = 50;  // screen pixels
  QZSwipeDetectionType detectionType = QZSwipeDetectionType::OnDrag;
  bool continuousDetection = false;
  fb::Vec2 fingerStart{0, 0};
  fb::Vec2 fingerEnd{0, 0};
  fb::Vec2 currentSwipe{0, 0};
  QZSwipeType swipeDirection = QZSwipeType::None;
  bool isSwipeLocked = false;
  bool isOnCollider = false;

  static void describe(fb::TypeBuilder<QZSwipeDetector>& t);

  void onCreate() override;
  void onUpdate() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;

 private:
  void press();
  void drag();
  void release();
  void evaluate();
  void handleSwipe();
  fb::Vec2 pointer() const;
  fb::Routine HandleContinuous();
};

}  // namespace game

FB_ENUM(game::QZSwipeType, FB_ENUM_VALUE(game::QZSwipeType, None), FB_ENUM_VALUE(game::QZSwipeType, Up),
        FB_ENUM_VALUE(game::QZSwipeType, Down), FB_ENUM_VALUE(game::QZSwipeType, Left),
        FB_ENUM_VALUE(game::QZSwipeType, TopLeft), FB_ENUM_VALUE(game::QZSwipeType, BottomLeft),
        FB_ENUM_VALUE(game::QZSwipeType, Right), FB_ENUM_VALUE(game::QZSwipeType, TopRight),
        FB_ENUM_VALUE(game::QZSwipeType, BottomRight))
FB_ENUM(game::QZSwipeDetectionType, FB_ENUM_VALUE(game::QZSwipeDetectionType, OnDrag),
        FB_ENUM_VALUE(game::QZSwipeDetectionType, OnMouseUp))
