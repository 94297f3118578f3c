/*
 * Turns a TrueType file into per-size glyph tables, and UTF-8 text into wrapped lines and screen
 * quads. FontFace keeps the file bytes and the parsed font. Its atlas() bakes a bitmap with the
 * glyph boxes, while metrics() fills in advances only, and both start from emptyAtlas(). Text is
 * decoded, then wrapped by LineBreaker in baked pixels; placeText() later applies alignment and
 * scale. Pens and line widths therefore fit only the pixel size they were shaped at. Atlases
 * borrow the parsed font for kerning, so they must not be used after their FontFace is gone.
 */
#include "platform/font.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

// The one translation unit that compiles stb_truetype and stb_rect_pack; their own warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace fb {

// Wrapping the stb struct lets the header forward-declare it without including stb. The struct
// points into the font bytes rather than copying them.
struct FontInfoHolder {
  stbtt_fontinfo info;
};

namespace {

// Empty texels kept around each packed glyph, so filtered sampling does not pick up a neighbour's
// edge.
constexpr int kPadding = 1;
constexpr int kMaxAtlasSide = 4096;

// Latin text with the punctuation and symbols UI copy tends to use.
std::vector<int> codepointsToBake(const stbtt_fontinfo& info) {
  std::vector<int> points;
  for (int c = 0x20; c <= 0x7e; ++c) points.push_back(c);
  for (int c = 0xa0; c <= 0x17f; ++c) points.push_back(c);
  for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2026, 0x20ac, 0x2122, 0x2190, 0x2191,
                0x2192, 0x2193, 0x2605, 0x2606, 0x2713, 0x2714, 0x2715, 0x2716, 0xfffd})
    points.push_back(c);
  // Code points above ASCII that the font lacks are dropped and later resolve to the fallback
  // glyph. ASCII stays even when missing, which guarantees that the lookups of '?' with at() find
  // an entry.
  std::erase_if(points, [&](int c) { return c > 0x7e && stbtt_FindGlyphIndex(&info, c) == 0; });
  return points;
}

// Doubles from 64 and stops at the atlas limit: 300 gives 512, while 5000 gives 4096, less than
// was asked for.
int powerOfTwoAtLeast(int n) {
  int p = 64;
  while (p < n && p < kMaxAtlasSide) p *= 2;
  return p;
}

// Packs the glyphs into the smallest power-of-two bitmap they fit, growing it until they do.
bool pack(const std::string& fontBytes, int pixelSize, std::vector<int>& points, std::vector<stbtt_packedchar>& chars,
          int& width, int& height, std::vector<std::uint8_t>& coverage) {
  // A first guess at the side from an average cell per glyph. At 20 pixels the cell is 20 * 1.3 +
  // 2 = 28, so 400 glyphs give 20 * 28 * 0.8 = 448, rounded up to 512. A low guess only costs
  // another round of the loop.
  float cell = float(pixelSize) * 1.3f + 2 * kPadding;
  width = height = powerOfTwoAtLeast(int(std::sqrt(float(points.size())) * cell * 0.8f));
  while (width <= kMaxAtlasSide) {
    coverage.assign(std::size_t(width) * std::size_t(height), 0);
    stbtt_pack_context context;
    if (!stbtt_PackBegin(&context, coverage.data(), width, height, 0, kPadding, nullptr)) return false;
    stbtt_pack_range range{};
    // The macro negates the size, which tells stb to scale by the em square instead of ascent to
    // descent. This matches the scale emptyAtlas() computes, so glyphs and line metrics agree.
    range.font_size = STBTT_POINT_SIZE(float(pixelSize));
    range.array_of_unicode_codepoints = points.data();
    range.num_chars = int(points.size());
    range.chardata_for_range = chars.data();
    bool packed = stbtt_PackFontRanges(&context, reinterpret_cast<const unsigned char*>(fontBytes.data()), 0,
                                       &range, 1) != 0;
    stbtt_PackEnd(&context);
    if (packed) {
      // Keep only the rows the glyphs use; the packer fills from the top.
      int used = 1;
      // Rows are stored one after another at an unchanged width, so cutting the tail leaves the
      // kept glyphs in place. The height goes back to the caller, whose texture coordinates must
      // be divided by this trimmed value.
      for (const stbtt_packedchar& c : chars) used = std::max(used, int(c.y1) + kPadding);
      height = std::min(height, used);
      coverage.resize(std::size_t(width) * std::size_t(height));
      coverage.shrink_to_fit();  // the square it was packed in is often several times the rows kept
      return true;
    }
    // Height and width double in turn: 512x512, 1024x512, 1024x1024. When 4096x4096 is still too
    // small the width passes the limit, the loop ends and the caller gets false.
    if (height < width) height *= 2;
    else width *= 2;
  }
  return false;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read (missing or no permission)";
    return nullptr;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::unique_ptr<FontFace> face(new FontFace());
  face->bytes_ = bytes.str();
  face->info_ = std::make_unique<FontInfoHolder>();
  // The parsed font keeps this pointer, so bytes_ must be filled before stbtt_InitFont and never
  // modified afterwards.
  const auto* data = reinterpret_cast<const unsigned char*>(face->bytes_.data());
  // The size test comes first because the next call already reads the header. Requiring offset 0
  // turns away unrecognised data, which gives -1, and also font collections, whose first font
  // starts further in.
  if (face->bytes_.size() < 12 || stbtt_GetFontOffsetForIndex(data, 0) != 0 ||
      !stbtt_InitFont(&face->info_->info, data, 0)) {
    error = path + ": not a TrueType font";
    return nullptr;
  }
  return face;
}

