/*
 * Connects a page's canvas to the game: browser callbacks queue InputEvents in pending_,
 * pollEvents hands them over, and present draws. Touch and mouse share one primary pointer,
 * tracked by primarySlot_ and mouseHeld_, so that only one of them holds it at a time.
 * drawableSize stores the canvas's measurements, which the coordinate conversions and present then
 * use, so it has to be called again for a resize to take effect.
 */
#include "platform/web/web_window.hpp"

#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/gl/gl_renderer.hpp"

namespace fb {

namespace {

using Kind = InputEvent::Kind;

InputEvent at(Kind kind, Vec2 position, int touchId = 0) { return InputEvent::at(kind, position, touchId); }
InputEvent valued(Kind kind, float value) { return InputEvent::valued(kind, value); }

InputEvent key(Kind kind, std::string name) {
  InputEvent e = valued(kind, 0);
  e.name = std::move(name);
  return e;
}

// The key's place on the keyboard (KeyboardEvent.code) in the names the desktop gives it, so
// WASD and the input scripts' names mean the same keys: "KeyW" "w", "ArrowLeft" "left".
std::string keyName(const std::string& code) {
  // std::tolower is undefined for negative values, hence the unsigned char parameter.
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
  };
  if (code.size() == 4 && code.rfind("Key", 0) == 0) return lower(code.substr(3));
  if (code.size() == 6 && code.rfind("Digit", 0) == 0) return code.substr(5);
  if (code.rfind("Arrow", 0) == 0) return lower(code.substr(5));
  // The side moves to the front: "ShiftLeft" becomes "left shift" and "ControlRight" becomes
  // "right ctrl".
  for (const char* side : {"Left", "Right"}) {
    const std::string suffix = side;
    for (const char* modifier : {"Shift", "Control", "Alt"}) {
      if (code == std::string(modifier) + suffix) {
        const std::string name = std::string(modifier) == "Control" ? "ctrl" : lower(modifier);
        return lower(suffix) + " " + name;
      }
    }
  }
  if (code == "Enter") return "return";
  return lower(code);
}

// Keys the game reads; the page keeps the others (reload, developer tools, zoom).
bool gameKey(const std::string& name) {
  // A single character covers the letters and digits that keyName shortens; the search for "shift"
  // matches both sides.
  return name.size() == 1 || name == "left" || name == "right" || name == "up" || name == "down" ||
         name == "space" || name == "escape" || name == "return" || name.find("shift") != std::string::npos;
}

WebWindow* self(void* user) { return static_cast<WebWindow*>(user); }

EM_BOOL touchCallback(int type, const EmscriptenTouchEvent* e, void* user) {
  self(user)->onTouch(type, *e);
  return EM_TRUE;  // no made-up mouse events, no scrolling or zooming the page
}

EM_BOOL mouseCallback(int type, const EmscriptenMouseEvent* e, void* user) {
  self(user)->onMouse(type, *e);
  return EM_TRUE;
}

EM_BOOL keyCallback(int type, const EmscriptenKeyboardEvent* e, void* user) {
  if (e->repeat) return EM_TRUE;
  const std::string name = keyName(e->code);
  // EM_FALSE leaves the browser's own action for the key in place.
  if (name.empty() || !gameKey(name)) return EM_FALSE;
  self(user)->onKey(type == EMSCRIPTEN_EVENT_KEYDOWN, e->code);
  return EM_TRUE;
}

EM_BOOL wheelCallback(int, const EmscriptenWheelEvent* e, void* user) {
  // A notch is about 100 pixels or 3 lines; upward is positive, as the desktop's wheel reads.
  const double perStep = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
  // The browser's deltaY grows downward, hence the sign: -100 pixels gives 1 step, and 3 lines
  // down gives -1.
  self(user)->onWheel(-e->deltaY / perStep);
  return EM_TRUE;
}

EM_BOOL visibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  self(user)->onVisibility(!e->hidden);
  return EM_FALSE;
}

}  // namespace

