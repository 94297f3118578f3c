/*
 * Turns a frame's list of UI draws into triangles in one vertex array, cut into batches wherever
 * the shader, sampler or texture has to change. draw() walks the list in order, so later entries
 * blend over earlier ones. addImage and addText choose a source, open its batch with startBatch
 * and only then append vertices, because a batch is known by where its vertices start. The atlas
 * fills up during this walk, so its mipmaps are brought up to date after the walk and before the
 * first draw call.
 */
#include "platform/gl/gl_ui_pass.hpp"

#include <algorithm>
#include <cmath>

namespace fb::gl {

namespace {

// Positions are pixels with the origin at the bottom left: on a screen 1920 wide, x = 480 becomes
// 480 / 1920 * 2 - 1 = -0.5. The flat colour is exact because the vertices of a shape all carry
// the same one.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
flat out vec4 vColor;  // one colour per draw: interpolating it would cost every pixel
void main() {
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

const char* kPlainFragment = R"(
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kTexturedFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Glyph textures of their own hold one channel, the coverage: a quarter of the memory of white
// with coverage as alpha (WebGL has no texture swizzle to read one channel as alpha).
const char* kGlyphFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r); }
)";

constexpr float kPi = 3.14159265358979f;
constexpr float kLargePlainArea = 256 * 256;  // plain rects this big skip the texture fetch
// Sprites drawn at least this fraction of their size would be sampled from the top mip level
// anyway (mip level rounding picks it above 1/√2), so they skip the mip level choice per pixel.
constexpr float kUnminifiedScale = 0.75f;

// Being small on one axis is enough: a sprite 64 texels wide counts as minified below 48 pixels,
// whatever its height. The whole rect is measured, even when only part of it is filled.
bool drawnMinified(const UiDraw& draw, const Sprite& sprite) {
  Vec2 size = draw.rect.max - draw.rect.min;
  return size.x < float(sprite.width) * kUnminifiedScale || size.y < float(sprite.height) * kUnminifiedScale;
}

// Clamping comes first, since a value outside 0..255 would wrap round in the byte. 0.5 gives
// 127.5, which rounds to 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Where a ray from the centre of the square [-1, 1]² leaves it; `angle` runs clockwise from up.
Vec2 squareEdge(float angle) {
  Vec2 d(std::sin(angle), std::cos(angle));
  // Dividing by the larger component puts the point on the edge: 45° gives (0.71, 0.71), which
  // becomes the corner (1, 1). Sine and cosine are never both zero, so the divisor isn't either.
  return d / std::max(std::abs(d.x), std::abs(d.y));
}

// A bound sampler object overrides the texture's own filter and wrap settings, which lets one
// atlas texture be read with two different minification filters.
GLuint makeClampSampler(GLint minFilter) {
  GLuint sampler = 0;
  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return sampler;
}

}  // namespace

// An early return destroys the half-built pass. Its vertex array and sampler names are still 0
// then, and GL ignores 0 when deleting.
std::unique_ptr<UiPass> UiPass::create(const std::string& fontPath, std::string& error) {
  std::unique_ptr<UiPass> pass(new UiPass());
  pass->font_ = FontFace::load(fontPath, error);
  if (!pass->font_) return nullptr;
  pass->plain_ = Program(buildProgram("ui plain", kUiVertex, kPlainFragment, error));
  if (!pass->plain_.id()) return nullptr;
  pass->textured_ = Program(buildProgram("ui textured", kUiVertex, kTexturedFragment, error));
  if (!pass->textured_.id()) return nullptr;
  pass->glyphs_ = Program(buildProgram("ui glyphs", kUiVertex, kGlyphFragment, error));
  if (!pass->glyphs_.id()) return nullptr;
  pass->atlas_ = std::make_unique<UiAtlas>();

  glGenVertexArrays(1, &pass->vao_);
  glBindVertexArray(pass->vao_);
  // The attribute pointers below record the buffer bound here. draw() binds only the vertex array,
  // so the buffer must keep this name for as long as the pass lives.
  glBindBuffer(GL_ARRAY_BUFFER, pass->buffer_.id());
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);

  // UI images must not wrap: a sprite's top row would bleed into its bottom edge. Glyphs are
  // drawn at the size they were baked, so they need no mipmaps; nor do sprites at about theirs.
  pass->atlasSampler_ = makeClampSampler(GL_LINEAR);
  pass->minifiedAtlasSampler_ = makeClampSampler(GL_LINEAR_MIPMAP_NEAREST);
  pass->spriteSampler_ = makeClampSampler(GL_LINEAR_MIPMAP_NEAREST);
  pass->glyphSampler_ = makeClampSampler(GL_LINEAR);
  return pass;
}

// Needs the GL context to be current. Only what this pass made is deleted here; textures obtained
// through SpriteTextures are not.
UiPass::~UiPass() {
  for (auto& [_, texture] : glyphTextures_) glDeleteTextures(1, &texture);
  glDeleteVertexArrays(1, &vao_);
  GLuint samplers[] = {atlasSampler_, minifiedAtlasSampler_, spriteSampler_, glyphSampler_};
  glDeleteSamplers(4, samplers);
}

