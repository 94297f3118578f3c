// How the window turns SDL's events into the engine's raw input. Events are pushed into SDL's queue
// as the system would deliver them, then read back through the window. Needs a display.
#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop/desktop_window.hpp"

namespace fb {
namespace {

using Kind = InputEvent::Kind;

class DesktopWindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the tests may use window_
    // without checking it.
    if (!DesktopWindow::displayAvailable()) GTEST_SKIP() << "no display to open a window on; run under xvfb-run";
    DesktopWindowOptions options;
    options.width = 640;
    options.height = 360;
    std::string error;
    window_ = DesktopWindow::create(options, error);
    ASSERT_TRUE(window_) << error;
    // Let the system's own events about the new window (shown, entered, focus) arrive and go.
    std::vector<InputEvent> ignored;
    // Twenty rounds of 10 ms give the system about 0.2 s. Events arriving later would mix with the
    // pushed ones and break the exact comparisons.
    for (int i = 0; i < 20; ++i) {
      SDL_Delay(10);
      window_->pollEvents(ignored);
    }
    // Window units and drawable pixels differ on high-density displays, so both sizes are kept and
    // the expected positions are scaled between them.
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &windowSize_.x, &windowSize_.y);
    drawable_ = window_->drawableSize();
  }

  // SDL copies the event into its queue, so pushing a local copy is enough.
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  // `which` names the mouse. SDL_TOUCH_MOUSEID there marks an event SDL made up from a touch.
  static SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
  }
  static SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
  }
  // x and y are fractions of the window from its top left, 0 to 1, not pixels. `device` set to
  // SDL_MOUSE_TOUCHID marks a touch SDL made up from the mouse.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event key(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event windowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  }

  // What the window reports for the pushed events, less focus changes the system may add.
  std::vector<InputEvent> poll(bool keepFocus = false) {
    std::vector<InputEvent> out;
    window_->pollEvents(out);
    // A focus change can come from the desktop at any moment, so tests that are not about focus
    // leave it out.
    if (!keepFocus) std::erase_if(out, [](const InputEvent& e) { return e.kind == Kind::Focus; });
    return out;
  }

  // Window units, origin top left, to drawable pixels, origin bottom left, at the pixel's centre.
  Vec2 pixel(int x, int y) const {
    Vec2 scale = drawable_ / Vec2(windowSize_);
    // With window and drawable both 640x360, (100, 50) becomes (100.5, 309.5).
    return {(float(x) + 0.5f) * scale.x, drawable_.y - (float(y) + 0.5f) * scale.y};
  }

  std::unique_ptr<DesktopWindow> window_;
  glm::ivec2 windowSize_{0, 0};
  Vec2 drawable_{0, 0};
};

// The matchers compare positions with ==, without tolerance. Expected values must come out
// identical to the window's own arithmetic, which is why the finger tests use fractions such as
// 0.25 that binary floats hold exactly.
MATCHER_P2(IsEvent, kind, position, "") { return arg.kind == kind && arg.position == position; }
MATCHER_P3(IsTouch, kind, id, position, "") {
  return arg.kind == kind && arg.touchId == id && arg.position == position;
}
MATCHER_P2(IsKey, kind, name, "") { return arg.kind == kind && arg.name == name; }
MATCHER_P2(IsValue, kind, value, "") { return arg.kind == kind && arg.value == value; }

TEST_F(DesktopWindowInputTest, TheLeftMouseButtonIsThePointerInDrawablePixelsFromTheBottomLeft) {
  push(mouseMotion(10, 20));
  push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
  // The right button is pressed and released while the left is held. It must add no events and
  // must not end the left button's press.
  push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_RIGHT));
  push(mouseButton(SDL_MOUSEBUTTONUP, 100, 50, SDL_BUTTON_RIGHT));
  push(mouseButton(SDL_MOUSEBUTTONUP, 639, 359));
  EXPECT_THAT(poll(), ::testing::ElementsAre(IsEvent(Kind::PointerMove, pixel(10, 20)),
                                             IsEvent(Kind::PointerDown, pixel(100, 50)),
                                             IsEvent(Kind::PointerUp, pixel(639, 359))));
  // Checks the helper itself: row 359 of 360 is the lowest, so its centre lies half a window unit
  // above the bottom edge.
  EXPECT_EQ(pixel(0, 359), Vec2(0.5f, 0.5f) * drawable_ / Vec2(windowSize_)) << "the bottom left pixel";
}

TEST_F(DesktopWindowInputTest, FingersAreTouchesAndTheFirstOneAlsoThePointer) {
  push(finger(SDL_FINGERDOWN, 501, 0.25f, 0.75f));
  push(finger(SDL_FINGERDOWN, 777, 0.5f, 0.5f));
  push(finger(SDL_FINGERMOTION, 501, 0.5f, 0.25f));
  // Lifting the first finger frees id 0 and the pointer, but the finger still down does not
  // inherit them: it keeps id 1 and stays a plain touch to its end.
  push(finger(SDL_FINGERUP, 501, 0.5f, 0.25f));
  push(finger(SDL_FINGERDOWN, 901, 1.0f, 0.0f));  // takes the freed id 0 and the pointer
  push(finger(SDL_FINGERUP, 777, 0.5f, 0.5f));
  // SDL counts y from the top and the window from the bottom, so a finger at (0.25, 0.75) is
  // expected at (0.25, 0.25) of the drawable.
  const Vec2 quarter = drawable_ * Vec2(0.25f, 0.25f), middle = drawable_ * 0.5f;
  const Vec2 upper = drawable_ * Vec2(0.5f, 0.75f), topRight = drawable_;
  EXPECT_THAT(poll(), ::testing::ElementsAre(
                          IsTouch(Kind::TouchBegin, 0, quarter), IsEvent(Kind::PointerDown, quarter),
                          IsTouch(Kind::TouchBegin, 1, middle),
                          IsTouch(Kind::TouchMove, 0, upper), IsEvent(Kind::PointerMove, upper),
                          IsTouch(Kind::TouchEnd, 0, upper), IsEvent(Kind::PointerUp, upper),
                          IsTouch(Kind::TouchBegin, 0, topRight), IsEvent(Kind::PointerDown, topRight),
                          IsTouch(Kind::TouchEnd, 1, middle)));
}

