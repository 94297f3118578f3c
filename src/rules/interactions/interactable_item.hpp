#pragma once
// Frees a part from its parent object after a delay and shows the canvas it is dragged through.
#include "interactions/drag_object.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// Sits on a part's scene object. Each activation waits `enableDelay` s of real time (a
/// deactivation ends the wait), then by kind: `Ram`, `CPUChip`, `USB`, `HardDrive` become
/// top-level objects (world placement kept) and show `dragCanvas` when `EnableCanvas`;
/// `AirBlower` and `Ipad_LCD` become top-level objects; `CPURepairFan` stays as it is.
class InteractableItem : public fb::Component {
  FB_COMPONENT(InteractableItem)
 public:
  DragableObject currentObjectName = DragableObject::Ram;
  bool EnableCanvas = false;
  fb::Ref<fb::Canvas> dragCanvas;
  float enableDelay = 0;

  static void describe(fb::TypeBuilder<InteractableItem>& t);

  void onEnable() override;

 private:
  fb::Routine FreeAfterDelay();
  void freePart();
};

}  // namespace game
