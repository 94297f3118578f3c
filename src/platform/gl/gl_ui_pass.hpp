#pragma once
// Draws the UI over the scene in the frame's order: images (sprite or plain colour, optionally
// partly filled) and text labels. Sprites and glyphs come from one atlas texture, so a screen of
// buttons, icons and labels goes up in one vertex upload and draws in a call or two.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/gl/gl_common.hpp"
#include "platform/gl/gl_ui_atlas.hpp"
#include "platform/render_frame.hpp"

namespace fb::gl {

class UiPass {
 public:
  /// Needs a current GL context; null with `error` when the font or a shader fails to load.
  static std::unique_ptr<UiPass> create(const std::string& fontPath, std::string& error);
  ~UiPass();

  /// Draws into the bound framebuffer of `screen` pixels; depth testing is off.
  void draw(const std::vector<UiDraw>& ui, Vec2 screen, SpriteTextures& textures);
  /// Forgets the layouts of texts that no longer exist; cheap enough to call every few seconds.
  void sweep() { labels_.sweep(); }

 private:
  UiPass() = default;
  struct Vertex {
    float x, y, u, v;
    std::uint8_t color[4];
  };
  // Where texture coordinates 0..1 of an image land in the texture it is drawn from.
  struct UvMap {
    Vec2 origin{0, 0}, size{1, 1};
    Vec2 operator()(Vec2 uv) const { return origin + uv * size; }
  };
  enum class Source {
    Atlas,   // the shared atlas at about its own size: sprites, glyphs and a white texel for small
             // plain shapes
    AtlasMinified,  // sprites from the shared atlas drawn well under their size, through its mipmaps
    Plain,   // large plain rectangles, drawn without fetching texels
    Sprite,  // a sprite that did not fit the atlas, from its own texture
    Glyphs,  // a font size that did not fit the atlas, from its own texture
  };
  struct Batch {
    Source source;
    GLuint texture;
    GLint first;
    GLsizei count;
  };

  void addImage(const UiDraw& draw, SpriteTextures& textures);
  void addText(const UiDraw& draw);
  void addRadial(const UiDraw& draw, const Vertex& style, const UvMap& map);
  void addQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Vertex& style);
  void addTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
  void startBatch(Source source, GLuint texture);
  GLuint glyphTexture(const FontAtlas& atlas);
  static bool fromAtlas(Source source);
  GLuint samplerFor(Source source) const;

  Program plain_, textured_, glyphs_;
  GLuint vao_ = 0, atlasSampler_ = 0, minifiedAtlasSampler_ = 0, spriteSampler_ = 0, glyphSampler_ = 0;
  StreamBuffer buffer_;
  std::unique_ptr<UiAtlas> atlas_;
  std::unique_ptr<FontFace> font_;
  std::map<const FontAtlas*, GLuint> glyphTextures_;
  ShapedTextCache labels_;
  std::vector<GlyphQuad> quads_;
  std::vector<float> angles_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
};

}  // namespace fb::gl