std::unique_ptr<WebWindow> WebWindow::create(const WebWindowOptions& options, std::string& error) {
  std::unique_ptr<WebWindow> window(new WebWindow());
  window->canvas_ = options.canvas;
  const char* canvas = window->canvas_.c_str();
  EmscriptenWebGLContextAttributes attributes;
  // Fills in every default, so it has to run before the fields below are set.
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // Without an alpha channel the canvas is opaque, and the page behind it cannot show through.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;  // none is used
  attributes.antialias = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  window->context_ = emscripten_webgl_create_context(canvas, &attributes);
  if (window->context_ <= 0) {
    error = "this browser offers no WebGL 2 on " + window->canvas_;
    return nullptr;
  }
  // GL calls go to the current context, so this must precede the renderer's creation.
  emscripten_webgl_make_context_current(window->context_);
  window->drawableSize();
  window->renderer_ = GlRenderer::create(options.fontPath, error);
  if (!window->renderer_) return nullptr;

  // The callbacks keep this raw pointer. It stays valid when the unique_ptr is moved, since the
  // window itself does not move, and the destructor removes the listeners.
  void* user = window.get();
  emscripten_set_touchstart_callback(canvas, user, EM_TRUE, touchCallback);
  emscripten_set_touchmove_callback(canvas, user, EM_TRUE, touchCallback);
  emscripten_set_touchend_callback(canvas, user, EM_TRUE, touchCallback);
  emscripten_set_touchcancel_callback(canvas, user, EM_TRUE, touchCallback);
  emscripten_set_mousedown_callback(canvas, user, EM_TRUE, mouseCallback);
  emscripten_set_mousemove_callback(canvas, user, EM_TRUE, mouseCallback);
  // Listens on the whole window so that a drag released outside the canvas still ends.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, mouseCallback);
  emscripten_set_wheel_callback(canvas, user, EM_TRUE, wheelCallback);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, keyCallback);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, keyCallback);
  emscripten_set_visibilitychange_callback(user, EM_TRUE, visibilityCallback);
  // A page opened in a background tab sends no change event at first, so the starting state is
  // asked for.
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) window->visible_ = !visibility.hidden;
  return window;
}

WebWindow::~WebWindow() {
  // Removes every HTML5 handler the program has registered, not just this window's. It comes first
  // so no callback reaches a half-destroyed window; the renderer then goes while its context still
  // exists.
  emscripten_html5_remove_all_event_listeners();
  renderer_.reset();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

Vec2 WebWindow::drawableSize() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssWidth, &cssHeight);
  const double ratio = std::max(emscripten_get_device_pixel_ratio(), 0.5);
  // A canvas 390 units wide at ratio 3 gets 1170 pixels. The minimum of 1 keeps a collapsed canvas
  // from giving an empty drawing buffer.
  const int width = std::max(1, int(std::lround(cssWidth * ratio)));
  const int height = std::max(1, int(std::lround(cssHeight * ratio)));
  // Setting a canvas's size clears it, even to the same value, so this is done only on a change.
  if (float(width) != size_.x || float(height) != size_.y) emscripten_set_canvas_element_size(canvas_.c_str(), width, height);
  size_ = Vec2(float(width), float(height));
  cssSize_ = Vec2(float(cssWidth), float(cssHeight));
  return size_;
}

// Page units (origin top left) to drawable pixels (origin bottom left), at the pixel's centre.
Vec2 WebWindow::toDrawable(double cssX, double cssY) const {
  // With a 400 x 300 canvas drawn at 800 x 600, page point (10, 20) becomes (21, 559). A side not
  // yet measured uses scale 1 instead of dividing by zero.
  const float sx = cssSize_.x > 0 ? size_.x / cssSize_.x : 1, sy = cssSize_.y > 0 ? size_.y / cssSize_.y : 1;
  return {(float(cssX) + 0.5f) * sx, size_.y - (float(cssY) + 0.5f) * sy};
}

// Reverses the scale and the flip but keeps the half unit: (21, 559) in that example gives (10.5,
// 20.5).
Vec2 WebWindow::toPage(Vec2 drawable) const {
  const float sx = size_.x > 0 ? cssSize_.x / size_.x : 1, sy = size_.y > 0 ? cssSize_.y / size_.y : 1;
  return {drawable.x * sx, (size_.y - drawable.y) * sy};
}