// Consecutive draws from the same source and texture share one draw call.
void UiPass::startBatch(Source source, GLuint texture) {
  // Only the last batch is a candidate: joining an earlier one would change the blending order.
  // The source is compared too, since Atlas and AtlasMinified share a texture but need different
  // samplers.
  if (!batches_.empty() && batches_.back().source == source && batches_.back().texture == texture) return;
  batches_.push_back({source, texture, GLint(vertices_.size()), 0});
}

void UiPass::addTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

// Two triangles sharing the diagonal from min to max, six vertices without indices. Winding is
// free because draw() turns culling off.
void UiPass::addQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Vertex& style) {
  auto corner = [&](float x, float y, float u, float v) {
    Vertex out = style;
    out.x = x, out.y = y, out.u = u, out.v = v;
    return out;
  };
  Vertex a = corner(min.x, min.y, uvMin.x, uvMin.y), b = corner(max.x, min.y, uvMax.x, uvMin.y);
  Vertex c = corner(max.x, max.y, uvMax.x, uvMax.y), d = corner(min.x, max.y, uvMin.x, uvMax.y);
  addTriangle(a, b, c);
  addTriangle(a, c, d);
}

// A pie from twelve o'clock, clockwise; its rim follows the rect's edges, bending at the corners.
void UiPass::addRadial(const UiDraw& draw, const Vertex& style, const UvMap& map) {
  const float sweep = std::clamp(draw.fillAmount, 0.0f, 1.0f) * 2 * kPi;
  Vec2 centre = (draw.rect.min + draw.rect.max) * 0.5f;
  Vec2 half = (draw.rect.max - draw.rect.min) * 0.5f;
  // Maps a point of the square [-1, 1]² to the rect and to its texture coordinates: (1, 1) lands
  // on the rect's max corner with image coordinates (1, 1).
  auto at = [&](Vec2 unit) {
    Vertex out = style;
    Vec2 uv = map((unit + 1.0f) * 0.5f);
    out.x = centre.x + unit.x * half.x;
    out.y = centre.y + unit.y * half.y;
    out.u = uv.x;
    out.v = uv.y;
    return out;
  };
  angles_.assign(1, 0.0f);
  // The square's corners lie at these multiples of π, and each one passed needs a vertex or the
  // rim would cut straight across it. An amount of 0.4 sweeps 0.8π, so the angles are 0, 0.25π,
  // 0.75π and 0.8π, making three triangles.
  for (float corner : {0.25f, 0.75f, 1.25f, 1.75f})
    if (corner * kPi < sweep) angles_.push_back(corner * kPi);
  angles_.push_back(sweep);
  Vertex middle = at(Vec2(0));
  for (std::size_t i = 0; i + 1 < angles_.size(); ++i)
    addTriangle(middle, at(squareEdge(angles_[i])), at(squareEdge(angles_[i + 1])));
}

void UiPass::addImage(const UiDraw& draw, SpriteTextures& textures) {
  float amount = draw.filled ? std::clamp(draw.fillAmount, 0.0f, 1.0f) : 1.0f;
  // Leaving here keeps an empty bar from taking atlas room or splitting a batch.
  if (amount <= 0) return;
  UvMap map;
  if (draw.sprite) {
    if (std::optional<UiAtlas::Region> region = atlas_->sprite(draw.sprite)) {
      startBatch(drawnMinified(draw, *draw.sprite) ? Source::AtlasMinified : Source::Atlas, 0);
      map = {region->uvMin, region->uvMax - region->uvMin};
    } else {
      // The map stays at its default, since a sprite's own texture is covered by 0..1.
      startBatch(Source::Sprite, textures.get(draw.sprite));
    }
  } else {
    Vec2 size = draw.rect.max - draw.rect.min;
    if (size.x * size.y >= kLargePlainArea) startBatch(Source::Plain, 0);
    else startBatch(Source::Atlas, 0);
    // A zero size sends every coordinate to the white texel, so the textured shader yields the
    // plain colour.
    map = {atlas_->white(), Vec2(0)};
  }
  Vertex style{0, 0, 0, 0, {channel(draw.color.r), channel(draw.color.g), channel(draw.color.b), channel(draw.color.a)}};
  if (draw.filled && draw.fillMethod == FillMethod::Radial360 && amount < 1) {
    addRadial(draw, style, map);
    return;
  }
  Vec2 min = draw.rect.min, max = draw.rect.max, uvMin(0), uvMax(1);
  if (draw.filled && amount < 1) {
    int axis = draw.fillMethod == FillMethod::Vertical ? 1 : 0;
    // The image is cropped, not squeezed. For x from 100 to 300 and an amount of 0.25 the length
    // is 50: origin 1 keeps 250..300 with u from 0.75, any other origin keeps 100..150 with u up
    // to 0.25.
    float length = (max[axis] - min[axis]) * amount;
    if (draw.fillOrigin == 1) {
      min[axis] = max[axis] - length;
      uvMin[axis] = 1 - amount;
    } else {
      max[axis] = min[axis] + length;
      uvMax[axis] = amount;
    }
  }
  addQuad(min, max, map(uvMin), map(uvMax), style);
}