TEST_F(DesktopWindowInputTest, EventsSdlMakesUpFromTheOtherDeviceAreDropped) {
  push(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  // SDL can send mouse events that mirror a finger. Taking them too would press the pointer twice
  // for one tap.
  push(mouseMotion(320, 180, SDL_TOUCH_MOUSEID));
  push(mouseButton(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  push(mouseButton(SDL_MOUSEBUTTONUP, 320, 180, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  push(finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
  // The reverse case: a finger made up from the mouse, which the window already reports as the
  // pointer.
  push(finger(SDL_FINGERDOWN, 6, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
  std::vector<InputEvent> events = poll();
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(events.size(), 4u) << "one tap: a touch and a pointer press, each once";
  EXPECT_EQ(events[0].kind, Kind::TouchBegin);
  EXPECT_EQ(events[1].kind, Kind::PointerDown);
  EXPECT_EQ(events[2].kind, Kind::TouchEnd);
  EXPECT_EQ(events[3].kind, Kind::PointerUp);
}

TEST_F(DesktopWindowInputTest, KeysAreNamedByTheirPlaceOnTheKeyboard) {
  const std::pair<SDL_Scancode, const char*> keys[] = {
      {SDL_SCANCODE_W, "w"},         {SDL_SCANCODE_A, "a"},         {SDL_SCANCODE_S, "s"},
      {SDL_SCANCODE_D, "d"},         {SDL_SCANCODE_LEFT, "left"},   {SDL_SCANCODE_RIGHT, "right"},
      {SDL_SCANCODE_UP, "up"},       {SDL_SCANCODE_DOWN, "down"},   {SDL_SCANCODE_ESCAPE, "escape"},
      {SDL_SCANCODE_SPACE, "space"}, {SDL_SCANCODE_RETURN, "return"},
  };
  // Every key is polled on its own, so a wrong name is traced to its key and cannot upset the next
  // one.
  for (auto [scancode, name] : keys) {
    SCOPED_TRACE(name);
    push(key(SDL_KEYDOWN, scancode));
    push(key(SDL_KEYDOWN, scancode, 1));  // the key repeating while held adds nothing
    push(key(SDL_KEYUP, scancode));
    EXPECT_THAT(poll(), ::testing::ElementsAre(IsKey(Kind::KeyDown, name), IsKey(Kind::KeyUp, name)));
  }
}

TEST_F(DesktopWindowInputTest, TheWheelScrolls) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  // Both the whole and the precise amount are set to 2, so the event is consistent whichever one
  // is read.
  wheel.wheel.preciseY = 2;
  push(wheel);
  // The amount stays 2; only the direction changes. The window must turn the sign itself, giving
  // -2.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  push(wheel);
  EXPECT_THAT(poll(), ::testing::ElementsAre(IsValue(Kind::Scroll, 2.0f), IsValue(Kind::Scroll, -2.0f)));
}

TEST_F(DesktopWindowInputTest, FocusMinimisingAndClosingAreReported) {
  push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  // Minimising counts as losing focus and restoring as gaining it. The second restore finds the
  // window already focused and adds nothing.
  push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  push(windowEvent(SDL_WINDOWEVENT_RESTORED));
  push(windowEvent(SDL_WINDOWEVENT_RESTORED));  // restoring a maximised window is no focus change
  push(windowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_THAT(poll(true), ::testing::ElementsAre(IsValue(Kind::Focus, 0.0f), IsValue(Kind::Focus, 1.0f),
                                                 IsValue(Kind::Focus, 0.0f), IsValue(Kind::Focus, 1.0f),
                                                 IsValue(Kind::Quit, 0.0f)));
}

TEST_F(DesktopWindowInputTest, LosingFocusLetsGoOfWhatWasHeld) {
  push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
  // The mouse already holds the pointer, so this finger begins a touch without a second
  // PointerDown.
  push(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
  // Releases come before the focus change: the touch ends, the pointer goes up, then Focus is
  // reported. Without them a press would stay held, since its real release may go to another
  // window.
  push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  push(mouseButton(SDL_MOUSEBUTTONUP, 100, 100));  // a late release of the let-go button is ignored
  std::vector<Kind> kinds;
  for (const InputEvent& e : poll(true)) kinds.push_back(e.kind);
  EXPECT_THAT(kinds, ::testing::ElementsAre(Kind::PointerDown, Kind::TouchBegin, Kind::TouchEnd, Kind::PointerUp,
                                            Kind::Focus));
}

}  // namespace
}  // namespace fb
