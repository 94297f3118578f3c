/*
 * Replaces a renderer's first material after a real-time delay that starts again with each
 * activation.
 */
#include "interactions/mat_changer.hpp"

#include "platform/engine.hpp"

namespace game {

void Mat_Changer::describe(fb::TypeBuilder<Mat_Changer>& t) {
  t.FB_FIELD(meshRenderer).FB_FIELD(changingDelay).FB_FIELD(mat);
}

void Mat_Changer::onEnable() { startRoutine(ChangeMate_Delay(changingDelay)); }

fb::Routine Mat_Changer::ChangeMate_Delay(float changeDelay) {
  co_await fb::WaitRealtime(changeDelay);
  // Looked up after the wait, so a renderer lost during the delay is noticed here.
  fb::MeshRenderer* mesh = meshRenderer.get();
  if (!mesh) {
    engine().log("Mat_Changer '" + gameObject().path() + "': meshRenderer is not set; no material to change");
    co_return;
  }
  // An empty list has no front element to overwrite, so `mat` becomes its first entry.
  if (mesh->materials.empty()) mesh->materials.push_back(mat);
  else mesh->materials.front() = mat;
  if (fb::Trace* t = engine().trace()) t->record("materialChanged", {{"object", mesh->gameObject().path()}});
}

FB_REGISTER_COMPONENT(Mat_Changer)

}  // namespace game
