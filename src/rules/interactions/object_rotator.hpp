#pragma once
// Spins its object about its own axes.
//
// Minimal for now: it holds its speed; the per-frame turn is not built yet.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

class ObjectRotator : public fb::Component {
  FB_COMPONENT(ObjectRotator)
 public:
  float speed = 10;  // set at run time by the task sequencer and the screwdriver

  static void describe(fb::TypeBuilder<ObjectRotator>& t);
};

}  // namespace game
