#pragma once
// Authored assets that components refer to by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fb {

/// An image, RGBA8, rows from the top. One from content/sprites/<name>.png has its size read from
/// the file's header when it loads; its pixels are decoded when a renderer first asks for them, so
/// a run without a window decodes no image.
struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  mutable std::vector<std::uint8_t> pixels;  // given for an image made in memory, else filled by rgba()
  std::string file;                          // the PNG to decode; "" for an image made in memory
  mutable std::string problem;               // why `file` did not decode, once rgba() has tried

  /// The pixels, decoded from `file` on the first call; empty (with `problem` saying why) when the
  /// file no longer decodes to the size its header gave.
  const std::vector<std::uint8_t>& rgba() const;
  /// Frees pixels decoded from `file`, once a renderer holds them; the next rgba() decodes again.
  void releaseDecoded() const;
};

}  // namespace fb
