/*
 * Draws a frame in two layers: the scene, either straight into the back buffer or into a smaller
 * target that is then stretched over it, and the UI at window size on top. Both passes share one
 * sprite texture cache, swept along with the UI pass every 600 drawn frames. Creation stops at the
 * first pass that fails, while the smaller target is made by the first scaled draw. Drawing,
 * reading back and destruction need the GL context current.
 */
#include "platform/gl/gl_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/gl/gl_scene_pass.hpp"
#include "platform/gl/gl_ui_pass.hpp"

namespace fb {

namespace {
constexpr int kSweepEveryFrames = 600;
constexpr float kSmallestSceneScale = 0.25f;

/// A colour and depth target smaller than the window, for drawing the scene at a lower resolution.
class SceneTarget {
 public:
  ~SceneTarget() { release(); }
  int width() const { return width_; }
  int height() const { return height_; }
  /// Binds the target for drawing, (re)made at `width`×`height` when its size differs.
  void bind(int width, int height) {
    if (width != width_ || height != height_) make(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  }

 private:
  void make(int width, int height) {
    release();
    width_ = width;
    height_ = height;
    glGenRenderbuffers(2, renderbuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
  }
  void release() {
    // A target that was never bound owns no GL objects, so the first make and an unused target's
    // destructor stop here.
    if (!framebuffer_) return;
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(2, renderbuffers_);
    framebuffer_ = 0;
    width_ = height_ = 0;
  }

  GLuint framebuffer_ = 0;
  GLuint renderbuffers_[2] = {0, 0};
  int width_ = 0, height_ = 0;
};
}  // namespace

struct GlRenderer::Parts {
  std::unique_ptr<gl::SpriteTextures> textures;
  std::unique_ptr<gl::ScenePass> scene;
  std::unique_ptr<gl::UiPass> ui;
  SceneTarget sceneTarget;
  float sceneScale = 1;
  int framesSinceSweep = 0;
};

GlRenderer::GlRenderer() : parts_(std::make_unique<Parts>()) {}
// Defined here, where Parts is complete, because unique_ptr needs the full type to delete it.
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

void GlRenderer::setSceneScale(float scale) {
  // Finiteness is tested first because clamp would let NaN through: NaN and infinity become 1,
  // while 0.1 becomes 0.25.
  parts_->sceneScale = std::clamp(std::isfinite(scale) ? scale : 1.0f, kSmallestSceneScale, 1.0f);
}

float GlRenderer::sceneScale() const { return parts_->sceneScale; }

void GlRenderer::draw(const RenderFrame& frame, int width, int height) {
  Parts& p = *parts_;
  if (width <= 0 || height <= 0) return;
  const bool scaled = frame.hasCamera && p.sceneScale < 1;
  // A 1280-pixel width at scale 0.5 gives 640; a 1-pixel width at 0.25 rounds to 0, so it is held
  // at 1.
  const int sceneWidth = scaled ? std::max(1, int(std::lround(float(width) * p.sceneScale))) : width;
  const int sceneHeight = scaled ? std::max(1, int(std::lround(float(height) * p.sceneScale))) : height;
  if (scaled) p.sceneTarget.bind(sceneWidth, sceneHeight);
  else glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, sceneWidth, sceneHeight);
  // glClear obeys the depth mask, so with writes left off the old depth values would survive.
  glDepthMask(GL_TRUE);
  glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The height is that of the target drawn into, since mesh detail depends on pixels covered
  // there: a sphere 60 pixels across at full size covers 30 at half scale and drops to low detail.
  p.scene->draw(frame, float(sceneHeight), *p.textures);
  if (scaled) {
    // The stretch covers every pixel of the back buffer, so it needs no clearing first.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The read side is still the scene target, as only the draw binding has changed.
    glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
  }
  p.ui->draw(frame.ui, Vec2(float(width), float(height)), *p.textures);
  if (++p.framesSinceSweep >= kSweepEveryFrames) {
    p.textures->sweep();
    p.ui->sweep();
    p.framesSinceSweep = 0;
  }
}

void GlRenderer::readBackBuffer(int width, int height, std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Read as RGBA, with alpha dropped below, because OpenGL ES guarantees that format for such a
  // buffer but not RGB.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  rgb.resize(std::size_t(width) * std::size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    // GL returns the bottom row first: at a height of 720, output row 0 comes from row 719.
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
