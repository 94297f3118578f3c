#pragma once
// A material swapped in a while after its object appears.
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"

namespace game {

/// Each time its object becomes active, `changingDelay` s of real time later the first material
/// of `meshRenderer` becomes `mat`.
class Mat_Changer : public fb::Component {
  FB_COMPONENT(Mat_Changer)
 public:
  fb::Ref<fb::MeshRenderer> meshRenderer;
  float changingDelay = 0.5f;
  fb::Material mat;

  static void describe(fb::TypeBuilder<Mat_Changer>& t);
  void onEnable() override;

 private:
  fb::Routine ChangeMate_Delay(float changeDelay);
};

}  // namespace game
