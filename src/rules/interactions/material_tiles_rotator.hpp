#pragma once
// A texture that scrolls with game time.
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/render.hpp"

namespace game {

/// Every frame sets the texture offset of its object's first material to
/// t × 0.5 × (`offset_X`, `offset_Y`), t being scaled game time in seconds since start.
class MaterialTilesRotator : public fb::Component {
  FB_COMPONENT(MaterialTilesRotator)
 public:
  float offset_X = 0;
  float offset_Y = 0;

  static void describe(fb::TypeBuilder<MaterialTilesRotator>& t);
  void onStart() override;
  void onUpdate() override;

 private:
  float scrollSpeed = 0.5f;
  fb::Ref<fb::MeshRenderer> rend;
};

}  // namespace game
