#pragma once
// Pieces the renderer's passes share: shader programs and sprite textures. The renderer draws
// with OpenGL 3.3 core on the desktop and OpenGL ES 3.0 (WebGL 2) in a browser: the subset both
// have, so the passes are the same code, and only the shaders' first lines differ.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/assets.hpp"

namespace fb::gl {

/// What every shader source starts with: its language version and, for ES, the precision.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
#endif

/// Compiles and links a program from sources without a version line (kShaderHeader goes before
/// each); 0 with `error` holding the driver's log on failure.
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);

/// An owned GL program name.
class Program {
 public:
  Program() = default;
  explicit Program(GLuint id) : id_(id) {}
  Program(const Program&) = delete;
  Program& operator=(Program&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
  }
  ~Program() { if (id_) glDeleteProgram(id_); }
  GLuint id() const { return id_; }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

/// A vertex buffer refilled every frame. It only grows, so a steady frame makes no new storage
/// (fresh storage costs a software renderer page faults every frame).
class StreamBuffer {
 public:
  StreamBuffer() { glGenBuffers(1, &id_); }
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;
  ~StreamBuffer() { glDeleteBuffers(1, &id_); }
  GLuint id() const { return id_; }
  /// Binds the buffer to GL_ARRAY_BUFFER and copies `bytes` into its start.
  void upload(const void* data, std::size_t bytes);

 private:
  GLuint id_ = 0;
  std::size_t capacity_ = 0;
};

/// Textures made from sprites, one per sprite object, with repeat wrap and mipmaps. A texture is
/// remade when a new sprite turns up at the address of one that has died.
class SpriteTextures {
 public:
  SpriteTextures();
  ~SpriteTextures();
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  /// The sprite's texture, or a 1×1 white one for null or malformed sprites (pixel count wrong).
  GLuint get(const std::shared_ptr<const Sprite>& sprite);
  GLuint white() const { return white_; }
  /// Frees textures of sprites that no longer exist; cheap enough to call every few seconds.
  void sweep();

 private:
  struct Entry {
    std::weak_ptr<const Sprite> sprite;
    GLuint texture = 0;
  };
  GLuint upload(const Sprite& sprite);
  std::unordered_map<const Sprite*, Entry> entries_;
  GLuint white_ = 0;
};

}  // namespace fb::gl
