#pragma once
// Raw input as a backend (window, input script) delivers it, before the engine interprets it.
#include <string>

#include "platform/math.hpp"

namespace fb {

struct InputEvent {
  enum class Kind {
    PointerDown,  // primary pointer (mouse button or first finger) went down at `position`
    PointerMove,
    PointerUp,
    TouchBegin,   // a finger `touchId` touched at `position`
    TouchMove,
    TouchEnd,
    KeyDown,      // `name`: "w", "a", "left", "escape", ...
    KeyUp,
    Axis,         // `name` set to `value` until changed
    Scroll,       // wheel delta in `value`
    Focus,        // `value` 1 gained, 0 lost
    Quit,
  };
  Kind kind = Kind::PointerMove;
  Vec2 position{0, 0};  // screen pixels, origin at the bottom left
  int touchId = 0;
  std::string name;
  float value = 0;

  /// A pointer or touch event at a screen position.
  static InputEvent at(Kind kind, Vec2 position, int touchId = 0) {
    InputEvent e;
    e.kind = kind;
    e.position = position;
    e.touchId = touchId;
    return e;
  }
  static InputEvent valued(Kind kind, float value) {
    InputEvent e;
    e.kind = kind;
    e.value = value;
    return e;
  }
};

}  // namespace fb
