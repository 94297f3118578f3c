#pragma once
// TrueType text for the UI: glyph atlases baked per pixel size, and laying a label out in its rect.
// The engine measures labels with the same layout the renderer draws them with, so whether a
// label fits its rect can be checked without a window.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render_frame.hpp"

namespace fb {

struct FontInfoHolder;  // the parsed font, kept out of this header

/// The UI font of both front ends unless configured otherwise (the fonts-dejavu-core package).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// A label is baked at its rounded pixel size, up to this; larger text is scaled up from it.
inline constexpr int kLargestBakedFont = 144;

/// The atlas size a label of `fontSize` screen pixels uses and the scale its glyphs are drawn at.
struct GlyphSize {
  int pixels = 1;
  float scale = 1;
};
GlyphSize glyphSizeFor(float fontSize);

struct BakedGlyph {
  int fontGlyph = 0;           // the font's own glyph index, for kerning
  Vec2 uvMin{0}, uvMax{0};     // in the atlas; v grows with the atlas rows, which run top down
  Vec2 offsetMin{0}, offsetMax{0};  // box relative to the pen, pixels, y grows downwards
  float advance = 0;
};

/// The glyphs of one font at one pixel size, packed into a single-channel coverage bitmap.
class FontAtlas {
 public:
  int pixelSize() const { return pixelSize_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// Coverage, one byte per texel, rows from the top.
  const std::vector<std::uint8_t>& coverage() const { return coverage_; }
  float ascent() const { return ascent_; }       // above the baseline, pixels
  float descent() const { return descent_; }     // below the baseline, pixels (positive)
  float lineHeight() const { return lineHeight_; }

  /// The glyph for a code point; characters the atlas lacks show as '?'.
  const BakedGlyph& glyph(char32_t codepoint) const;
  float kerning(const BakedGlyph& left, const BakedGlyph& right) const;

 private:
  friend class FontFace;
  const FontInfoHolder* font_ = nullptr;
  float scale_ = 1;
  int pixelSize_ = 0, width_ = 0, height_ = 0;
  float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  std::vector<std::uint8_t> coverage_;
  std::unordered_map<char32_t, BakedGlyph> glyphs_;
  BakedGlyph fallback_;
};

/// A font file, kept in memory, with an atlas for each pixel size asked for so far.
class FontFace {
 public:
  /// Null with `error` naming the file when it cannot be read or is not a TrueType font.
  static std::unique_ptr<FontFace> load(const std::string& path, std::string& error);
  ~FontFace();

  /// The atlas for `pixelSize` (em size in pixels, at least 1), baked on first use.
  const FontAtlas& atlas(int pixelSize);
  /// The same glyph advances, kerning and line metrics as `atlas(pixelSize)`, without baking a
  /// bitmap: enough to measure text.
  const FontAtlas& metrics(int pixelSize);

 private:
  FontFace() = default;
  std::unique_ptr<FontAtlas> emptyAtlas(int pixelSize) const;
  std::string bytes_;
  std::unique_ptr<FontInfoHolder> info_;
  std::map<int, std::unique_ptr<FontAtlas>> atlases_;
  std::map<int, std::unique_ptr<FontAtlas>> metrics_;
};

/// One glyph of laid-out text: a box in screen pixels (origin bottom left) and its atlas corners.
struct GlyphQuad {
  Vec2 min, max;
  Vec2 uvMin, uvMax;  // uvMin goes with the top left corner (min.x, max.y)
};

/// Text broken into lines at a width, each glyph at its pen position: everything of a layout
/// that does not depend on where the text is drawn. Drawing the same label again only places
/// it (placeText), so whoever draws text every frame keeps this and shapes again only when the
/// text, its pixel size or its width changes. Reshaping reuses the storage.
struct ShapedText {
  struct Glyph {
    char32_t codepoint;
    float pen;  // baked pixels from its line's start
  };
  struct Line {
    std::size_t first = 0, count = 0;  // in `glyphs`
    float width = 0;                   // up to the last glyph that is not a space
  };
  std::vector<Glyph> glyphs;
  std::vector<Line> lines;
  std::u32string points;  // the decoded text, kept for its storage
};

/// Shapes UTF-8 `text` into `out`: words wrap at `maxWidth` baked pixels (no limit when 0; a
/// word wider than it breaks between letters) and '\n' starts a new line.
void shapeText(const FontAtlas& atlas, std::string_view text, float maxWidth, ShapedText& out);
/// Appends the quads of shaped text placed inside `rect` by `align`, its glyphs drawn `scale`
/// times their baked size. Text may overflow the rect's height.
void placeText(const FontAtlas& atlas, const ShapedText& shaped, const ScreenRect& rect, TextAlign align,
               float scale, std::vector<GlyphQuad>& out);

/// Labels as last shaped, keyed by the shared string each draws (see SharedText): most labels read
/// the same frame after frame, so only a new string, pixel size or width shapes again.
class ShapedTextCache {
 public:
  /// `text` shaped in `atlas` at `maxWidth`, from the cache when nothing changed.
  const ShapedText& get(const std::shared_ptr<const std::string>& text, const FontAtlas& atlas, float maxWidth);
  /// Forgets the strings that no longer exist.
  void sweep();
  /// How many times get() shaped rather than reused.
  long shapings() const { return shapings_; }

 private:
  // A string that died and another born at its address are told apart by the weak pointer.
  struct Entry {
    std::weak_ptr<const std::string> text;
    int pixelSize = 0;
    float maxWidth = 0;
    ShapedText shaped;
  };
  std::unordered_map<const std::string*, Entry> entries_;
  long shapings_ = 0;
};

/// Shapes and places in one go: the lines wrap at the rect's width.
std::vector<GlyphQuad> layoutText(const FontAtlas& atlas, std::string_view text, const ScreenRect& rect,
                                  TextAlign align, float scale = 1);

/// The lines `text` breaks into at `maxWidth` pixels (no limit when 0), as layoutText breaks them.
std::vector<std::u32string> wrapText(const FontAtlas& atlas, std::string_view text, float maxWidth);
/// The block layoutText lays out: its widest line and its lines' height, in pixels at `scale`.
struct TextBlock {
  Vec2 size{0, 0};
  std::size_t lines = 0;
};
TextBlock measureText(const FontAtlas& atlas, std::string_view text, float maxWidth, float scale = 1);
/// How far the pen moves over `text` on one line, kerning included.
float textWidth(const FontAtlas& atlas, std::u32string_view text);

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
/// The same, appended to `out`.
void appendUtf8(std::string_view text, std::u32string& out);

}  // namespace fb