// Defined here because destroying info_ needs the complete FontInfoHolder.
FontFace::~FontFace() = default;

// A size of 17.6 bakes at 18 and draws at scale 1, while 200 uses the 144 atlas at about 1.39.
// Sizes that round below 1 still get one pixel.
GlyphSize glyphSizeFor(float fontSize) {
  GlyphSize size;
  size.pixels = std::clamp(int(std::lround(fontSize)), 1, kLargestBakedFont);
  if (fontSize > float(kLargestBakedFont)) size.scale = fontSize / float(kLargestBakedFont);
  return size;
}

// Fills what atlas() and metrics() share: the font link, the scale and the line metrics. The font
// gives descent as a negative number, hence the sign change; with ascent 1900, descent -480 and no
// gap, a line is 2380 font units high before scaling.
std::unique_ptr<FontAtlas> FontFace::emptyAtlas(int pixelSize) const {
  auto atlas = std::make_unique<FontAtlas>();
  const stbtt_fontinfo& info = info_->info;
  atlas->font_ = info_.get();
  atlas->pixelSize_ = pixelSize;
  atlas->scale_ = stbtt_ScaleForMappingEmToPixels(&info, float(pixelSize));
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  atlas->ascent_ = float(ascent) * atlas->scale_;
  atlas->descent_ = float(-descent) * atlas->scale_;
  atlas->lineHeight_ = float(ascent - descent + lineGap) * atlas->scale_;
  return atlas;
}

const FontAtlas& FontFace::atlas(int pixelSize) {
  pixelSize = std::max(1, pixelSize);
  // Atlases sit behind unique_ptr and are not removed by later calls, so a returned reference
  // stays valid while other sizes are added.
  if (auto found = atlases_.find(pixelSize); found != atlases_.end()) return *found->second;

  std::unique_ptr<FontAtlas> atlas = emptyAtlas(pixelSize);
  const stbtt_fontinfo& info = info_->info;
  std::vector<int> points = codepointsToBake(info);
  std::vector<stbtt_packedchar> chars(points.size());
  if (pack(bytes_, pixelSize, points, chars, atlas->width_, atlas->height_, atlas->coverage_)) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const stbtt_packedchar& c = chars[i];
      BakedGlyph g;
      g.fontGlyph = stbtt_FindGlyphIndex(&info, points[i]);
      g.uvMin = {float(c.x0) / float(atlas->width_), float(c.y0) / float(atlas->height_)};
      g.uvMax = {float(c.x1) / float(atlas->width_), float(c.y1) / float(atlas->height_)};
      g.offsetMin = {c.xoff, c.yoff};
      g.offsetMax = {c.xoff2, c.yoff2};
      g.advance = c.xadvance;
      atlas->glyphs_[char32_t(points[i])] = g;
    }
    atlas->fallback_ = atlas->glyphs_.at(U'?');
  } else {
    // Too large to pack: every glyph stays an empty box, so the text takes space but shows nothing.
    atlas->width_ = atlas->height_ = 1;
    // With no glyphs stored, each lookup returns the fallback: half an em wide, so 10 pixels at
    // size 20, with a zero box that placeText() skips.
    atlas->coverage_.assign(1, 0);
    atlas->fallback_.advance = float(pixelSize) * 0.5f;
  }
  return *atlases_.emplace(pixelSize, std::move(atlas)).first->second;
}

