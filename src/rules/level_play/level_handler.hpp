#pragma once
// The task sequencer: runs the script of one level, one task at a time.
#include <string>
#include <vector>

#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

/// Sits on a level object (authored inactive). When the level object becomes active it places
/// the player, opens the HUD and starts the first task; from then on every finished step calls
/// `LevelHandler::Instance->GotoNextPoint()`, which starts the next task before it returns.
///
/// Contract for callers: after the first advance, 1 <= arrayIndex <= number of tasks and the
/// current task is `currentTask.items[arrayIndex - 1]` (see `CurrentTask()`). An advance when
/// every task has already started is ignored (logged once). All waits run in real time.
class LevelHandler : public fb::Component {
  FB_COMPONENT(LevelHandler)
 public:
  /// The live sequencer: set on its first frame.
  static fb::Ref<LevelHandler> Instance;

  std::vector<Tasks> taskList;  // authored, not read at run time
  TaskList currentTask;         // the level's tasks in order
  std::vector<fb::Ref<fb::GameObject>> arrow_Indicator;  // arrow i belongs to task i
  fb::Ref<fb::GameObject> playerPosition;
  fb::Ref<fb::GameObject> playerParentPosition;  // holding point of a picked-up item
  fb::Ref<fb::GameObject> itemPosition;          // place of a dropped item
  int levelNumber = 0;                           // authored, not read at run time
  int totalPointNumber = 0;                      // authored, not read at run time
  int arrayIndex = 0;                            // index of the next task to start
  bool canGotoNext = false;                      // authored, not read at run time
  bool canDisableCurrentObject = false;          // each advance first hides every task object
  bool canArrowShow = false;                     // each advance shows only the new task's arrow

  static void describe(fb::TypeBuilder<LevelHandler>& t);

  void onStart() override;

  /// The advance: activates the next task's object, hides the HUD's text bar and runs the next
  /// task's start effects, then moves `arrayIndex` past it. Effects never advance again within
  /// this call; any advance they cause happens on a later frame. Refused (logged) while the
  /// level has failed and awaits a revive; the sequencer's own timed advances wait for it.
  void GotoNextPoint();
  /// Start effects of the task at `arrayIndex`; called by GotoNextPoint only.
  void OnTask_Start();
  /// End effects of the current task; invoked from scene data (animation events, controls).
  void OnTask_End();
  /// Slides the instruction bar in and schedules it out 3 s of real time after the last call.
  /// The bar is the parent of `GameManager::instructionText`; a scene without one skips this.
  void Enable_TopInstruction();

  /// The task that started last; null before the first advance.
  const Tasks* CurrentTask() const;

 private:
  const Tasks* taskAt(int index) const;
  /// "LevelHandler '<path>', task <i>", for log lines.
  std::string where(const Tasks& task) const;
  void hideHudTextBar();
  void showArrowOf(int index);
  void setAnimatorBool(const Tasks& task) const;
  void armHandButton(const Tasks& task) const;
  void startRotator(const Tasks& task) const;
  void setInstructionBar(bool in) const;

  fb::Routine LevelCompleteDelay(float levelCompleteDelay);
  fb::Routine NextPoint_Delay();
  fb::Routine NextPoint_Delay_EndTask();
  fb::Routine Disable_TopInstruction();

  fb::RoutineHandle disableTopInstruction_;
  bool loggedExhausted_ = false;
};

}  // namespace game
