/*
 * Turns its object by a further step on every frame.
 */
#include "interactions/object_rotator.hpp"

namespace game {

void ObjectRotator::describe(fb::TypeBuilder<ObjectRotator>& t) { t.FB_FIELD(direction).FB_FIELD(speed); }

void ObjectRotator::onUpdate() {
  fb::Transform& own = transform();
  // Multiplying on the right turns about the object's own axes; normalizing stops rounding errors
  // from building up.
  own.localRotation = glm::normalize(own.localRotation * fb::quatFromEulerDegrees(speed * direction));
}

FB_REGISTER_COMPONENT(ObjectRotator)

}  // namespace game
