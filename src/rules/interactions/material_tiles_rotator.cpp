/*
 * Scrolls a texture by recomputing its offset from total game time each frame, so the speed does
 * not depend on the frame rate.
 */
#include "interactions/material_tiles_rotator.hpp"

#include "platform/engine.hpp"

namespace game {

void MaterialTilesRotator::describe(fb::TypeBuilder<MaterialTilesRotator>& t) {
  t.FB_FIELD(offset_X).FB_FIELD(offset_Y);
}

void MaterialTilesRotator::onStart() {
  rend = getComponent<fb::MeshRenderer>();
  if (!rend) engine().log("MaterialTilesRotator '" + gameObject().path() + "': no MeshRenderer on its object; nothing scrolls");
}

void MaterialTilesRotator::onUpdate() {
  fb::MeshRenderer* mesh = rend.get();
  if (!mesh || mesh->materials.empty()) return;
  // After 10 s `t` is 5, so an `offset_X` of 0.2 gives a texture offset of 1.
  const float t = static_cast<float>(engine().time().time()) * scrollSpeed;
  mesh->materials.front().textureOffset = fb::Vec2(t * offset_X, t * offset_Y);
}

FB_REGISTER_COMPONENT(MaterialTilesRotator)

}  // namespace game