// Glyph boxes and texture coordinates stay zero and there is no bitmap, so placeText() produces no
// quads from this result. Use atlas() for drawing.
const FontAtlas& FontFace::metrics(int pixelSize) {
  pixelSize = std::max(1, pixelSize);
  if (auto found = metrics_.find(pixelSize); found != metrics_.end()) return *found->second;

  std::unique_ptr<FontAtlas> atlas = emptyAtlas(pixelSize);
  const stbtt_fontinfo& info = info_->info;
  // The packer's advance is the font's advance times the scale, so measured and drawn widths agree.
  for (int point : codepointsToBake(info)) {
    BakedGlyph g;
    g.fontGlyph = stbtt_FindGlyphIndex(&info, point);
    int advance = 0, leftBearing = 0;
    stbtt_GetGlyphHMetrics(&info, g.fontGlyph, &advance, &leftBearing);
    g.advance = float(advance) * atlas->scale_;
    atlas->glyphs_[char32_t(point)] = g;
  }
  atlas->fallback_ = atlas->glyphs_.at(U'?');
  return *metrics_.emplace(pixelSize, std::move(atlas)).first->second;
}

const BakedGlyph& FontAtlas::glyph(char32_t codepoint) const {
  auto found = glyphs_.find(codepoint);
  return found == glyphs_.end() ? fallback_ : found->second;
}

float FontAtlas::kerning(const BakedGlyph& left, const BakedGlyph& right) const {
  // Glyph index 0 means the font lacks the character, so there is no pair to look up.
  if (!font_ || !left.fontGlyph || !right.fontGlyph) return 0;
  return float(stbtt_GetGlyphKernAdvance(&font_->info, left.fontGlyph, right.fontGlyph)) * scale_;
}

void appendUtf8(std::string_view text, std::u32string& out) {
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, or 0 for a stray continuation or an impossible
    // byte. For E2 82 AC the length is 3 and the point grows from 2 to 130 to 0x20AC.
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xe ? 3 : (byte >> 3) == 0x1e ? 4 : 0;
    char32_t point = length == 1 ? byte : length == 2 ? byte & 0x1f : length == 3 ? byte & 0x0f : byte & 0x07;
    bool valid = length > 0 && i + std::size_t(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
      valid = (next & 0xc0) == 0x80;
      point = (point << 6) | (next & 0x3f);
    }
    // The smallest code point each length may encode, indexed by length. It rejects overlong forms
    // such as C0 80, which would otherwise decode to 0.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))) valid = false;
    out += valid ? point : U'\ufffd';
    // After an error only one byte is skipped, so decoding picks up again at the next valid lead
    // byte. A three-byte sequence cut off after two bytes yields two replacement characters.
    i += valid ? std::size_t(length) : 1;
  }
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  // Each byte yields at most one code point, so this is enough room.
  out.reserve(text.size());
  appendUtf8(text, out);
  return out;
}

// --- Layout -----------------------------------------------------------------------------------

namespace {

// Greedy word wrap of one paragraph (no '\n' in it) into lines no wider than `maxWidth`.
class LineBreaker {
 public:
  LineBreaker(const FontAtlas& atlas, float maxWidth, ShapedText& out) : atlas_(atlas), maxWidth_(maxWidth), out_(out) {}

  // Opens a line even for empty text, which is how blank lines survive. Each word is handed over
  // with the spaces before it; only U+0020 separates words, so a no-break space holds its
  // neighbours together.
  void paragraph(std::u32string_view text) {
    startLine();
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t spacesEnd = text.find_first_not_of(U' ', i);
      if (spacesEnd == std::u32string_view::npos) spacesEnd = text.size();
      std::size_t wordEnd = std::min(text.find(U' ', spacesEnd), text.size());
      addWord(text.substr(i, spacesEnd - i), text.substr(spacesEnd, wordEnd - spacesEnd));
      i = wordEnd;
    }
  }

 private:
  ShapedText::Line& line() { return out_.lines.back(); }