void UiPass::addText(const UiDraw& draw) {
  // Written as a negated comparison so that a NaN size is turned away as well.
  if (!draw.text || draw.text->empty() || !(draw.fontSize >= 1)) return;
  const GlyphSize size = glyphSizeFor(draw.fontSize);
  const FontAtlas& glyphs = font_->atlas(size.pixels);
  UvMap map;
  if (std::optional<UiAtlas::Region> region = atlas_->glyphs(glyphs)) {
    startBatch(Source::Atlas, 0);
    map = {region->uvMin, region->uvMax - region->uvMin};
  } else {
    startBatch(Source::Glyphs, glyphTexture(glyphs));
  }
  Vertex style{0, 0, 0, 0, {channel(draw.color.r), channel(draw.color.g), channel(draw.color.b), channel(draw.color.a)}};
  // The wrapping width is converted to the baked glyphs' units, and placeText gets the scale to go
  // back: at a scale of 0.5, a 200-pixel rect is laid out 400 wide.
  const ShapedText& shaped = labels_.get(draw.text, glyphs, (draw.rect.max.x - draw.rect.min.x) / size.scale);
  quads_.clear();
  placeText(glyphs, shaped, draw.rect, draw.align, size.scale, quads_);
  // Glyph rows run top down, so a quad's top edge takes the glyph's smaller v.
  for (const GlyphQuad& q : quads_)
    addQuad(q.min, q.max, map({q.uvMin.x, q.uvMax.y}), map({q.uvMax.x, q.uvMin.y}), style);
}

bool UiPass::fromAtlas(Source source) { return source == Source::Atlas || source == Source::AtlasMinified; }

GLuint UiPass::samplerFor(Source source) const {
  switch (source) {
    case Source::Atlas: return atlasSampler_;
    case Source::AtlasMinified: return minifiedAtlasSampler_;
    case Source::Glyphs: return glyphSampler_;
    // Plain never reaches this function, because draw() binds no texture or sampler for it.
    case Source::Plain: case Source::Sprite: break;
  }
  return spriteSampler_;
}

GLuint UiPass::glyphTexture(const FontAtlas& atlas) {
  if (auto found = glyphTextures_.find(&atlas); found != glyphTextures_.end()) return found->second;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows are one byte per texel, and GL's default alignment of 4 would skew a bitmap whose width
  // is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.coverage().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glyphTextures_[&atlas] = texture;
  return texture;
}

void UiPass::draw(const std::vector<UiDraw>& ui, Vec2 screen, SpriteTextures& textures) {
  if (ui.empty()) return;
  vertices_.clear();
  batches_.clear();
  for (const UiDraw& draw : ui) {
    if (draw.kind == UiDraw::Kind::Text) addText(draw);
    else addImage(draw, textures);
  }
  // This may reset the atlas, yet the coordinates already in vertices_ stay good for this frame: a
  // reset rewrites only the white block and leaves the other texels until new entries arrive.
  GLuint atlasTexture = atlas_->prepare();
  if (vertices_.empty()) return;
  // Each batch ends where the next begins: starts of 0, 6 and 18 with 24 vertices give counts of
  // 6, 12 and 6.
  for (std::size_t b = 0; b < batches_.size(); ++b)
    batches_[b].count = (b + 1 < batches_.size() ? batches_[b + 1].first : GLint(vertices_.size())) - batches_[b].first;

  // Depth, culling and blending are not restored on return, so whatever draws next has to set its
  // own.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses a source factor of one so an opaque target stays opaque: drawing at 0.5 gives 0.5 +
  // 1 * 0.5 = 1, where the colour factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  for (const Program* program : {&plain_, &textured_, &glyphs_}) {
    glUseProgram(program->id());
    glUniform2f(program->uniform("uScreen"), screen.x, screen.y);
    if (program != &plain_) glUniform1i(program->uniform("uTexture"), 0);
  }
  glBindVertexArray(vao_);
  buffer_.upload(vertices_.data(), vertices_.size() * sizeof(Vertex));
  for (const Batch& batch : batches_) {
    // A text opens its batch before its quads are known, so one that produces none can leave an
    // empty batch.
    if (!batch.count) continue;
    if (batch.source == Source::Plain) {
      glUseProgram(plain_.id());
    } else {
      glUseProgram(batch.source == Source::Glyphs ? glyphs_.id() : textured_.id());
      glBindTexture(GL_TEXTURE_2D, fromAtlas(batch.source) ? atlasTexture : batch.texture);
      glBindSampler(0, samplerFor(batch.source));
    }
    glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
  }
  glBindVertexArray(0);
  // Left bound, the sampler would go on overriding the settings of textures drawn later from unit
  // 0.
  glBindSampler(0, 0);
}

}  // namespace fb::gl
