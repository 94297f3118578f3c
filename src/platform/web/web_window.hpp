#pragma once
// The game's window in a browser page: a canvas with a WebGL 2 context that turns touch, mouse,
// keyboard and page events into InputEvents and draws RenderFrames with the same renderer as the
// desktop window. The same calls as DesktopWindow, so the front ends' frames read alike.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/input_events.hpp"
#include "platform/render_frame.hpp"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;

namespace fb {

class GlRenderer;

struct WebWindowOptions {
  std::string canvas = "#canvas";  // the page element drawn into
  std::string fontPath = kDefaultFontPath;
};

class WebWindow {
 public:
  /// Opens WebGL 2 on the canvas. Null with `error` saying what failed (no WebGL 2, font, shaders).
  static std::unique_ptr<WebWindow> create(const WebWindowOptions& options, std::string& error);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  /// Appends what happened since the last call. Positions are drawable pixels, origin bottom left.
  /// The first finger down (or the left mouse button) is the primary pointer; every finger is also
  /// a touch, with a small id reused once the finger lifts. Hiding the page lets go of everything
  /// held and reports focus lost; showing it again, focus gained. The page's back (the browser's
  /// back gesture) is the back key, down in one poll and up in the next.
  void pollEvents(std::vector<InputEvent>& out);

  /// The canvas's size in device pixels: its size on the page × the device pixel ratio. Each call
  /// first resizes the drawing buffer to it, so a resize or a turn of the phone is followed.
  Vec2 drawableSize();

  /// Draws the frame; the browser shows it when the frame's callback returns.
  void present(const RenderFrame& frame);

  void setSceneScale(float scale);

  /// A drawable point (origin bottom left) in page units from the canvas's top left.
  Vec2 toPage(Vec2 drawable) const;

  /// Whether the page is shown (not in a background tab, the phone not locked).
  bool pageVisible() const { return visible_; }

  /// The back gesture reached the page (called from the page's script).
  void pressBack() { backPressed_ = true; }

  // Event handlers registered on the page; public only for the C callbacks that forward to them.
  void onTouch(int eventType, const EmscriptenTouchEvent& e);
  void onMouse(int eventType, const EmscriptenMouseEvent& e);
  void onKey(bool down, const std::string& code);
  void onWheel(double deltaY);
  void onVisibility(bool visible);

 private:
  WebWindow() = default;
  Vec2 toDrawable(double cssX, double cssY) const;
  void cancelPointers();

  std::string canvas_;
  std::intptr_t context_ = 0;
  std::unique_ptr<GlRenderer> renderer_;
  std::vector<InputEvent> pending_;
  Vec2 size_{0, 0};       // drawable pixels
  Vec2 cssSize_{0, 0};    // the canvas on the page
  bool visible_ = true;
  bool backPressed_ = false;
  bool backHeld_ = false;
  bool mouseHeld_ = false;
  struct FingerSlot {
    long browserId = 0;
    bool used = false;
    Vec2 position{0, 0};
  };
  std::vector<FingerSlot> fingers_;  // index = the touchId handed out
  int primarySlot_ = -1;
};

}  // namespace fb
