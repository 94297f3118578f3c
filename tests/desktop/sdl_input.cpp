/*
 * Picks the SDL event by the kind of input first and by the device second, then pushes it on SDL's
 * queue. Keys are looked up by SDL's name for them, fingers are placed as fractions of the
 * drawable, and mouse positions are scaled to window units. A refused input returns its message
 * before anything is pushed.
 */
#include "desktop/sdl_input.hpp"

#include <SDL2/SDL.h>

namespace fb::test {

namespace {
using Kind = InputEvent::Kind;

/// The window's coordinates of a drawable pixel (origin bottom left), as SDL reports a mouse.
SDL_Point windowPoint(Vec2 p, const DesktopWindow& window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
  const Vec2 drawable = window.drawableSize();
  // Scales and flips y. With a 1280x720 drawable in a 640x360 window, (200, 620) becomes (100,
  // 50). The casts drop fractions.
  return {int(p.x * float(w) / drawable.x), int((drawable.y - p.y) * float(h) / drawable.y)};
}

bool isPointer(Kind kind) { return kind == Kind::PointerDown || kind == Kind::PointerMove || kind == Kind::PointerUp; }
}  // namespace

std::string pushAsDevice(const InputEvent& e, Device device, const DesktopWindow& window) {
  SDL_Event s{};
  if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) {
    if (device != Device::MouseAndKeys) return "a touch screen has no keys: walk with the stick";
    s.type = e.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
    s.key.keysym.scancode = SDL_GetScancodeFromName(e.name.c_str());
    if (s.key.keysym.scancode == SDL_SCANCODE_UNKNOWN) return "no key is called '" + e.name + "'";
  } else if (!isPointer(e.kind)) {
    return "a script made an event no device sends";
  } else if (device == Device::Touch) {
    const Vec2 drawable = window.drawableSize();
    s.type = e.kind == Kind::PointerDown ? SDL_FINGERDOWN : e.kind == Kind::PointerUp ? SDL_FINGERUP : SDL_FINGERMOTION;
    // The ids stay the same for down, move and up, so the three read as one finger.
    s.tfinger.touchId = 1;
    s.tfinger.fingerId = 7;
    s.tfinger.x = e.position.x / drawable.x;
    // SDL gives finger positions as 0 to 1 from the top left, hence the flip.
    s.tfinger.y = 1 - e.position.y / drawable.y;
  } else if (e.kind == Kind::PointerMove) {
    const SDL_Point p = windowPoint(e.position, window);
    s.type = SDL_MOUSEMOTION;
    s.motion.x = p.x;
    s.motion.y = p.y;
  } else {
    const SDL_Point p = windowPoint(e.position, window);
    s.type = e.kind == Kind::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    s.button.button = SDL_BUTTON_LEFT;
    s.button.x = p.x;
    s.button.y = p.y;
  }
  // SDL_PushEvent returns 1 on success, 0 when an event filter drops the event and a negative
  // number on error, so both other outcomes count as refusals.
  if (SDL_PushEvent(&s) != 1) return std::string("SDL refused the event: ") + SDL_GetError();
  return "";
}

}  // namespace fb::test
