#include "platform/desktop/desktop_window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/gl/gl_renderer.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC  // private to this file, so no other copy can clash with it
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace fb {

namespace {

using Kind = InputEvent::Kind;

InputEvent at(Kind kind, Vec2 position, int touchId = 0) { return InputEvent::at(kind, position, touchId); }
InputEvent valued(Kind kind, float value) { return InputEvent::valued(kind, value); }

// Physical key positions, so WASD stays under the left hand on any layout: "w", "left", "escape".
std::string keyName(SDL_Scancode scancode) {
  std::string name = SDL_GetScancodeName(scancode);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name;
}

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Mesa's software renderer takes and frees megabytes of vertex memory for every draw. By default
// glibc hands freed memory at the top of the heap back to the system and faults it in again on
// the next frame, which doubled the frame time of a scene of 500 round meshes. Keeping up to
// 256 MiB of freed heap (and serving blocks up to 32 MiB from it) avoids that.
void keepFreedMemoryForReuse() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

// Without a display SDL falls back to drivers that show nothing; a game window that nobody can
// see is no window, unless someone asked for exactly that.
bool showsNothing(std::string& error) {
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver != "offscreen" && driver != "dummy") return false;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked && driver == asked) return false;
  error = "cannot open a display (SDL's only video driver here is '" + driver +
          "', which shows nothing; set SDL_VIDEODRIVER=" + driver + " to draw without a display)";
  return true;
}

// Starts SDL's video on a real display. An X server refuses a connection now and then when
// connections come quickly (Xvfb did about one in ten in a tight loop), so a named display is
// tried a few more times before giving up.
bool startVideo(std::string& error) {
  const char* display = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const int attempts = (display && *display) || (wayland && *wayland) ? 5 : 1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) SDL_Delay(Uint32(10 << attempt));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = sdlError("cannot open a display");
      continue;
    }
    if (!showsNothing(error)) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return false;
}

// Adaptive first (a late frame tears rather than waiting a whole refresh), then plain vsync.
SwapSync startVSync() {
  if (SDL_GL_SetSwapInterval(-1) == 0) return SwapSync::Adaptive;
  if (SDL_GL_SetSwapInterval(1) == 0) return SwapSync::VSync;
  return SwapSync::None;
}

SwapSync stopVSync() {
  SDL_GL_SetSwapInterval(0);  // some drivers refuse even this; their swaps do not wait either way
  return SwapSync::None;
}

}  // namespace

bool DesktopWindow::displayAvailable() {
  std::string ignored;
  if (!startVideo(ignored)) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

std::unique_ptr<DesktopWindow> DesktopWindow::create(const DesktopWindowOptions& options, std::string& error) {
  // Touches must not also arrive as mouse clicks, nor clicks as touches; the window reports both.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  std::unique_ptr<DesktopWindow> window(new DesktopWindow());
  if (!startVideo(error)) return nullptr;
  window->videoStarted_ = true;
  keepFreedMemoryForReuse();

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);  // none is used, and a software depth test is cheaper without

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, options.width), std::max(1, options.height), flags);
  if (!window->window_) {
    error = sdlError("cannot create a window");
    return nullptr;
  }
  window->glContext_ = SDL_GL_CreateContext(window->window_);
  if (!window->glContext_) {
    error = sdlError("cannot create an OpenGL 3.3 core context");
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->window_, window->glContext_);
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed; the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  window->swapSync_ = options.vsync ? startVSync() : stopVSync();

  window->renderer_ = GlRenderer::create(options.fontPath, error);
  if (!window->renderer_) return nullptr;
  return window;
}

DesktopWindow::~DesktopWindow() {
  if (glContext_) {
    SDL_GL_MakeCurrent(window_, glContext_);
    renderer_.reset();
    SDL_GL_DeleteContext(glContext_);
  }
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 DesktopWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {float(w), float(h)};
}

// Window units (origin top left) to drawable pixels (origin bottom left), at the pixel's centre.
Vec2 DesktopWindow::toDrawable(float windowX, float windowY) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  Vec2 drawable = drawableSize();
  float sx = w > 0 ? drawable.x / float(w) : 1, sy = h > 0 ? drawable.y / float(h) : 1;
  return {(windowX + 0.5f) * sx, drawable.y - (windowY + 0.5f) * sy};
}

