#pragma once
// Authored assets that components refer to by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fb {

/// An image from content/sprites/<name>.png, RGBA8, rows from the top.
struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

}  // namespace fb