  float measure(std::u32string_view text, const BakedGlyph* before) const {
    float width = 0;
    for (char32_t c : text) {
      const BakedGlyph& g = atlas_.glyph(c);
      if (before) width += atlas_.kerning(*before, g);
      width += g.advance;
      before = &g;
    }
    return width;
  }

  // The small tolerance keeps text whose width equals the limit from wrapping through float
  // rounding.
  bool fits(float width) const { return maxWidth_ <= 0 || width <= maxWidth_ + 0.01f; }

  void addWord(std::u32string_view spaces, std::u32string_view word) {
    bool atLineStart = line().count == 0 && pen_ == 0;
    float wordWidth = measure(word, nullptr);
    // Spaces at a wrap are dropped, while those opening a paragraph are kept as indentation. With
    // limit 100, pen at 60, a space of 5 and a word of 40, the sum is 105, so the word moves to a
    // new line without its space.
    if (!atLineStart && !fits(pen_ + measure(spaces, previous_) + wordWidth)) startLine();
    else place(spaces);
    if (!fits(pen_ + wordWidth) && !word.empty()) {
      for (char32_t c : word) {
        // The pen test lets a letter wider than the limit stay on an empty line instead of opening
        // another one before it.
        if (pen_ > 0 && !fits(pen_ + atlas_.glyph(c).advance)) startLine();
        place(std::u32string_view(&c, 1));
      }
      return;
    }
    place(word);
  }

  void place(std::u32string_view text) {
    for (char32_t c : text) {
      const BakedGlyph& g = atlas_.glyph(c);
      if (previous_) pen_ += atlas_.kerning(*previous_, g);
      out_.glyphs.push_back({c, pen_});
      ++line().count;
      pen_ += g.advance;
      previous_ = &g;
      // Spaces move the pen but not the line width, so trailing ones do not shift centred or
      // right-aligned text.
      if (c != U' ') line().width = pen_;
    }
  }

  void startLine() {
    out_.lines.push_back({out_.glyphs.size(), 0, 0});
    // Kerning must not reach across a line break.
    previous_ = nullptr;
    pen_ = 0;
  }

  const FontAtlas& atlas_;
  float maxWidth_;
  ShapedText& out_;
  const BakedGlyph* previous_ = nullptr;
  float pen_ = 0;
};

float horizontalStart(TextAlign align, const ScreenRect& rect, float width) {
  switch (align) {
    case TextAlign::UpperLeft: case TextAlign::MiddleLeft: case TextAlign::LowerLeft: return rect.min.x;
    case TextAlign::UpperCenter: case TextAlign::MiddleCenter: case TextAlign::LowerCenter:
      return (rect.min.x + rect.max.x - width) / 2;
    default: return rect.max.x - width;
  }
}

// Screen y grows upwards, so the block hangs down from the value returned. In a rect from 0 to
// 100, a block 40 high starts at 100, 70 or 40 for upper, middle and lower.
float blockTop(TextAlign align, const ScreenRect& rect, float height) {
  switch (align) {
    case TextAlign::UpperLeft: case TextAlign::UpperCenter: case TextAlign::UpperRight: return rect.max.y;
    case TextAlign::MiddleLeft: case TextAlign::MiddleCenter: case TextAlign::MiddleRight:
      return (rect.min.y + rect.max.y + height) / 2;
    default: return rect.min.y + height;
  }
}

}  // namespace

void shapeText(const FontAtlas& atlas, std::string_view text, float maxWidth, ShapedText& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.points.clear();
  appendUtf8(text, out.points);
  // Leaves CRLF text with a single break per line.
  std::erase(out.points, U'\r');
  LineBreaker breaker(atlas, maxWidth, out);
  const std::u32string_view points(out.points);
  // The inclusive bound gives empty text one line, and text ending in '\n' a final empty one.
  for (std::size_t start = 0; start <= points.size();) {
    std::size_t end = std::min(points.find(U'\n', start), points.size());
    breaker.paragraph(points.substr(start, end - start));
    start = end + 1;
  }
}

