#include "platform/gl/gl_ui_atlas.hpp"

#include <algorithm>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_rect_pack.h>  // compiled in platform/font.cpp
#pragma GCC diagnostic pop

namespace fb::gl {

namespace {

// Entries sit on a grid of 4-texel cells with 4 texels of border, so the first two mip levels
// never mix one entry's texels with its neighbour's.
constexpr int kCell = 4;
constexpr int kBorder = 4;
constexpr int kMipLevels = 2;
constexpr int kLargestSprite = 1024;
constexpr int kFramesBetweenResets = 300;

int cells(int texels) { return (texels + 2 * kBorder + kCell - 1) / kCell; }

}  // namespace

UiAtlas::UiAtlas(int side) : side_(side), packer_(std::make_unique<stbrp_context>()) {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  for (int level = 0; level <= kMipLevels; ++level)
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side >> level, side >> level, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kMipLevels);
  reset();
}

UiAtlas::~UiAtlas() { glDeleteTextures(1, &texture_); }

void UiAtlas::reset() {
  nodes_.resize(std::size_t(side_ / kCell));
  stbrp_init_target(packer_.get(), side_ / kCell, side_ / kCell, nodes_.data(), int(nodes_.size()));
  sprites_.clear();
  fonts_.clear();
  full_ = false;
  framesSinceReset_ = 0;
  std::optional<Region> white = insert(1, 1, {255, 255, 255, 255}, true);
  white_ = (white->uvMin + white->uvMax) * 0.5f;
}

std::optional<UiAtlas::Region> UiAtlas::insert(int width, int height, const std::vector<std::uint8_t>& rgba,
                                               bool extendEdges) {
  stbrp_rect rect{};
  rect.w = cells(width);
  rect.h = cells(height);
  if (!stbrp_pack_rects(packer_.get(), &rect, 1) || !rect.was_packed) {
    full_ = true;
    return std::nullopt;
  }
  // The block with its border; edges are copied outwards so filtering at them stays inside.
  const int blockW = rect.w * kCell, blockH = rect.h * kCell;
  std::vector<std::uint8_t> block(std::size_t(blockW) * std::size_t(blockH) * 4, 0);
  for (int y = 0; y < blockH; ++y) {
    int sy = std::clamp(y - kBorder, 0, height - 1);
    bool insideY = y - kBorder == sy;
    for (int x = 0; x < blockW; ++x) {
      int sx = std::clamp(x - kBorder, 0, width - 1);
      if (!extendEdges && (!insideY || x - kBorder != sx)) continue;
      std::copy_n(&rgba[(std::size_t(sy) * std::size_t(width) + std::size_t(sx)) * 4], 4,
                  &block[(std::size_t(y) * std::size_t(blockW) + std::size_t(x)) * 4]);
    }
  }
  const int x0 = rect.x * kCell, y0 = rect.y * kCell;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, blockW, blockH, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
  dirty_ = true;
  const float side = float(side_);
  return Region{{float(x0 + kBorder) / side, float(y0 + kBorder) / side},
                {float(x0 + kBorder + width) / side, float(y0 + kBorder + height) / side}};
}

// The cache is asked first: an inserted sprite's decoded pixels are freed, and one that did not
// fit would otherwise be decoded again every frame until the atlas starts afresh.
std::optional<UiAtlas::Region> UiAtlas::sprite(const std::shared_ptr<const Sprite>& sprite) {
  if (!sprite) return std::nullopt;
  if (auto found = sprites_.find(sprite.get()); found != sprites_.end() && !found->second.sprite.expired())
    return found->second.region;
  if (sprite->width <= 0 || sprite->height <= 0 || sprite->width > kLargestSprite || sprite->height > kLargestSprite ||
      sprite->rgba().size() != std::size_t(sprite->width) * std::size_t(sprite->height) * 4)
    return std::nullopt;
  const std::size_t row = std::size_t(sprite->width) * 4;
  std::vector<std::uint8_t> flipped(sprite->pixels.size());
  for (int y = 0; y < sprite->height; ++y)
    std::copy_n(&sprite->pixels[row * std::size_t(sprite->height - 1 - y)], row, &flipped[row * std::size_t(y)]);
  std::optional<Region> region = insert(sprite->width, sprite->height, flipped, true);
  sprites_[sprite.get()] = Entry{sprite, region};
  if (region) sprite->releaseDecoded();
  return region;
}

std::optional<UiAtlas::Region> UiAtlas::glyphs(const FontAtlas& atlas) {
  if (auto found = fonts_.find(&atlas); found != fonts_.end()) return found->second;
  if (atlas.width() > side_ / 2 || atlas.height() > side_ / 2) return std::nullopt;
  std::vector<std::uint8_t> rgba(atlas.coverage().size() * 4, 255);
  for (std::size_t i = 0; i < atlas.coverage().size(); ++i) rgba[i * 4 + 3] = atlas.coverage()[i];
  std::optional<Region> region = insert(atlas.width(), atlas.height(), rgba, false);
  if (region) fonts_[&atlas] = *region;
  return region;
}

GLuint UiAtlas::prepare() {
  ++framesSinceReset_;
  if (full_) {
    // Entries are never taken out one by one, so a full atlas starts afresh and refills with what
    // is drawn next: at once when some of it belongs to sprites that are gone, else at most every
    // few seconds (font sizes that came and went also take room), so a working set too big for
    // it falls back to separate textures instead of refilling every frame.
    bool anyDead = std::any_of(sprites_.begin(), sprites_.end(), [](const auto& e) { return e.second.sprite.expired(); });
    if (anyDead || framesSinceReset_ >= kFramesBetweenResets) reset();
    full_ = false;
  }
  if (dirty_) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGenerateMipmap(GL_TEXTURE_2D);
    dirty_ = false;
  }
  return texture_;
}

}  // namespace fb::gl
