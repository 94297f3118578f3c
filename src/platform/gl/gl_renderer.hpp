#pragma once
// Draws RenderFrames with OpenGL 3.3 core into the window's back buffer: the scene (lit meshes,
// then transparent meshes and particles), then the UI on top.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_frame.hpp"

namespace fb {

class GlRenderer {
 public:
  /// Needs a current GL 3.3 core context. Null with `error` saying what failed (font, shaders).
  static std::unique_ptr<GlRenderer> create(const std::string& fontPath, std::string& error);
  ~GlRenderer();

  /// Draws `frame` at `width`×`height` pixels into the back buffer of framebuffer 0.
  void draw(const RenderFrame& frame, int width, int height);
  /// Draws the scene at `scale` of the width and height (kept within 0.25..1) into a target of
  /// its own and stretches it over the back buffer; the UI is drawn at full size on top.
  void setSceneScale(float scale);
  float sceneScale() const;
  /// Reads the back buffer as drawn by the last `draw` (call it before swapping) as RGB bytes,
  /// rows from the top.
  void readBackBuffer(int width, int height, std::vector<std::uint8_t>& rgb);

 private:
  GlRenderer();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace fb
