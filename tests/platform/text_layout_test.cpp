// Text for the UI, laid out with the game's font, without a window.
#include "platform/font.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace fb {
namespace {

using ::testing::ElementsAre;

// The fixture loads the font from this absolute path, so the widths and heights in its tests come
// from this file. Expectations are therefore mostly built from measured text instead of fixed
// numbers.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Googletest builds a fresh fixture for each test, so no font or atlas state carries over. face_
// owns the font and atlas_ only points at the atlas it hands out, so atlas_ must not be used after
// face_ is gone.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    face_ = FontFace::load(kFont, error);
    // A fatal failure here makes googletest skip the test body, so no test runs with a null
    // atlas_.
    ASSERT_TRUE(face_) << error << " (the fonts-dejavu-core package provides it)";
    atlas_ = &face_->atlas(24);
  }

  // The bounds start inside out, with min huge and max hugely negative, so the first quad replaces
  // both. With no quads the box stays inside out and its width comes out near -2e9, which fails
  // the alignment checks.
  struct Box {
    Vec2 min{1e9f}, max{-1e9f};
  };
  Box boxOf(const std::vector<GlyphQuad>& quads) const {
    Box box;
    for (const GlyphQuad& q : quads) {
      box.min = glm::min(box.min, q.min);
      box.max = glm::max(box.max, q.max);
    }
    return box;
  }

  std::unique_ptr<FontFace> face_;
  const FontAtlas* atlas_ = nullptr;
};

