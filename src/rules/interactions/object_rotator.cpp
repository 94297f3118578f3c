#include "interactions/object_rotator.hpp"

namespace game {

void ObjectRotator::describe(fb::TypeBuilder<ObjectRotator>& t) { t.field("speed", &ObjectRotator::speed); }

FB_REGISTER_COMPONENT(ObjectRotator)

}  // namespace game