// The atlas must have the pixel size the text was shaped at, because pens are in its baked pixels.
// Positions are rounded so that at scale 1 texels line up with screen pixels.
void placeText(const FontAtlas& atlas, const ShapedText& shaped, const ScreenRect& rect, TextAlign align,
               float scale, std::vector<GlyphQuad>& out) {
  float lineHeight = atlas.lineHeight() * scale;
  float baseline = std::round(blockTop(align, rect, lineHeight * float(shaped.lines.size())) - atlas.ascent() * scale);
  for (const ShapedText::Line& line : shaped.lines) {
    float x = std::round(horizontalStart(align, rect, line.width * scale));
    for (std::size_t i = line.first; i < line.first + line.count; ++i) {
      const ShapedText::Glyph& placed = shaped.glyphs[i];
      const BakedGlyph& g = atlas.glyph(placed.codepoint);
      if (g.offsetMax.x <= g.offsetMin.x || g.offsetMax.y <= g.offsetMin.y) continue;  // blank, like a space
      float left = x + std::round(placed.pen * scale);
      // Glyph offsets grow downwards and the screen upwards, so top and bottom swap. With the
      // baseline at 50 and offsets -12 to 3, the box spans 47 to 62.
      out.push_back({{left + g.offsetMin.x * scale, baseline - g.offsetMax.y * scale},
                     {left + g.offsetMax.x * scale, baseline - g.offsetMin.y * scale}, g.uvMin, g.uvMax});
    }
    baseline -= std::round(lineHeight);
  }
}

// There is one entry per string, so asking for the same string at another size or width overwrites
// the result returned earlier. Only the atlas's pixel size is compared, not its font, so a cache
// should serve a single font. A null text never counts as cached and is shaped as empty each time.
const ShapedText& ShapedTextCache::get(const std::shared_ptr<const std::string>& text, const FontAtlas& atlas,
                                      float maxWidth) {
  Entry& entry = entries_[text.get()];
  if (!entry.text.expired() && entry.pixelSize == atlas.pixelSize() && entry.maxWidth == maxWidth) return entry.shaped;
  entry.text = text;
  entry.pixelSize = atlas.pixelSize();
  entry.maxWidth = maxWidth;
  shapeText(atlas, text ? std::string_view(*text) : std::string_view(), maxWidth, entry.shaped);
  ++shapings_;
  return entry.shaped;
}

// Bounds memory only: get() already reshapes an expired entry. References to the removed entries
// become invalid.
void ShapedTextCache::sweep() {
  std::erase_if(entries_, [](const auto& entry) { return entry.second.text.expired(); });
}

std::vector<GlyphQuad> layoutText(const FontAtlas& atlas, std::string_view text, const ScreenRect& rect,
                                  TextAlign align, float scale) {
  ShapedText shaped;
  // Wrapping works in baked pixels, so a rect 400 wide at scale 2 wraps at 200. A rect of zero
  // width means no limit.
  shapeText(atlas, text, (rect.max.x - rect.min.x) / scale, shaped);
  std::vector<GlyphQuad> quads;
  placeText(atlas, shaped, rect, align, scale, quads);
  return quads;
}

// Spaces dropped at a wrap are absent from the result, so joining the lines does not restore the
// text.
std::vector<std::u32string> wrapText(const FontAtlas& atlas, std::string_view text, float maxWidth) {
  ShapedText shaped;
  shapeText(atlas, text, maxWidth, shaped);
  std::vector<std::u32string> out;
  for (const ShapedText::Line& line : shaped.lines) {
    std::u32string& points = out.emplace_back();
    for (std::size_t i = line.first; i < line.first + line.count; ++i) points += shaped.glyphs[i].codepoint;
  }
  return out;
}

TextBlock measureText(const FontAtlas& atlas, std::string_view text, float maxWidth, float scale) {
  ShapedText shaped;
  shapeText(atlas, text, maxWidth / scale, shaped);
  TextBlock block;
  for (const ShapedText::Line& line : shaped.lines) block.size.x = std::max(block.size.x, line.width * scale);
  block.lines = shaped.lines.size();
  block.size.y = atlas.lineHeight() * scale * float(block.lines);
  return block;
}

// Unlike a shaped line's width, this includes trailing spaces. A '\n' is not treated as a break
// but measured like any character the atlas lacks.
float textWidth(const FontAtlas& atlas, std::u32string_view text) {
  float width = 0;
  const BakedGlyph* previous = nullptr;
  for (char32_t c : text) {
    const BakedGlyph& g = atlas.glyph(c);
    if (previous) width += atlas.kerning(*previous, g);
    width += g.advance;
    previous = &g;
  }
  return width;
}

}  // namespace fb
