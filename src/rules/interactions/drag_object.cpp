/*
 * Lets the player put a part in place by pointer, with the steps chosen by the part's kind. Some
 * kinds are dragged until they touch a target, snap to it and take one more press to glide home;
 * others glide home on the first press; the hard drive is done at the snap, and the blower fills a
 * bar while held. isDrag and canMove tell the dragging phase from the snapped one, and
 * finalMoveBegun_ keeps a part from being seated twice.
 */
#include "interactions/drag_object.hpp"

#include <algorithm>

#include "audio_haptics/qz_sound_manager.hpp"
#include "level_play/level_advance.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"

namespace game {

namespace {

constexpr float kMoveSeconds = 0.5f;
constexpr double kBlowSecondsToFill = 10;
constexpr const char* kTargetTag = "Target";

// The remaining kinds only answer presses, so drag events leave them where they are.
bool followsPointer(DragableObject kind) {
  return kind == DragableObject::Ram || kind == DragableObject::AirBlower || kind == DragableObject::USB ||
         kind == DragableObject::HardDrive;
}

// The two exceptions finish without a glide: the blower when its bar is full, the hard drive on
// contact with its target.
bool movesToLerpTarget(DragableObject kind) {
  return kind != DragableObject::AirBlower && kind != DragableObject::HardDrive;
}

}  // namespace

void DragObject::describe(fb::TypeBuilder<DragObject>& t) {
  t.FB_FIELD(currentDragObject)
      .FB_FIELD(images_DragObject)
      .FB_FIELD(transform_LerpTarget)
      .FB_FIELD(image_AirBlowerProgress)
      .FB_FIELD(text_Percentage)
      .FB_FIELD(blowerParticle)
      .FB_FIELD(text_Instruction)
      .FB_FIELD(CanScaling)
      .FB_FIELD(scaleTarget)
      .FB_FIELD(mOffset)
      .FB_FIELD(mZCoord)
      .FB_FIELD(startPosition)
      .FB_FIELD(objectRotation)
      .FB_FIELD(imageIndex)
      .FB_FIELD(isDrag)
      .FB_FIELD(canMove)
      .FB_FIELD(isBlowerDraged);
}

// --- Lifecycle --------------------------------------------------------------------------------

// Scene data a kind cannot work without is reported once, here; the steps that need it skip.
void DragObject::onCreate() { logAuthoringProblems(*this); }

void DragObject::authoringProblems(std::vector<fb::AuthoringProblem>& out) const {
  auto missing = [&](const char* field, const char* what) { out.push_back({field, what}); };
  // Index 0 is the hint hidden by the first press and index 1 the one shown after a snap. With a
  // single image, index 1 fails the range check and the second hint is skipped.
  if (images_DragObject.size() == 1) missing("images_DragObject", "images_DragObject holds one hint image; it needs none or two");
  if (!getComponent<fb::BoxCollider>()) missing("components", "no BoxCollider on the part; the pointer cannot reach it");
  if (movesToLerpTarget(currentDragObject) && !transform_LerpTarget)
    missing("transform_LerpTarget", "transform_LerpTarget is empty; the part has nowhere to move");
  if (CanScaling && !scaleTarget && (currentDragObject == DragableObject::Ram || currentDragObject == DragableObject::USB))
    missing("scaleTarget", "CanScaling is set but scaleTarget is empty; the part keeps its scale");
  if (currentDragObject == DragableObject::AirBlower) {
    if (!image_AirBlowerProgress) missing("image_AirBlowerProgress", "the blower has no image_AirBlowerProgress; it cannot fill");
    if (!text_Percentage) missing("text_Percentage", "the blower has no text_Percentage");
    if (!blowerParticle) missing("blowerParticle", "the blower has no blowerParticle");
    if (!getComponent<fb::AudioSource>()) missing("components", "the blower has no AudioSource");
  }
  if (currentDragObject == DragableObject::CPURepairFan && !text_Instruction)
    missing("text_Instruction", "the CPU fan has no text_Instruction");
}

// Puts the part back in its dragging phase on each activation. finalMoveBegun_ is not touched
// here, so a part that has begun its final move still refuses another.
void DragObject::onEnable() {
  isDrag = true;
  canMove = false;
  imageIndex = 0;
}

void DragObject::onStart() {
  // Stored in local space, so a part sent back returns to its place under its parent even if the
  // parent has moved.
  startPosition = transform().localPosition;
  objectRotation = transform().localRotation;
}

void DragObject::onUpdate() {
  // Driven by the frame rather than by drag events, so the bar also fills while the pointer is
  // held still.
  if (isBlowerDraged) blowFrame();
}

// --- Pointer ----------------------------------------------------------------------------------

void DragObject::onPointerDown() {
  switch (currentDragObject) {
    case DragableObject::Ram:
    case DragableObject::USB: Ram(); break;
    case DragableObject::CPUChip: CpuChip(); break;
    case DragableObject::AirBlower: AirBlower(); break;
    case DragableObject::CPURepairFan: CpuRepairFan(); break;
    case DragableObject::Ipad_LCD: Ipad_LCD(); break;
    case DragableObject::HardDrive: HardDrive(); break;
  }
}

void DragObject::onPointerDrag() {
  // A snap clears isDrag, which keeps the part on its target although the pointer may still be
  // down and moving.
  if (isDrag && followsPointer(currentDragObject)) transform().setPosition(GetMouseAsWorldPoint() + mOffset);
}

void DragObject::onPointerUp() {
  // After a snap the release must not send the part back to its start.
  if (!isDrag) return;
  switch (currentDragObject) {
    case DragableObject::AirBlower: stopBlowing(); break;
    case DragableObject::Ram:
      SetDefaultPosition();
      // Both kinds record a short release, but only Ram has gone back to its start; a USB part
      // stays where it was let go.
      [[fallthrough]];
    case DragableObject::USB:
      if (fb::Trace* t = engine().trace())
        t->record("partReleasedShort", {{"object", gameObject().path()},
                                        {"returned", currentDragObject == DragableObject::Ram}});
      break;
    default: break;
  }
}

void DragObject::MouseDown() {
  const fb::Camera* camera = fb::Camera::main(engine().world());
  if (!camera) return;
  // The depth must be set before the offset is taken, because GetMouseAsWorldPoint() projects the
  // pointer at mZCoord. The offset keeps the part from jumping to the pointer: with the part at x
  // 5 and the pointer at x 4 it is 1, so a pointer moved to x 6 puts the part at x 7.
  mZCoord = camera->worldToScreenPoint(transform().position()).z;
  mOffset = transform().position() - GetMouseAsWorldPoint();
}

fb::Vec3 DragObject::GetMouseAsWorldPoint() const {
  const fb::Camera* camera = fb::Camera::main(engine().world());
  if (!camera) return transform().position() - mOffset;  // no camera: the part stays where it is
  const fb::Vec2 pointer = engine().input().pointerPosition();
  return camera->screenToWorldPoint(fb::Vec3(pointer.x, pointer.y, mZCoord));
}

void DragObject::SetDefaultPosition() {
  transform().localPosition = startPosition;
  transform().localRotation = objectRotation;
}

// --- Presses by kind --------------------------------------------------------------------------

void DragObject::Ram() {
  // The same handler serves two presses. While isDrag holds, a press picks the part up; after the
  // snap has set canMove, the next press starts the glide home.
  if (isDrag) {
    MouseDown();
    hideHint(imageIndex);
    // From here on the current hint is the second one, which the snap shows and the final press
    // hides.
    imageIndex = 1;
  } else if (canMove) {
    // On a refusal the hint and canMove stay as they are.
    if (!beginFinalMove(&DragObject::seatStick)) return;
    if (CanScaling && scaleTarget)
      engine().tweens().scale(gameObject(), scaleTarget->transform().localScale, kMoveSeconds);
    hideHint(imageIndex);
    canMove = false;
  }
}

void DragObject::CpuChip() {
  // This kind needs no drag or snap first. A repeated press is refused here, so the scale tween is
  // not started twice.
  if (!beginFinalMove(&DragObject::seatChip)) return;
  if (CanScaling) engine().tweens().scale(gameObject(), fb::Vec3(1.05f), kMoveSeconds);
}

void DragObject::CpuRepairFan() { beginFinalMove(&DragObject::seatFan); }

void DragObject::Ipad_LCD() {
  // Tested here as well as in beginFinalMove(), because the image below would otherwise be hidden
  // again by a repeated press.
  if (finalMoveBegun_) return;
  if (image_AirBlowerProgress) image_AirBlowerProgress->gameObject().setActive(false);
  beginFinalMove(&DragObject::seatScreen);
}

void DragObject::AirBlower() {
  MouseDown();
  isBlowerDraged = true;
  if (blowerParticle) blowerParticle->setActive(true);
  if (fb::AudioSource* source = getComponent<fb::AudioSource>()) source->play();
  if (fb::Trace* t = engine().trace()) t->record("blowing", {{"object", gameObject().path()}, {"on", true}});
}

void DragObject::HardDrive() {
  if (isDrag) MouseDown();
}

// --- Moves into place -------------------------------------------------------------------------

bool DragObject::beginFinalMove(void (DragObject::*whenPlaced)()) {
  // An empty target refuses before the flag is set, so the part is not locked by a move that did
  // not start.
  if (finalMoveBegun_ || !transform_LerpTarget) return false;
  // Set at the start of the glide, not at its end, to shut out presses and target contacts during
  // the half second it takes.
  finalMoveBegun_ = true;
  fb::TweenOptions options;
  // The caller's member function decides what happens on landing. It runs only if the part still
  // exists then.
  options.onComplete = [self = fb::Ref<DragObject>(this), whenPlaced] {
    if (DragObject* part = self.get()) (part->*whenPlaced)();
  };
  engine().tweens().move(gameObject(), transform_LerpTarget->transform().position(), kMoveSeconds,
                         std::move(options));
  return true;
}

void DragObject::seatStick() {
  // With its collider off, the seated part takes no further presses or contacts.
  if (fb::BoxCollider* collider = getComponent<fb::BoxCollider>()) collider->setEnabled(false);
  startRoutine(advanceAfterRealtime(this, 0));
  seated();
}

void DragObject::seatChip() {
  if (gameObject().childCount() > 0) gameObject().child(0)->setActive(false);
  startRoutine(advanceAfterRealtime(this, 0));
  seated();
}

void DragObject::seatFan() {
  // The fan advances 2 s after landing, while the instruction, sound and trace are dealt with at
  // once.
  startRoutine(advanceAfterRealtime(this, 2));
  if (text_Instruction) text_Instruction->gameObject().setActive(false);
  seated();
}

void DragObject::seatScreen() {
  advanceTaskList(*this);
  seated();
}

void DragObject::seated() {
  if (fb::Trace* t = engine().trace()) t->record("partSeated", {{"object", gameObject().path()}});
  playPick();
}

// --- "Target" contact -------------------------------------------------------------------------

// A part that has begun its final move (or a seated hard drive) stays where it goes: a second
// target touched on the way would make it seat, and advance, twice.
void DragObject::onTriggerBegin(fb::GameObject& other) {
  if (!other.compareTag(kTargetTag) || finalMoveBegun_) return;
  // The local pose is copied without conversion, so the part lines up with the target only if
  // their parents share the same space.
  transform().localPosition = other.transform().localPosition;
  transform().localRotation = other.transform().localRotation;
  // Keeps the index within the pair of hints. A part whose index is still 0 shows the first one.
  if (imageIndex > 1) imageIndex = 1;
  showHint(imageIndex);
  isDrag = false;
  canMove = true;
  // A used target goes inactive so that it cannot catch another part.
  other.setActive(false);
  if (fb::Trace* t = engine().trace())
    t->record("partSnapped", {{"object", gameObject().path()}, {"target", other.path()}});
  if (currentDragObject == DragableObject::HardDrive) {
    // No glide follows for this kind; the flag is set to block further target contacts.
    finalMoveBegun_ = true;
    canMove = false;
    startRoutine(advanceAfterRealtime(this, 0));
    seated();
  }
}

// --- Blower -----------------------------------------------------------------------------------

void DragObject::blowFrame() {
  fb::Image* bar = image_AirBlowerProgress.get();
  if (!bar) return;
  // Each held frame adds its scaled time over 10, so a 0.05 s frame adds 0.005.
  const bool full = blowerBar_.fill(*bar, kBlowSecondsToFill) >= 1;
  if (text_Percentage) text_Percentage->text = percentageLabel(bar->fillAmount());
  if (!full) return;
  // Lowered by hand because onEnable() does not clear it, and a reactivated blower would otherwise
  // fill without a press.
  isBlowerDraged = false;
  // Called directly, since a routine on this object would be dropped when the object goes inactive
  // just below.
  advanceTaskList(*this);
  gameObject().setActive(false);
}

void DragObject::stopBlowing() {
  // Only the flag changes and the bar keeps its fill, so 4 s of blowing now and 6 s later complete
  // the 10 s.
  isBlowerDraged = false;
  if (blowerParticle) blowerParticle->setActive(false);
  if (fb::AudioSource* source = getComponent<fb::AudioSource>()) source->stop();
  if (fb::Trace* t = engine().trace()) t->record("blowing", {{"object", gameObject().path()}, {"on", false}});
}

// --- Helpers ----------------------------------------------------------------------------------

void DragObject::hideHint(int index) {
  // An empty list is valid and means the part has no hints, so an index out of range is ignored.
  if (index < 0 || index >= static_cast<int>(images_DragObject.size())) return;
  if (fb::Image* hint = images_DragObject[static_cast<std::size_t>(index)].get()) hint->gameObject().setActive(false);
}

void DragObject::showHint(int index) {
  if (index < 0 || index >= static_cast<int>(images_DragObject.size())) return;
  if (fb::Image* hint = images_DragObject[static_cast<std::size_t>(index)].get()) hint->gameObject().setActive(true);
}

void DragObject::playPick() {
  if (QZSoundManager* sounds = QZSoundManager::Instance.get()) sounds->Play(SoundType::Pick);
}

FB_REGISTER_COMPONENT(DragObject)

}  // namespace game