void WebWindow::pollEvents(std::vector<InputEvent>& out) {
  // The release of the last poll's back press goes out before anything new, and a new press goes
  // out last, so presses in successive polls stay distinct. Several presses between two polls
  // count as one.
  if (backHeld_) {
    out.push_back(key(Kind::KeyUp, "escape"));
    backHeld_ = false;
  }
  out.insert(out.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
  pending_.clear();
  if (backPressed_) {
    out.push_back(key(Kind::KeyDown, "escape"));
    backPressed_ = false;
    backHeld_ = true;
  }
}

void WebWindow::onTouch(int eventType, const EmscriptenTouchEvent& e) {
  const bool begins = eventType == EMSCRIPTEN_EVENT_TOUCHSTART;
  const bool ends = eventType == EMSCRIPTEN_EVENT_TOUCHEND || eventType == EMSCRIPTEN_EVENT_TOUCHCANCEL;
  for (int i = 0; i < e.numTouches; ++i) {
    const EmscriptenTouchPoint& touch = e.touches[i];
    // The event lists the other fingers on the screen too; only the changed ones concern it.
    if (!touch.isChanged) continue;
    const Vec2 position = toDrawable(double(touch.targetX), double(touch.targetY));
    auto slot = std::find_if(fingers_.begin(), fingers_.end(),
                             [&](const FingerSlot& f) { return f.used && f.browserId == touch.identifier; });
    if (begins) {
      if (slot != fingers_.end()) continue;
      // The lowest free slot is taken: with ids 0 and 1 down, lifting 0 gives the next finger 0
      // again. Slots are never erased, so a held finger's id cannot shift.
      slot = std::find_if(fingers_.begin(), fingers_.end(), [](const FingerSlot& f) { return !f.used; });
      if (slot == fingers_.end()) slot = fingers_.insert(fingers_.end(), FingerSlot{});
      *slot = FingerSlot{touch.identifier, true, position};
      const int id = int(slot - fingers_.begin());
      pending_.push_back(at(Kind::TouchBegin, position, id));
      // Later fingers are touches only. When the primary finger lifts, none of those still down
      // takes over; the next new finger or mouse press does.
      if (primarySlot_ < 0 && !mouseHeld_) {
        primarySlot_ = id;
        pending_.push_back(at(Kind::PointerDown, position));
      }
      continue;
    }
    if (slot == fingers_.end()) continue;
    const int id = int(slot - fingers_.begin());
    slot->position = position;
    pending_.push_back(at(ends ? Kind::TouchEnd : Kind::TouchMove, position, id));
    if (id == primarySlot_) pending_.push_back(at(ends ? Kind::PointerUp : Kind::PointerMove, position));
    if (!ends) continue;
    slot->used = false;
    if (id == primarySlot_) primarySlot_ = -1;
  }
}

void WebWindow::onMouse(int eventType, const EmscriptenMouseEvent& e) {
  const Vec2 position = toDrawable(double(e.targetX), double(e.targetY));
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    pending_.push_back(at(Kind::PointerMove, position));
    return;
  }
  if (e.button != 0) return;
  const bool down = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
  // The equality test drops a release whose press was not taken here, such as one begun outside
  // the canvas or already ended by cancelPointers.
  if (down == mouseHeld_ || (down && primarySlot_ >= 0)) return;  // a finger already holds the pointer
  mouseHeld_ = down;
  pending_.push_back(at(down ? Kind::PointerDown : Kind::PointerUp, position));
}

void WebWindow::onKey(bool down, const std::string& code) { pending_.push_back(key(down ? Kind::KeyDown : Kind::KeyUp, keyName(code))); }

void WebWindow::onWheel(double steps) { pending_.push_back(valued(Kind::Scroll, float(steps))); }

// Like a phone sending the game to the background: whatever was held is let go.
void WebWindow::onVisibility(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // The releases are queued ahead of the focus event, so the game sees everything let go before it
  // loses focus.
  if (!visible) cancelPointers();
  pending_.push_back(valued(Kind::Focus, visible ? 1.0f : 0.0f));
}

void WebWindow::cancelPointers() {
  // Freeing the slots also means that a late touch end from the browser finds no match and is
  // ignored.
  for (std::size_t slot = 0; slot < fingers_.size(); ++slot) {
    if (!fingers_[slot].used) continue;
    pending_.push_back(at(Kind::TouchEnd, fingers_[slot].position, int(slot)));
    fingers_[slot].used = false;
  }
  // A freed slot keeps its last position, so it can still be read here. No position is stored for
  // the mouse, so its release is reported at Vec2(0).
  if (primarySlot_ >= 0 || mouseHeld_)
    pending_.push_back(at(Kind::PointerUp, primarySlot_ >= 0 ? fingers_[std::size_t(primarySlot_)].position : Vec2(0)));
  mouseHeld_ = false;
  primarySlot_ = -1;
}

void WebWindow::present(const RenderFrame& frame) {
  emscripten_webgl_make_context_current(context_);
  // Uses the size from the last drawableSize call and does not measure again.
  renderer_->draw(frame, int(size_.x), int(size_.y));
}

// No null check is needed, because create returns no window without a renderer.
void WebWindow::setSceneScale(float scale) { renderer_->setSceneScale(scale); }

}  // namespace fb
