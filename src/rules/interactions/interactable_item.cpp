/*
 * Waits out a delay at each activation, then detaches the part from its parent and shows its drag
 * canvas, as far as its kind calls for either.
 */
#include "interactions/interactable_item.hpp"

#include "level_play/level_advance.hpp"
#include "platform/engine.hpp"

namespace game {

void InteractableItem::describe(fb::TypeBuilder<InteractableItem>& t) {
  t.FB_FIELD(currentObjectName).FB_FIELD(EnableCanvas).FB_FIELD(dragCanvas).FB_FIELD(enableDelay);
}

void InteractableItem::onEnable() { startRoutine(FreeAfterDelay()); }

fb::Routine InteractableItem::FreeAfterDelay() {
  co_await fb::WaitRealtime(enableDelay);
  switch (currentObjectName) {
    case DragableObject::Ram:
    case DragableObject::CPUChip:
    case DragableObject::USB:
    case DragableObject::HardDrive:
      freePart();
      // This `break` leaves the switch: the part is free by now, and only the canvas is passed
      // over.
      if (!EnableCanvas) break;
      if (dragCanvas) dragCanvas->gameObject().setActive(true);
      else engine().log(describeComponent(*this) + ": EnableCanvas is set but dragCanvas is empty");
      break;
    case DragableObject::AirBlower:
    case DragableObject::Ipad_LCD: freePart(); break;
    case DragableObject::CPURepairFan: break;
  }
}

void InteractableItem::freePart() {
  // The second argument keeps the world placement, so the part does not jump when it loses its
  // parent's transform.
  gameObject().setParent(nullptr, true);
  // The path is read after the detach, so the trace names the part by its new place at the top
  // level.
  if (fb::Trace* t = engine().trace()) t->record("partFreed", {{"object", gameObject().path()}});
}

FB_REGISTER_COMPONENT(InteractableItem)

}  // namespace game
