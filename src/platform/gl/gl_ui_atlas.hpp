#pragma once
// One texture holding the UI's sprites and glyphs, so a screen of buttons, icons and labels is a
// single draw call: a software renderer pays far more per draw call than per pixel of a small one.
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/font.hpp"
#include "platform/gl/gl_common.hpp"

struct stbrp_context;
struct stbrp_node;

namespace fb::gl {

class UiAtlas {
 public:
  /// Texture coordinates of an entry; uvMin is the texel at the start of the entry's first row.
  struct Region {
    Vec2 uvMin, uvMax;
  };

  // 1024² holds the shipped screens' sprites and glyphs; a 2048² atlas cost about 28 MB of the
  // window's peak memory with the software driver. What does not fit draws from its own texture.
  explicit UiAtlas(int side = 1024);
  ~UiAtlas();
  UiAtlas(const UiAtlas&) = delete;
  UiAtlas& operator=(const UiAtlas&) = delete;

  /// The sprite's place, added on first use with its rows flipped so v grows upwards. Nullopt
  /// when it is malformed or does not fit; the caller then draws it from a texture of its own.
  std::optional<Region> sprite(const std::shared_ptr<const Sprite>& sprite);
  /// A font atlas's coverage bitmap as white texels with coverage as alpha, rows as they are.
  std::optional<Region> glyphs(const FontAtlas& atlas);
  /// A white texel, for plain colour drawn in the same batch as textured UI.
  Vec2 white() const { return white_; }

  /// Makes added entries ready to sample (mipmaps); call once a frame before drawing. When the
  /// atlas has filled up it starts afresh after the frame (see the .cpp for when).
  GLuint prepare();

 private:
  struct Entry {
    std::weak_ptr<const Sprite> sprite;
    std::optional<Region> region;  // nullopt: it did not fit, and is not tried again until a reset
  };
  void reset();
  std::optional<Region> insert(int width, int height, const std::vector<std::uint8_t>& rgba, bool extendEdges);

  int side_;
  GLuint texture_ = 0;
  std::unique_ptr<stbrp_context> packer_;
  std::vector<stbrp_node> nodes_;
  std::unordered_map<const Sprite*, Entry> sprites_;
  std::unordered_map<const FontAtlas*, Region> fonts_;
  Vec2 white_{0, 0};
  bool dirty_ = false;
  bool full_ = false;
  int framesSinceReset_ = 0;
};

}  // namespace fb::gl