void DesktopWindow::pollEvents(std::vector<InputEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.push_back(valued(Kind::Quit, 0));
        break;
      case SDL_WINDOWEVENT:
        handleWindowEvent(e.window.event, out);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          out.push_back(at(Kind::PointerMove, toDrawable(float(e.motion.x), float(e.motion.y))));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down == mouseHeld_ || (down && primarySlot_ >= 0)) break;  // a finger already holds the pointer
        mouseHeld_ = down;
        out.push_back(at(down ? Kind::PointerDown : Kind::PointerUp, toDrawable(float(e.button.x), float(e.button.y))));
        break;
      }
      case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
          out.push_back(valued(Kind::Scroll, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY
                                                                                       : e.wheel.preciseY));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) handleFinger(e.type, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y, out);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        std::string name = keyName(e.key.keysym.scancode);
        if (name.empty()) break;
        InputEvent key = valued(e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, 0);
        key.name = std::move(name);
        out.push_back(std::move(key));
        break;
      }
      default:
        break;
    }
  }
}

void DesktopWindow::handleWindowEvent(std::uint8_t event, std::vector<InputEvent>& out) {
  switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      cancelPointers(out);
      out.push_back(valued(Kind::Focus, 0));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out.push_back(valued(Kind::Focus, 1));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      cancelPointers(out);
      out.push_back(valued(Kind::Focus, 0));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (!minimized_) break;  // also sent when a maximised window is restored
      minimized_ = false;
      out.push_back(valued(Kind::Focus, 1));
      break;
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back(valued(Kind::Quit, 0));
      break;
    default:
      break;
  }
}

// Like a phone sending the game to the background: whatever was held is let go, so nothing stays
// dragged while the window is away.
void DesktopWindow::cancelPointers(std::vector<InputEvent>& out) {
  for (std::size_t slot = 0; slot < fingers_.size(); ++slot) {
    if (!fingers_[slot].used) continue;
    out.push_back(at(Kind::TouchEnd, fingers_[slot].position, int(slot)));
    fingers_[slot].used = false;
  }
  bool pointerHeld = mouseHeld_ || primarySlot_ >= 0;
  Vec2 where = primarySlot_ >= 0 ? fingers_[std::size_t(primarySlot_)].position : Vec2(0);
  if (mouseHeld_) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    where = toDrawable(float(x), float(y));
  }
  if (pointerHeld) out.push_back(at(Kind::PointerUp, where));
  mouseHeld_ = false;
  primarySlot_ = -1;
}

void DesktopWindow::handleFinger(std::uint32_t type, std::int64_t fingerId, float x, float y,
                                 std::vector<InputEvent>& out) {
  Vec2 size = drawableSize();
  Vec2 position(x * size.x, (1 - y) * size.y);
  auto slot = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const FingerSlot& f) { return f.used && f.sdlFinger == fingerId; });
  if (type == SDL_FINGERDOWN) {
    if (slot != fingers_.end()) return;
    slot = std::find_if(fingers_.begin(), fingers_.end(), [](const FingerSlot& f) { return !f.used; });
    if (slot == fingers_.end()) slot = fingers_.insert(fingers_.end(), FingerSlot{});
    *slot = FingerSlot{fingerId, true, position};
    int id = int(slot - fingers_.begin());
    out.push_back(at(Kind::TouchBegin, position, id));
    if (primarySlot_ < 0 && !mouseHeld_) {
      primarySlot_ = id;
      out.push_back(at(Kind::PointerDown, position));
    }
    return;
  }
  if (slot == fingers_.end()) return;  // a finger that touched down before the window had focus
  int id = int(slot - fingers_.begin());
  slot->position = position;
  bool lifted = type == SDL_FINGERUP;
  out.push_back(at(lifted ? Kind::TouchEnd : Kind::TouchMove, position, id));
  if (id == primarySlot_) out.push_back(at(lifted ? Kind::PointerUp : Kind::PointerMove, position));
  if (!lifted) return;
  slot->used = false;
  if (id == primarySlot_) primarySlot_ = -1;
}

// The frame is kept so a screenshot can draw it again: reading every frame back, or drawing
// off screen and copying, would cost a software renderer several milliseconds a frame.
void DesktopWindow::present(const RenderFrame& frame) {
  Vec2 size = drawableSize();
  lastFrame_ = frame;
  lastSize_ = size;
  presented_ = true;
  renderer_->draw(frame, int(size.x), int(size.y));
  SDL_GL_SwapWindow(window_);
}

void DesktopWindow::setSceneScale(float scale) { renderer_->setSceneScale(scale); }
float DesktopWindow::sceneScale() const { return renderer_->sceneScale(); }

bool DesktopWindow::saveScreenshot(const std::string& pngPath, std::string& error) {
  if (!presented_ || lastSize_.x < 1 || lastSize_.y < 1) {
    error = pngPath + ": no frame has been presented yet";
    return false;
  }
  int width = int(lastSize_.x), height = int(lastSize_.y);
  renderer_->draw(lastFrame_, width, height);
  std::vector<std::uint8_t> rgb;
  renderer_->readBackBuffer(width, height, rgb);
  if (!stbi_write_png(pngPath.c_str(), width, height, 3, rgb.data(), width * 3)) {
    error = pngPath + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace fb