TEST_F(TextLayoutTest, WrapsWordsAtTheWidthAndBreaksAtNewlines) {
  // The extra 1 leaves room for rounding, so the measured text surely fits, yet it is far too
  // little for another word.
  auto width = [&](const char32_t* text) { return textWidth(*atlas_, text) + 1; };
  struct Case {
    const char* name;
    std::string text;
    float maxWidth;
    std::vector<std::u32string> lines;
  };
  // The widths are picked to force each break. The widest single word plus 1 holds any one word
  // but no two, while 1000 is wide enough that only newlines can break a line. Whole vectors are
  // compared, so a stray space at a break or a lost empty line fails as well.
  const Case cases[] = {
      {"fits on one line", "fix the fan", width(U"fix the fan"), {U"fix the fan"}},
      {"wraps between words and drops the space", "fix the fan", width(U"fix the"), {U"fix the", U"fan"}},
      {"one word a line when only one fits", "fix the fan", std::max({width(U"fix"), width(U"the"), width(U"fan")}),
       {U"fix", U"the", U"fan"}},
      {"a newline always breaks", "fix\nthe fan", 1000, {U"fix", U"the fan"}},
      {"an empty line stays", "fix\n\nfan", 1000, {U"fix", U"", U"fan"}},
      {"carriage returns are dropped", "fix\r\nfan", 1000, {U"fix", U"fan"}},
      {"no width means no wrapping", "fix the fan", 0, {U"fix the fan"}},
      {"a paragraph keeps its leading spaces", "  fix", 1000, {U"  fix"}},
      {"empty text is one empty line", "", 1000, {U""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrapText(*atlas_, c.text, c.maxWidth), c.lines);
  }
}

TEST_F(TextLayoutTest, AWordWiderThanTheRectBreaksBetweenLetters) {
  // The limit lies just above the first five letters, and the text has no space to break at, so a
  // break has to fall inside the word.
  float limit = textWidth(*atlas_, U"screw") + 1;
  std::vector<std::u32string> lines = wrapText(*atlas_, "screwdriver", limit);
  ASSERT_GT(lines.size(), 1u);
  std::u32string joined;
  for (const std::u32string& line : lines) {
    EXPECT_LE(textWidth(*atlas_, line), limit);
    joined += line;
  }
  // Joining the pieces must give the word back, which shows that no letter is lost or doubled and
  // no hyphen is added at a break.
  EXPECT_EQ(joined, U"screwdriver");
}

TEST_F(TextLayoutTest, PlacesTheBlockByItsAlignment) {
  // The centre is (300, 200), the source of the literals below. Y grows upwards, so the upper
  // alignments are checked against rect.max.y and the lower ones against rect.min.y.
  const ScreenRect rect{{100, 100}, {500, 300}};
  const float line = atlas_->lineHeight();
  auto box = [&](TextAlign align) { return boxOf(layoutText(*atlas_, "Hello", rect, align)); };
  for (TextAlign align : {TextAlign::UpperLeft, TextAlign::MiddleLeft, TextAlign::LowerLeft}) {
    Box b = box(align);
    EXPECT_NEAR(b.min.x, rect.min.x, 4);
  }
  for (TextAlign align : {TextAlign::UpperCenter, TextAlign::MiddleCenter, TextAlign::LowerCenter}) {
    Box b = box(align);
    EXPECT_NEAR((b.min.x + b.max.x) / 2, 300, 3);
  }
  for (TextAlign align : {TextAlign::UpperRight, TextAlign::MiddleRight, TextAlign::LowerRight}) {
    Box b = box(align);
    EXPECT_NEAR(b.max.x, rect.max.x, 4);
  }
  for (TextAlign align : {TextAlign::UpperLeft, TextAlign::UpperCenter, TextAlign::UpperRight}) {
    Box b = box(align);
    EXPECT_LE(b.max.y, rect.max.y);
    // Staying below the top edge is not enough, since a centred block would too. The top of the
    // glyphs must also lie within half a line of that edge.
    EXPECT_GT(b.max.y, rect.max.y - line / 2);
  }
  for (TextAlign align : {TextAlign::MiddleLeft, TextAlign::MiddleCenter, TextAlign::MiddleRight}) {
    Box b = box(align);
    // The box covers the glyph quads of "Hello", not the full line height, so its middle may sit a
    // little off the centre of the line.
    EXPECT_NEAR((b.min.y + b.max.y) / 2, 200, line / 4);
  }
  for (TextAlign align : {TextAlign::LowerLeft, TextAlign::LowerCenter, TextAlign::LowerRight}) {
    Box b = box(align);
    EXPECT_GE(b.min.y, rect.min.y);
    EXPECT_LT(b.min.y, rect.min.y + line / 2);
  }
}

TEST_F(TextLayoutTest, WrappedLinesStackDownwardsOneLineHeightApart) {
  // One word fits and two do not, so the text wraps at its space. Repeating one letter gives all
  // quads the same shape, so their corners can be compared directly.
  const ScreenRect rect{{0, 0}, {textWidth(*atlas_, U"HHH") + 1, 400}};
  std::vector<GlyphQuad> quads = layoutText(*atlas_, "HHH HHH", rect, TextAlign::UpperLeft);
  // Seven characters give six quads because the space at the wrap draws nothing. Quads 0 to 2 are
  // the first line and 3 to 5 the second, and the checks below index by that.
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_EQ(quads[0].min.y, quads[2].min.y);
  EXPECT_NEAR(quads[0].min.y - quads[3].min.y, atlas_->lineHeight(), 1);
  EXPECT_EQ(quads[0].min.x, quads[3].min.x);
}

TEST_F(TextLayoutTest, ScaledTextGrowsAroundTheSameAlignment) {
  const ScreenRect rect{{0, 0}, {1000, 400}};
  Box normal = boxOf(layoutText(*atlas_, "Fan", rect, TextAlign::MiddleCenter));
  Box doubled = boxOf(layoutText(*atlas_, "Fan", rect, TextAlign::MiddleCenter, 2));
  // The last argument of layoutText is the scale. At 2 the width doubles, while the middle stays
  // at 500, half of the rect's 1000.
  EXPECT_NEAR(doubled.max.x - doubled.min.x, 2 * (normal.max.x - normal.min.x), 3);
  EXPECT_NEAR((doubled.min.x + doubled.max.x) / 2, 500, 3);
}

TEST_F(TextLayoutTest, CharactersTheFontLacksShowAsAQuestionMark) {
  EXPECT_EQ(textWidth(*atlas_, U"\u4e2d"), textWidth(*atlas_, U"?"));
  // Without this contrast the test would also pass if each character beyond ASCII fell back to the
  // question mark.
  EXPECT_NE(textWidth(*atlas_, U"\u00e9"), textWidth(*atlas_, U"?")) << "é is in the font";
}

// A stale layout would draw the old words, or break lines at the old width.
TEST_F(TextLayoutTest, AKeptLayoutIsReusedUntilTheTextItsSizeOrItsWidthChanges) {
  // Both sizes come from one face, and the rows below still use atlas_, so asking for size 32 must
  // leave the atlas of size 24 valid.
  const FontAtlas& larger = face_->atlas(32);
  struct Case {
    const char* name;
    std::string text;
    const FontAtlas* atlas;
    float width;
    bool shapesAgain;
  };
  // Each row is judged against the row before it, because the cache lives through the loop.
  // Reordering the rows changes which of them should shape again.
  const Case cases[] = {
      {"the first time", "fix the fan", atlas_, 200, true},
      {"nothing changed", "fix the fan", atlas_, 200, false},
      {"new text", "fix the fans", atlas_, 200, true},
      {"a narrower rect", "fix the fans", atlas_, 60, true},
      {"a larger font size", "fix the fans", &larger, 60, true},
      {"the same again", "fix the fans", &larger, 60, false},
  };
  SharedText label;
  ShapedTextCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long before = cache.shapings();
    const ShapedText& shaped = cache.get(label.get(c.text), *c.atlas, c.width);
    EXPECT_EQ(cache.shapings() - before, c.shapesAgain ? 1 : 0);
    std::vector<std::u32string> lines;
    for (const ShapedText::Line& line : shaped.lines) {
      std::u32string& points = lines.emplace_back();
      // The glyphs of all lines lie in one array, and a line is a range in it given by first and
      // count.
      for (std::size_t i = line.first; i < line.first + line.count; ++i) points += shaped.glyphs[i].codepoint;
    }
    // The count alone would not notice a wrong layout, so the cached lines are also compared with
    // a fresh wrap of the same text.
    EXPECT_EQ(lines, wrapText(*c.atlas, c.text, c.width));
  }
}

