/*
 * Draws a frame into the default framebuffer: a clear, then the 3D scene, then the UI over it.
 * Both passes share one set of sprite textures, which is swept from time to time as frames are
 * drawn. The GL context must be current for drawing and reading back, and readBackBuffer() has to
 * come after draw() and before the buffers are swapped.
 */
#include "platform/desktop/gl_renderer.hpp"

#include "platform/desktop/gl_scene_pass.hpp"
#include "platform/desktop/gl_ui_pass.hpp"

namespace fb {

namespace {
constexpr int kSweepEveryFrames = 600;
}

struct GlRenderer::Parts {
  std::unique_ptr<gl::SpriteTextures> textures;
  std::unique_ptr<gl::ScenePass> scene;
  std::unique_ptr<gl::UiPass> ui;
  int framesSinceSweep = 0;
};

GlRenderer::GlRenderer() : parts_(std::make_unique<Parts>()) {}
// Defined here because deleting Parts needs its complete type.
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(const std::string& fontPath, std::string& error) {
  std::unique_ptr<GlRenderer> renderer(new GlRenderer());
  Parts& p = *renderer->parts_;
  p.textures = std::make_unique<gl::SpriteTextures>();
  p.scene = gl::ScenePass::create(error);
  if (!p.scene) return nullptr;
  p.ui = gl::UiPass::create(fontPath, error);
  if (!p.ui) return nullptr;
  return renderer;
}

void GlRenderer::draw(const RenderFrame& frame, int width, int height) {
  Parts& p = *parts_;
  if (width <= 0 || height <= 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // glClear obeys the depth mask, so with writes left off the old depths would survive the clear.
  glDepthMask(GL_TRUE);
  glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  p.scene->draw(frame, float(height), *p.textures);
  p.ui->draw(frame.ui, Vec2(float(width), float(height)), *p.textures);
  if (++p.framesSinceSweep >= kSweepEveryFrames) {
    p.textures->sweep();
    p.framesSinceSweep = 0;
  }
}

void GlRenderer::readBackBuffer(int width, int height, std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  rgb.resize(std::size_t(width) * std::size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    // GL returns the bottom row first, while the output starts at the top: at height 720, output
    // row 0 comes from row 719.
    const std::uint8_t* from = &rgba[std::size_t(height - 1 - y) * std::size_t(width) * 4];
    std::uint8_t* to = &rgb[std::size_t(y) * std::size_t(width) * 3];
    for (int x = 0; x < width; ++x) {
      to[x * 3] = from[x * 4];
      to[x * 3 + 1] = from[x * 4 + 1];
      to[x * 3 + 2] = from[x * 4 + 2];
    }
  }
}

}  // namespace fb
