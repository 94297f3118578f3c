#pragma once
// Draggable parts of the repair phase: RAM and USB sticks dragged onto their slot, parts tapped
// into place, the air blower held until its bar is full, and hard drives.
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"
#include "interactions/device_screen.hpp"

namespace game {

/// Kind of draggable part; selects the behaviour of a `DragObject`.
enum class DragableObject : int { Ram = 0, CPUChip = 1, AirBlower = 2, CPURepairFan = 3, USB = 4, Ipad_LCD = 5, HardDrive = 6 };

/// "00" of fill × 100 (rounded, halves away from zero) followed by " %": 0.05 gives "05 %".

/// One part on the part's scene object, which carries a box collider (the pointer's target, and
/// the part's side of the "Target" contact); a blower also carries an audio source.
///
/// `Ram`/`USB`: dragging → snapped onto the "Target" object it touches → a tap starts the 0.5 s
/// final move to `transform_LerpTarget` → seated (collider off), advance a frame later. Released
/// short, a RAM stick returns to its first-frame pose, a USB stick stays. `CPUChip`,
/// `CPURepairFan`, `Ipad_LCD`: the first tap moves the part into place; it advances a frame, 2 s
/// of real time, or no time after the move. `AirBlower`: blows while pressed; ten seconds of
/// scaled time fill its bar, then it advances and deactivates. `HardDrive`: dragged from a press;
/// snapped onto its target it is seated and advances a frame later.
///
/// Moves and scales follow scaled time; advances wait for a revive while the level has failed.
class DragObject : public fb::Component {
  FB_COMPONENT(DragObject)
 public:
  DragableObject currentDragObject = DragableObject::Ram;
  std::vector<fb::Ref<fb::Image>> images_DragObject;  // hints: 0 before the drag, 1 once snapped
  fb::Ref<fb::GameObject> transform_LerpTarget;       // where the final move takes the part
  fb::Ref<fb::Image> image_AirBlowerProgress;         // the blower's bar; hidden by an Ipad_LCD tap
  fb::Ref<fb::Text> text_Percentage;
  fb::Ref<fb::GameObject> blowerParticle;  // active only while blowing
  fb::Ref<fb::Text> text_Instruction;      // hidden once a CPU fan is in place
  bool CanScaling = false;                 // whether the final move also scales the part
  fb::Ref<fb::GameObject> scaleTarget;     // its local scale ends a RAM or USB final move
  fb::Vec3 mOffset{0, 0, 0};               // part position minus the pointer's world point
  float mZCoord = 0;                       // the part's depth in the main camera's screen space
  fb::Vec3 startPosition{0, 0, 0};         // local pose on the first frame
  fb::Quat objectRotation = fb::identityRotation();
  int imageIndex = 0;
  bool isDrag = true;   // the part may still be dragged
  bool canMove = false;  // snapped onto its target, waiting for the tap of the final move
  bool isBlowerDraged = false;

  static void describe(fb::TypeBuilder<DragObject>& t);

  void onCreate() override;
  void authoringProblems(std::vector<fb::AuthoringProblem>& out) const override;
  void onEnable() override;
  void onStart() override;
  void onUpdate() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void onTriggerBegin(fb::GameObject& other) override;

 private:
  void Ram();
  void CpuChip();
  void AirBlower();
  void CpuRepairFan();
  void Ipad_LCD();
  void HardDrive();
  void MouseDown();
  fb::Vec3 GetMouseAsWorldPoint() const;
  void SetDefaultPosition();

  /// Starts the one move of a tapped part, or the final move of a snapped one, to
  /// `transform_LerpTarget`; `whenPlaced` runs when it ends. False when the move had begun before.
  bool beginFinalMove(void (DragObject::*whenPlaced)());
  void seatStick();
  void seatChip();
  void seatFan();
  void seatScreen();
  void seated();
  void blowFrame();
  void stopBlowing();
  void hideHint(int index);
  void showHint(int index);
  void playPick();

  bool finalMoveBegun_ = false;  // once per part: each completed move would advance again
  FillingBar blowerBar_;
};

}  // namespace game

FB_ENUM(game::DragableObject, FB_ENUM_VALUE(game::DragableObject, Ram), FB_ENUM_VALUE(game::DragableObject, CPUChip),
        FB_ENUM_VALUE(game::DragableObject, AirBlower), FB_ENUM_VALUE(game::DragableObject, CPURepairFan),
        FB_ENUM_VALUE(game::DragableObject, USB), FB_ENUM_VALUE(game::DragableObject, Ipad_LCD),
        FB_ENUM_VALUE(game::DragableObject, HardDrive))
