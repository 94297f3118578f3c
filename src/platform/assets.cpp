/*
 * Decodes a sprite's image file on demand and can drop the pixels again.
 */
#include "platform/assets.hpp"

#include <stb_image.h>

namespace fb {

const std::vector<std::uint8_t>& Sprite::rgba() const {
  // A recorded problem also returns here, so a failed decode is not tried again, even after
  // releaseDecoded().
  if (!pixels.empty() || file.empty() || !problem.empty()) return pixels;
  int w = 0, h = 0, channels = 0;
  stbi_uc* decoded = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!decoded) {
    problem = file + ": cannot decode the image (" + stbi_failure_reason() + ")";
  } else if (w != width || h != height) {
    problem = file + ": decodes to " + std::to_string(w) + "x" + std::to_string(h) + " where its header said " +
              std::to_string(width) + "x" + std::to_string(height) + " (changed since it was loaded?)";
  } else {
    pixels.assign(decoded, decoded + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  }
  stbi_image_free(decoded);
  return pixels;
}

void Sprite::releaseDecoded() const {
  // Pixels made in memory have no file to be decoded from again, so they stay.
  if (file.empty()) return;
  pixels.clear();
  pixels.shrink_to_fit();
}

}  // namespace fb
