/*
 * Appends a glow material to the model's renderer and lets an endless routine switch its alpha
 * between two values until the removal stops it. Adding and removing both look the renderer up
 * afresh, edit its material list and copy the result to `tempMaterials`, which has to happen
 * before `traceGlow` counts it.
 */
#include "interactions/glow_material.hpp"

#include "platform/engine.hpp"

namespace game {

void GlowMaterial::describe(fb::TypeBuilder<GlowMaterial>& t) {
  t.FB_FIELD(glowMat).FB_FIELD(color);
  t.FB_OP(AddGlow).FB_OP(RemoveGlow);
}

fb::MeshRenderer* GlowMaterial::renderer() {
  meshRender = getComponent<fb::MeshRenderer>();
  if (!meshRender) engine().log("GlowMaterial '" + gameObject().path() + "': no MeshRenderer on the model; no glow");
  return meshRender.get();
}

void GlowMaterial::AddGlow() {
  fb::MeshRenderer* mesh = renderer();
  if (!mesh) return;
  mesh->materials.push_back(glowMat);
  tempMaterials = mesh->materials;
  traceGlow(true);
  // The new entry is the last one: a model with two materials now has three, and the pulse writes
  // to index 2.
  glowCourtine = startRoutine(StarGlow(mesh->materials.size() - 1));
}

void GlowMaterial::RemoveGlow() {
  stopRoutine(glowCourtine);
  fb::MeshRenderer* mesh = renderer();
  if (!mesh || mesh->materials.empty()) return;
  mesh->materials.pop_back();
  tempMaterials = mesh->materials;
  traceGlow(false);
}

fb::Routine GlowMaterial::StarGlow(std::size_t glowIndex) {
  for (;;) {
    co_await fb::WaitRealtime(0.3);
    setGlowAlpha(glowIndex, 0.9f);
    co_await fb::WaitRealtime(0.3);
    setGlowAlpha(glowIndex, 0.4f);
  }
}

void GlowMaterial::setGlowAlpha(std::size_t glowIndex, float alpha) {
  color = glowMat.color;
  color.a = alpha;
  glowMat.color = color;
  fb::MeshRenderer* mesh = meshRender.get();
  // A list that has shrunk to `glowIndex` entries or fewer gets no write, though `glowMat` keeps
  // the new alpha for the next add.
  if (mesh && glowIndex < mesh->materials.size()) mesh->materials[glowIndex].color = color;
}

void GlowMaterial::traceGlow(bool on) const {
  if (fb::Trace* t = engine().trace())
    t->record("glow", {{"object", gameObject().path()},
                       {"on", on},
                       {"materials", static_cast<std::int64_t>(tempMaterials.size())}});
}

FB_REGISTER_COMPONENT(GlowMaterial)

}  // namespace game
