#pragma once
// A walking character: a kinematic upright capsule that moves on a floor, stops at walls and
// furniture and slides along them, and turns to face the way it is sent.
//
// The game sets a desired velocity; it holds until set again. Each update the character moves by
// it over the frame's scaled time (so slow motion slows it and a frozen scene stops it), keeping
// its height: the floor is the plane its feet stand on. What stops it: enabled, non-trigger
// BoxColliders of active objects outside its own hierarchy that rise more than `stepHeight`
// above its feet and start below its head, except those on objects with a non-kinematic
// Rigidbody (loose things, which may be carried into the character's arms with their collider
// still on). The character's own trigger collider is untouched: its trigger contacts keep coming
// from the physics' trigger phase.
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace fb {

/// A box that stops a character, as an oriented box in world space with its vertical span.
struct SolidBox {
  Vec3 center{0, 0, 0};
  Vec3 axis[3];  // unit axes
  Vec3 half{0, 0, 0};  // half extents along them
  float bottom = 0, top = 0;
};

class CharacterController : public Component {
  FB_COMPONENT(CharacterController)
 public:
  float radius = 0.3f;       // of the capsule, around the object's position
  float height = 1.8f;       // from the feet (the object's position) up
  float stepHeight = 0.25f;  // obstacles no taller than this above the feet are walked over
  float turnSpeed = 540;     // degrees a second while turning to face the way it walks
  static void describe(TypeBuilder<CharacterController>& t);

  /// World velocity in units a second; only its horizontal part is used.
  void setDesiredVelocity(Vec3 velocity) { desired_ = Vec3(velocity.x, 0, velocity.z); }
  Vec3 desiredVelocity() const { return desired_; }
  /// How it really moved in its last update, after walls: zero while it stands or is blocked.
  Vec3 velocity() const { return velocity_; }
  float speed() const { return glm::length(velocity_); }

  /// The boxes that stop it now, by the rule above, for its present height: what a walk is
  /// planned around.
  std::vector<SolidBox> solidBoxes() const;
  /// The same, into `out` (cleared first), which keeps its storage.
  void collectSolidBoxes(std::vector<SolidBox>& out) const;
  /// Whether, standing with its feet at `feet` (at its present height), it would overlap one of `boxes`.
  bool overlapsAt(const std::vector<SolidBox>& boxes, Vec3 feet) const;

  void onDisable() override;
  void onUpdate() override;

 private:
  void walk(float dt);
  void turn(float dt);

  Vec3 desired_{0, 0, 0};
  Vec3 velocity_{0, 0, 0};
  std::vector<SolidBox> obstacles_;  // a walk's boxes, kept to spare an allocation a frame
};

}  // namespace fb
