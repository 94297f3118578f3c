#pragma once
// Spins its object about its own axes.
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Every frame turns its object about its own axes by `speed` × `direction` degrees. The step is
/// per frame, not per second: the turn follows the frame rate and goes on at time scale 0.
/// The task sequencer enables it and sets `speed`; so does the screwdriver.
class ObjectRotator : public fb::Component {
  FB_COMPONENT(ObjectRotator)
 public:
  fb::Vec3 direction{0, 0, 0};  // degrees per frame per unit of speed, about x, y and z
  float speed = 10;

  static void describe(fb::TypeBuilder<ObjectRotator>& t);
  void onUpdate() override;
};

}  // namespace game
