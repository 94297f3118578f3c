#pragma once
// The game's window on a desktop: an SDL2 window with an OpenGL 3.3 core context that turns
// mouse, touch, keyboard and window events into InputEvents and draws RenderFrames.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/frame_pacer.hpp"
#include "platform/input_events.hpp"
#include "platform/render_frame.hpp"

struct SDL_Window;

namespace fb {

class GlRenderer;

struct DesktopWindowOptions {
  int width = 1280;  // window units; on a high-DPI screen the drawable has more pixels
  int height = 720;
  bool fullscreen = false;  // the desktop's own resolution
  std::string title = "FixBench";
  std::string fontPath = kDefaultFontPath;
  bool vsync = true;  // adaptive where the driver offers it, else plain; off: swaps never wait
};

class DesktopWindow {
 public:
  /// Opens a resizable window. Null with `error` saying what failed (no display, no GL 3.3, ...).
  /// SDL's drivers that show nothing (offscreen, dummy) count as no display unless SDL_VIDEODRIVER
  /// names them.
  static std::unique_ptr<DesktopWindow> create(const DesktopWindowOptions& options, std::string& error);
  /// Whether a display can be opened at all, so callers can tell "no screen here" from a fault.
  static bool displayAvailable();
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  /// Appends what happened since the last call. Positions are drawable pixels, origin bottom left.
  /// The left mouse button and the first finger down are the primary pointer; every finger is
  /// also a touch (ids are small numbers, reused once a finger lifts). Mouse events that SDL makes
  /// up from touches, and touches it makes up from the mouse, are dropped so nothing lands twice.
  void pollEvents(std::vector<InputEvent>& out);

  /// The size of what is drawn, in pixels (larger than the window size on high-DPI screens).
  Vec2 drawableSize() const;

  /// Draws the frame and shows it.
  void present(const RenderFrame& frame);

  /// What the swaps in present() wait for, as the driver agreed to at creation.
  SwapSync swapSync() const { return swapSync_; }
  /// Draws the 3D scene at `scale` (0.25..1) of the drawable's width and height and stretches it
  /// over the window; the UI stays at full resolution.
  void setSceneScale(float scale);
  float sceneScale() const;

  /// Writes the last presented frame, drawn again at the size it was shown, to a PNG file. False
  /// with `error` when nothing was presented yet or the file cannot be written.
  bool saveScreenshot(const std::string& pngPath, std::string& error);

 private:
  DesktopWindow() = default;
  Vec2 toDrawable(float windowX, float windowY) const;
  void handleWindowEvent(std::uint8_t event, std::vector<InputEvent>& out);
  void handleFinger(std::uint32_t type, std::int64_t fingerId, float x, float y, std::vector<InputEvent>& out);
  void cancelPointers(std::vector<InputEvent>& out);

  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  RenderFrame lastFrame_;
  Vec2 lastSize_{0, 0};
  bool presented_ = false;
  SwapSync swapSync_ = SwapSync::None;
  bool videoStarted_ = false;
  bool mouseHeld_ = false;
  bool minimized_ = false;
  struct FingerSlot {
    std::int64_t sdlFinger = 0;
    bool used = false;
    Vec2 position{0, 0};
  };
  std::vector<FingerSlot> fingers_;  // index = the touchId handed out
  int primarySlot_ = -1;             // the finger that is also the primary pointer
};

}  // namespace fb
