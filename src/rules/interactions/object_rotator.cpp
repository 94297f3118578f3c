#include "interactions/object_rotator.hpp"

namespace game {

void ObjectRotator::describe(fb::TypeBuilder<ObjectRotator>& t) { t.FB_FIELD(speed); }

FB_REGISTER_COMPONENT(ObjectRotator)

}  // namespace game
