#pragma once
// A camera that follows a walking character from behind and above.
//
// It stands at the target's position plus `offset` (world axes, so the view keeps its heading
// while the character turns and screen directions stay put for the controls), reaches there
// smoothly over scaled time, and always looks at the target lifted by `lookHeight`. It jumps
// there at once on its first frame and whenever the target has moved further than
// `snapDistance` (a character placed somewhere else), so a teleport is not a long swoop.
// Deactivating its object switches it off; nothing else needs to be told.
#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace fb {

class ThirdPersonCamera : public Component {
  FB_COMPONENT(ThirdPersonCamera)
 public:
  Ref<GameObject> target;
  Vec3 offset{0, 3, -4.5f};
  float lookHeight = 1.2f;
  float followSharpness = 6;  // per second: the share of the distance closed grows as 1 - e^(-k t)
  float snapDistance = 8;
  static void describe(TypeBuilder<ThirdPersonCamera>& t);

  /// Where it heads for: the target's position plus the offset.
  Vec3 restingPosition() const;
  void onStart() override;
  void onUpdate() override;

 private:
  void snap();
  void lookAtTarget();
};

}  // namespace fb
