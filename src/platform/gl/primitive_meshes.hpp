#pragma once
// Geometry of the built-in primitive meshes, unit-sized in the world's units.
#include <cstdint>
#include <vector>

#include "platform/render_frame.hpp"

namespace fb {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;  // (0, 0) is the bottom left of a texture
};

struct MeshGeometry {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles
};

/// How finely round meshes are divided: Full (24 segments around), Medium (16) and Low (12), for
/// meshes that cover fewer and fewer pixels.
enum class MeshDetail { Full, Medium, Low };

/// Cube: 1×1×1, centred. Sphere: diameter 1. Cylinder and capsule: height 2 along Y, diameter 1.
/// Plane: 10×10 on XZ facing +Y. Quad: 1×1 on XY facing −Z (towards a camera that looks along +Z).
/// Seen from outside in the left-handed world, every triangle winds counter-clockwise; a renderer
/// whose view mirrors the world (as a left-to-right-handed flip does) sees them counter-clockwise
/// on screen.
MeshGeometry buildPrimitive(PrimitiveMesh mesh, MeshDetail detail = MeshDetail::Full);

}  // namespace fb