// A string that died and a new one at the same address must not inherit its layout.
TEST_F(TextLayoutTest, AStringThatDiedIsShapedAfreshAndSweptAway) {
  ShapedTextCache cache;
  // The caller's only pointer to this string is a temporary that ends with the statement.
  cache.get(std::make_shared<const std::string>("fix the fan"), *atlas_, 200);
  // The text is equal on purpose, and the allocator may hand out the same address again, so
  // neither text nor address tells the two strings apart.
  auto next = std::make_shared<const std::string>("fix the fan");
  const long before = cache.shapings();
  cache.get(next, *atlas_, 200);
  EXPECT_EQ(cache.shapings() - before, 1);
  cache.sweep();
  cache.get(next, *atlas_, 200);
  EXPECT_EQ(cache.shapings() - before, 1) << "the living string keeps its layout through a sweep";
}

TEST(Utf8Test, DecodesCodePointsAndReplacesMalformedBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string points;
  };
  // Malformed input gives one U+FFFD for each byte, not one for each sequence: the surrogate's
  // three bytes become three. The literal after \xff is split because a hex escape would otherwise
  // take the b as another digit.
  const Case cases[] = {
      {"one to four bytes", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", U"a\u00e9\u20ac\U0001F600"},
      {"a stray byte", "a\xff" "b", U"a\ufffd" "b"},
      {"cut short", "\xe2\x82", U"\ufffd\ufffd"},
      {"an overlong form", "\xc0\xaf", U"\ufffd\ufffd"},
      {"a surrogate", "\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeUtf8(c.bytes), c.points);
  }
}

}  // namespace
}  // namespace fb
