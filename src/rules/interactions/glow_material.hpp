#pragma once
// A pulsing glow added to and removed from a model.
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"

namespace game {

/// On a model with a MeshRenderer. `AddGlow()` appends `glowMat` to the renderer's materials and
/// pulses its alpha: 0.9, then 0.4, each 0.3 s of real time after the last, from 0.3 s after
/// the add. `RemoveGlow()` stops the pulse started last and removes the last material. Both are
/// called from scene data (buttons, animation events).
///
/// Materials are values here, so the pulse writes the alpha to `glowMat` and to the copy its
/// add appended (while that copy is still in the list).
class GlowMaterial : public fb::Component {
  FB_COMPONENT(GlowMaterial)
 public:
  fb::Material glowMat;
  fb::Color color;  // the colour last written to glowMat

  static void describe(fb::TypeBuilder<GlowMaterial>& t);

  void AddGlow();
  void RemoveGlow();

  const std::vector<fb::Material>& materialsLastWritten() const { return tempMaterials; }

 private:
  fb::Routine StarGlow(std::size_t glowIndex);
  void setGlowAlpha(std::size_t glowIndex, float alpha);
  fb::MeshRenderer* renderer();
  void traceGlow(bool on) const;

  fb::Ref<fb::MeshRenderer> meshRender;
  std::vector<fb::Material> tempMaterials;
  fb::RoutineHandle glowCourtine;
};

}  // namespace game
