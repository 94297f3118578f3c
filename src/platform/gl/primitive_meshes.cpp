#include "platform/gl/primitive_meshes.hpp"

#include <cmath>
#include <functional>

namespace fb {

namespace {

constexpr float kPi = 3.14159265358979f;
// Segments around a round mesh, and from pole to pole of a sphere.
struct Segments {
  int around, rings;
};
Segments segmentsFor(MeshDetail detail) {
  switch (detail) {
    case MeshDetail::Full: return {24, 16};
    case MeshDetail::Medium: return {16, 10};
    case MeshDetail::Low: return {12, 8};
  }
  return {24, 16};
}

std::uint32_t nextIndex(const MeshGeometry& g) { return static_cast<std::uint32_t>(g.vertices.size()); }

// A flat rectangle; `right` is the viewer's right when looking at it from the side `normal` points to.
void addFace(MeshGeometry& g, Vec3 centre, Vec3 normal, Vec3 up, Vec2 half) {
  Vec3 right = glm::cross(normal, up);
  std::uint32_t first = nextIndex(g);
  g.vertices.push_back({centre - right * half.x - up * half.y, normal, {0, 0}});
  g.vertices.push_back({centre + right * half.x - up * half.y, normal, {1, 0}});
  g.vertices.push_back({centre + right * half.x + up * half.y, normal, {1, 1}});
  g.vertices.push_back({centre - right * half.x + up * half.y, normal, {0, 1}});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) g.indices.push_back(first + i);
}

// Direction around the Y axis; the seam (angle 0) faces +Z, the side a default camera never sees.
Vec3 direction(float angle) { return {-std::sin(angle), 0, std::cos(angle)}; }

// A surface of revolution: `profile(row)` gives the height and radius of each ring and the
// normal's vertical part; rings are joined bottom to top.
struct Ring {
  float y, radius, normalY, normalRadial;
};

void addRevolution(MeshGeometry& g, int around, int rows, const std::function<Ring(int)>& profile, float bottomY,
                   float topY) {
  std::uint32_t first = nextIndex(g);
  for (int row = 0; row <= rows; ++row) {
    Ring ring = profile(row);
    for (int i = 0; i <= around; ++i) {
      float u = float(i) / float(around);
      Vec3 dir = direction(u * 2 * kPi);
      Vec3 normal = glm::normalize(dir * ring.normalRadial + Vec3(0, ring.normalY, 0));
      g.vertices.push_back({dir * ring.radius + Vec3(0, ring.y, 0), normal, {u, (ring.y - bottomY) / (topY - bottomY)}});
    }
  }
  const std::uint32_t stride = around + 1;
  for (int row = 0; row < rows; ++row) {
    for (int i = 0; i < around; ++i) {
      std::uint32_t a = first + row * stride + i, b = a + 1, c = a + stride, d = c + 1;
      for (std::uint32_t index : {a, b, d, a, d, c}) g.indices.push_back(index);
    }
  }
}

void addDisc(MeshGeometry& g, int around, float y, float radius, float facing) {
  std::uint32_t centre = nextIndex(g);
  Vec3 normal(0, facing, 0);
  g.vertices.push_back({{0, y, 0}, normal, {0.5f, 0.5f}});
  for (int i = 0; i <= around; ++i) {
    Vec3 dir = direction(float(i) / float(around) * 2 * kPi);
    g.vertices.push_back({dir * radius + Vec3(0, y, 0), normal, {0.5f + dir.x * 0.5f, 0.5f + dir.z * 0.5f}});
  }
  for (int i = 0; i < around; ++i)
    for (std::uint32_t index : {centre, centre + 1 + i, centre + 2 + i}) g.indices.push_back(index);
}

// Makes every triangle wind counter-clockwise seen from outside in the left-handed world (which is
// clockwise by the right-hand rule) and drops the slivers that collapse at a sphere's poles.
void orientTriangles(MeshGeometry& g) {
  std::vector<std::uint32_t> kept;
  kept.reserve(g.indices.size());
  for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
    std::uint32_t a = g.indices[t], b = g.indices[t + 1], c = g.indices[t + 2];
    const MeshVertex &va = g.vertices[a], &vb = g.vertices[b], &vc = g.vertices[c];
    Vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
    if (glm::dot(face, face) < 1e-12f) continue;
    if (glm::dot(face, va.normal + vb.normal + vc.normal) > 0) std::swap(b, c);
    for (std::uint32_t index : {a, b, c}) kept.push_back(index);
  }
  g.indices = std::move(kept);
}

MeshGeometry cube() {
  MeshGeometry g;
  const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  for (Vec3 normal : {x, -x, z, -z}) addFace(g, normal * 0.5f, normal, y, {0.5f, 0.5f});
  addFace(g, y * 0.5f, y, z, {0.5f, 0.5f});
  addFace(g, -y * 0.5f, -y, -z, {0.5f, 0.5f});
  return g;
}

MeshGeometry sphere(Segments s) {
  MeshGeometry g;
  addRevolution(g, s.around, s.rings, [s](int row) {
    float latitude = (float(row) / float(s.rings) - 0.5f) * kPi;
    return Ring{0.5f * std::sin(latitude), 0.5f * std::cos(latitude), std::sin(latitude), std::cos(latitude)};
  }, -0.5f, 0.5f);
  return g;
}

MeshGeometry cylinder(Segments s) {
  MeshGeometry g;
  addRevolution(g, s.around, 1, [](int row) { return Ring{row == 0 ? -1.0f : 1.0f, 0.5f, 0, 1}; }, -1, 1);
  addDisc(g, s.around, 1, 0.5f, 1);
  addDisc(g, s.around, -1, 0.5f, -1);
  return g;
}

// Two half spheres of radius 0.5 whose equators, at y = ±0.5, are joined by the straight side.
MeshGeometry capsule(Segments s) {
  MeshGeometry g;
  const int half = s.rings / 2;
  addRevolution(g, s.around, 2 * half + 1, [half](int row) {
    bool top = row > half;
    float latitude = (float(top ? row - 1 : row) / float(half) - 1) * kPi / 2;
    float centre = top ? 0.5f : -0.5f;
    return Ring{centre + 0.5f * std::sin(latitude), 0.5f * std::cos(latitude), std::sin(latitude), std::cos(latitude)};
  }, -1, 1);
  return g;
}

MeshGeometry plane() {
  MeshGeometry g;
  addFace(g, Vec3(0), Vec3(0, 1, 0), Vec3(0, 0, 1), {5, 5});
  return g;
}

MeshGeometry quad() {
  MeshGeometry g;
  addFace(g, Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0), {0.5f, 0.5f});
  return g;
}

}  // namespace

MeshGeometry buildPrimitive(PrimitiveMesh mesh, MeshDetail detail) {
  MeshGeometry g;
  Segments segments = segmentsFor(detail);
  switch (mesh) {
    case PrimitiveMesh::Cube: g = cube(); break;
    case PrimitiveMesh::Cylinder: g = cylinder(segments); break;
    case PrimitiveMesh::Sphere: g = sphere(segments); break;
    case PrimitiveMesh::Capsule: g = capsule(segments); break;
    case PrimitiveMesh::Plane: g = plane(); break;
    case PrimitiveMesh::Quad: g = quad(); break;
  }
  orientTriangles(g);
  return g;
}

}  // namespace fb
