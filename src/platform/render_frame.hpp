#pragma once
// What one frame shows, as plain data: the engine builds it from the scene, a renderer draws it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace fb {

struct Sprite;

enum class PrimitiveMesh { Cube, Cylinder, Sphere, Capsule, Plane, Quad };

struct MeshDraw {
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  Mat4 model{1};
  Color color;
  std::shared_ptr<const Sprite> texture;  // may be null
  Vec2 textureOffset{0, 0};
  bool transparent = false;  // alpha-blended (glow materials)
  bool emissive = false;     // unlit
};

struct ParticleDraw {
  Vec3 position{0, 0, 0};
  Color color;
  float size = 0.1f;  // world units
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FillMethod { Horizontal, Vertical, Radial360 };

struct ScreenRect {
  Vec2 min{0, 0};  // screen pixels, origin bottom left
  Vec2 max{0, 0};
};

struct UiDraw {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  ScreenRect rect;
  Color color;
  std::shared_ptr<const Sprite> sprite;  // Image: null draws a plain coloured rectangle
  bool filled = false;                   // Image: draw only `fillAmount` of it
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;
  std::shared_ptr<const std::string> text;  // Text: shared with its label (see SharedText)
  float fontSize = 24;  // Text, in screen pixels
  TextAlign align = TextAlign::MiddleCenter;
};

/// The text of a label drawn every frame, as its frames share it: the same string for as long as
/// the text stays the same, a new one when it changes. A frame then copies a pointer, not the
/// text, and a renderer may keep what it laid out for that string.
class SharedText {
 public:
  const std::shared_ptr<const std::string>& get(std::string_view text) {
    if (!current_ || *current_ != text) current_ = std::make_shared<const std::string>(text);
    return current_;
  }

 private:
  std::shared_ptr<const std::string> current_;
};

struct RenderFrame {
  bool hasCamera = false;
  Mat4 view{1};
  Mat4 projection{1};
  Vec3 cameraPosition{0, 0, 0};
  Color clearColor{0.18f, 0.2f, 0.24f, 1};
  Vec3 lightDirection{-0.3f, -1, -0.4f};  // direction the light travels
  Color lightColor{1, 1, 1, 1};
  Color ambient{0.35f, 0.35f, 0.4f, 1};
  std::vector<MeshDraw> meshes;
  std::vector<ParticleDraw> particles;
  std::vector<UiDraw> ui;  // in draw order, back to front

  /// Back to an empty frame, keeping the lists' storage so the next frame fills it again.
  void clear() {
    std::vector<MeshDraw> keptMeshes = std::move(meshes);
    std::vector<ParticleDraw> keptParticles = std::move(particles);
    std::vector<UiDraw> keptUi = std::move(ui);
    *this = RenderFrame{};
    meshes = std::move(keptMeshes);
    particles = std::move(keptParticles);
    ui = std::move(keptUi);
    meshes.clear();
    particles.clear();
    ui.clear();
  }
};

}  // namespace fb
