#pragma once
// The rendering model as data: cameras, mesh renderers and their materials, lights, particle
// effects and the audio listener. A backend draws what Engine::buildRenderFrame collects.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/render_frame.hpp"

namespace fb {

class World;

class Camera : public Component {
  FB_COMPONENT(Camera)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500;
  int depth = 0;           // among enabled cameras, the highest depth is drawn
  Color backgroundColor{0.18f, 0.2f, 0.24f, 1};
  static void describe(TypeBuilder<Camera>& t);
  void onEnable() override;   // joins the cameras main() chooses from
  void onDisable() override;

  /// The world's first enabled camera of an active object whose object is tagged "MainCamera",
  /// else its enabled camera with the highest depth. Null when there is none.
  static Camera* main(const World& world);

  Mat4 view() const;
  Mat4 projection(Vec2 screen) const;
  /// Screen pixels (origin bottom left) and a depth along the view axis -> world point.
  Vec3 screenToWorldPoint(Vec3 screen) const;
  /// World point -> screen pixels, with z the depth along the view axis.
  Vec3 worldToScreenPoint(Vec3 world) const;
  /// Ray from the camera through a screen point.
  void screenPointToRay(Vec2 screen, Vec3& origin, Vec3& direction) const;
};

struct Material {
  Color color;
  std::shared_ptr<const Sprite> texture;
  Vec2 textureOffset{0, 0};
  bool transparent = false;
  bool emissive = false;
  FB_RECORD(Material)
  static void describe(RecordBuilder<Material>& t);
};

class MeshRenderer final : public Component {
  FB_COMPONENT(MeshRenderer)
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  std::vector<Material> materials{Material{}};
  static void describe(TypeBuilder<MeshRenderer>& t);
  Material& material() { return materials.front(); }
};

class Light : public Component {
  FB_COMPONENT(Light)
 public:
  Color color = Color::white();
  float intensity = 1;
  Color ambient{0.35f, 0.35f, 0.4f, 1};
  static void describe(TypeBuilder<Light>& t);
};

/// A simple burst or stream of billboards, shown while its object is active.
class ParticleEffect : public Component {
  FB_COMPONENT(ParticleEffect)
 public:
  Color color = Color::white();
  Color colorEnd{1, 1, 1, 0};
  float rate = 30;        // particles a second
  float lifetime = 1;
  float speed = 2;
  float size = 0.1f;
  float spread = 30;      // cone half-angle, degrees, around the object's up axis
  float gravity = 0;
  static void describe(TypeBuilder<ParticleEffect>& t);
  void onEnable() override;
  void onUpdate() override;
  void collect(std::vector<ParticleDraw>& out) const;

 private:
  struct Particle {
    Vec3 position, velocity;
    float age;
  };
  void emit(float seconds);
  Particle spawn();
  float nextUnit();  // 0..1 from the effect's own generator
  std::vector<Particle> particles_;
  float carry_ = 0;
  std::uint64_t rng_ = 0;  // own stream, so effects never shift the game's random draws
  bool seeded_ = false;
};

class AudioListener : public Component {
  FB_COMPONENT(AudioListener)
 public:
  static void describe(TypeBuilder<AudioListener>&) {}
};

/// Collects the drawable state of the world (Engine::buildRenderFrame).
void collectScene(const class World& world, Vec2 screen, RenderFrame& frame);

}  // namespace fb

FB_ENUM(fb::PrimitiveMesh, FB_ENUM_VALUE(fb::PrimitiveMesh, Cube), FB_ENUM_VALUE(fb::PrimitiveMesh, Cylinder),
        FB_ENUM_VALUE(fb::PrimitiveMesh, Sphere), FB_ENUM_VALUE(fb::PrimitiveMesh, Capsule),
        FB_ENUM_VALUE(fb::PrimitiveMesh, Plane), FB_ENUM_VALUE(fb::PrimitiveMesh, Quad))
