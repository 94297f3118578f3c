/*
 * Builds shader programs from source text, refills a growing vertex buffer, and keeps one GL
 * texture per live sprite. A lookup falls back to a shared white pixel, reuses a cached texture,
 * or uploads flipped pixels and then releases the decoded copy. Entries hold sprites weakly, so a
 * dead sprite's texture lingers until a sweep or until its address is reused. All of it,
 * destructors included, needs the GL context current.
 */
#include "platform/gl/gl_common.hpp"

#include <algorithm>
#include <vector>

namespace fb::gl {

namespace {

GLuint compile(GLenum stage, const char* source, const char* name, std::string& error) {
  GLuint shader = glCreateShader(stage);
  // The header goes first because a #version line must precede everything else in a shader; null
  // lengths below mean both strings end at their NUL.
  const char* parts[] = {kShaderHeader, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, name, error);
  if (!vertex) return 0;
  GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // This only marks the shaders: GL keeps them while attached and frees them with the program, on
  // link failure as well.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  char log[2048] = {};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  error = std::string(name) + " program: " + log;
  glDeleteProgram(program);
  return 0;
}

void StreamBuffer::upload(const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, id_);
  if (bytes > capacity_) {
    // Doubling keeps reallocations rare: with 1000 bytes held, a request for 1200 allocates 2000,
    // while one for 5000 allocates exactly 5000.
    capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

SpriteTextures::SpriteTextures() {
  Sprite white{"white", 1, 1, {255, 255, 255, 255}};
  white_ = upload(white);
}

SpriteTextures::~SpriteTextures() {
  for (auto& [_, entry] : entries_) glDeleteTextures(1, &entry.texture);
  glDeleteTextures(1, &white_);
}

// The cache is asked first: an uploaded sprite's decoded pixels are freed, and asking for them
// again would decode the file every frame.
GLuint SpriteTextures::get(const std::shared_ptr<const Sprite>& sprite) {
  if (!sprite) return white_;
  if (auto found = entries_.find(sprite.get()); found != entries_.end() && !found->second.sprite.expired())
    return found->second.texture;
  // Signs are checked before the casts, since a negative size would become a huge unsigned one. A
  // 2×2 sprite must hold 16 bytes; a mismatch stores no entry, so it is tested again on the next
  // call.
  if (sprite->width <= 0 || sprite->height <= 0 ||
      sprite->rgba().size() != std::size_t(sprite->width) * std::size_t(sprite->height) * 4)
    return white_;
  Entry& entry = entries_[sprite.get()];
  // Non-zero only when the entry belonged to an expired sprite at this same address.
  if (entry.texture) glDeleteTextures(1, &entry.texture);
  entry.sprite = sprite;
  entry.texture = upload(*sprite);
  sprite->releaseDecoded();
  return entry.texture;
}

void SpriteTextures::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.sprite.expired()) {
      glDeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// Sprite rows run from the top; GL's run from the bottom, so rows are flipped and v = 0 is the
// image's bottom edge, as texture coordinates expect.
GLuint SpriteTextures::upload(const Sprite& sprite) {
  const std::size_t row = std::size_t(sprite.width) * 4;
  std::vector<std::uint8_t> flipped(sprite.pixels.size());
  // With three rows, y = 0 copies source row 2.
  for (int y = 0; y < sprite.height; ++y)
    std::copy_n(sprite.pixels.begin() + std::ptrdiff_t(row * std::size_t(sprite.height - 1 - y)), row,
                flipped.begin() + std::ptrdiff_t(row * std::size_t(y)));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  // The new texture stays bound on the active unit, so callers must look textures up before
  // binding their own for drawing.
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite.width, sprite.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return texture;
}

}  // namespace fb::gl
