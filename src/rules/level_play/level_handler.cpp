/*
 * Runs a level's script as a chain of advances. The first frame places the player, opens the HUD
 * and starts task 0; each advance switches objects, runs the new task's start effects and then
 * moves arrayIndex on. Those effects, timed routines or an end-of-task call from scene data lead
 * to the next advance, and a failure holds the timed ones back until a revive. During the start
 * effects arrayIndex is still the new task; afterwards that task is at arrayIndex - 1, which is
 * why both offsets appear below.
 */
#include "level_play/level_handler.hpp"

#include <string>

#include "camera_input/camera_follow.hpp"
#include "interactions/hand_button.hpp"
#include "interactions/object_rotator.hpp"
#include "interactions/player_controller.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_advance.hpp"
#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_screen.hpp"
#include "ui_framework/screen_views.hpp"

namespace game {

fb::Ref<LevelHandler> LevelHandler::Instance;

namespace {

/// The HUD when it is the screen on top, else null.
HudView* hudOnTop() {
  GUIManager* gui = GUIManager::Instance.get();
  return gui ? gui->currentPanelAs<HudView>() : nullptr;
}

}  // namespace

void LevelHandler::describe(fb::TypeBuilder<LevelHandler>& t) {
  t.FB_FIELD(taskList)
      .FB_FIELD(currentTask)
      .FB_FIELD(arrow_Indicator)
      .FB_FIELD(playerPosition)
      .FB_FIELD(playerParentPosition)
      .FB_FIELD(itemPosition)
      .FB_FIELD(levelNumber)
      .FB_FIELD(totalPointNumber)
      .FB_FIELD(arrayIndex)
      .FB_FIELD(canGotoNext)
      .FB_FIELD(canDisableCurrentObject)
      .FB_FIELD(canArrowShow);
  t.FB_OP(GotoNextPoint)
      .FB_OP(OnTask_End)
      .FB_OP(Enable_TopInstruction);
}

// --- Level start ------------------------------------------------------------------------------

void LevelHandler::onStart() {
  fb::registerIfVacant(Instance, *this);
  GameManager* game = GameManager::Instance.get();
  if (game && game->mainPlayer && playerPosition) {
    fb::Transform& player = game->mainPlayer->transform();
    player.setPosition(playerPosition->transform().position());
    player.setRotation(playerPosition->transform().rotation());
  }
  if (PlayerController* hands = PlayerController::Instance.get()) hands->currentItem = ITEMS::Monitor;
  // Requested before the first advance, because the text bar calls in that advance reach the HUD
  // only while it is the screen on top.
  if (GUIManager* gui = GUIManager::Instance.get()) gui->OpenScreenExplicitly(QZScreenName::Hud);
  GotoNextPoint();
}

// --- The advance ------------------------------------------------------------------------------

void LevelHandler::GotoNextPoint() {
  if (levelAwaitsRevive()) {
    engine().log("LevelHandler: the level of '" + gameObject().path() + "' has failed; advance refused until a revive");
    return;
  }
  // With three tasks, the third advance leaves arrayIndex at 3, so a fourth call stops here and
  // nothing is indexed past the end. Only the first such call is logged.
  if (arrayIndex >= currentTask.Count()) {
    if (!loggedExhausted_)
      engine().log("LevelHandler: every task of '" + gameObject().path() + "' has started; advance ignored");
    loggedExhausted_ = true;
    return;
  }
  // Hiding comes before activation, so a task object reused by the next task ends up active again
  // instead of being switched off.
  if (canDisableCurrentObject)
    for (const Tasks& task : currentTask.items)
      if (task.taskObject) task.taskObject->setActive(false);
  if (fb::GameObject* next = currentTask.items[static_cast<std::size_t>(arrayIndex)].taskObject.get())
    next->setActive(true);
  // Must precede OnTask_Start, which may show the bar again with the new task's text.
  hideHudTextBar();
  // The arrow list may be shorter than the task list; for tasks past its end the arrows stay as
  // they are.
  if (canArrowShow && arrayIndex < static_cast<int>(arrow_Indicator.size())) showArrowOf(arrayIndex);
  // Runs before the increment, since the start effects and the part of NextPoint_Delay up to its
  // first wait read the new task at arrayIndex.
  OnTask_Start();
  ++arrayIndex;
}

void LevelHandler::hideHudTextBar() {
  if (HudView* hud = hudOnTop()) hud->HideTextBar();
}

void LevelHandler::showArrowOf(int index) {
  for (auto& arrow : arrow_Indicator)
    if (arrow) arrow->setActive(false);
  if (fb::GameObject* arrow = arrow_Indicator[static_cast<std::size_t>(index)].get()) arrow->setActive(true);
}

// --- Start and end effects --------------------------------------------------------------------

void LevelHandler::OnTask_Start() {
  const Tasks* task = taskAt(arrayIndex);
  if (!task) return;
  const Tasks& t = *task;
  GameManager* game = GameManager::Instance.get();
  if (t.canAnimateOnStart) setAnimatorBool(t);
  if (t.canShowRepairHud && game) game->Show_RepairHud();
  if (t.canSwipe && game) game->Show_SwipeButton(static_cast<int>(t.currentSwipeType));
  // The camera also receives canGotoNextPoint; the start and end effects use that flag nowhere
  // else, so here it matters only together with canMoveCamera.
  if (t.canMoveCamera) {
    if (CameraFollow* camera = CameraFollow::instance.get())
      camera->SetCameraTarget(t.cameraLerpTarget.get(), t.cameraRotationTarget.get(), t.canGotoNextPoint,
                              t.cameraMoveSpeed);
    else
      engine().log(where(t) + " moves the task camera before the camera has taken over");
  }
  if (t.canLevelComplete) startRoutine(LevelCompleteDelay(t.levelComleteDelay));
  if (t.canShowTextBar)
    if (HudView* hud = hudOnTop()) hud->ShowTextBar(t.taskObjective);
  if (t.canShowHandButton) armHandButton(t);
  if (t.canRotate) startRotator(t);
  if (t.canGotoNextPointWithDelay) startRoutine(NextPoint_Delay());
  if (t.canDisbalePreviousTask)
    if (const Tasks* previous = taskAt(arrayIndex - 1); previous && previous->taskObject)
      previous->taskObject->setActive(false);
}

void LevelHandler::OnTask_End() {
  const Tasks* task = CurrentTask();
  if (!task) {
    engine().log("LevelHandler: OnTask_End before the first task of '" + gameObject().path() + "' started");
    return;
  }
  const Tasks& c = *task;
  if (c.canAnimateOnEnd) setAnimatorBool(c);
  if (c.canShowRepairHud)
    if (GameManager* game = GameManager::Instance.get()) game->Show_RepairHud();
  // Only the two targets are written here; unlike at the start, neither the move speed nor the
  // advance flag is passed.
  if (c.canMoveCamera)
    if (CameraFollow* camera = CameraFollow::instance.get()) {
      camera->target = c.cameraLerpTarget;
      camera->rotationTarget = c.cameraRotationTarget;
    }
  // Sets the animator bool even without canAnimateOnEnd; with both flags the same value is simply
  // written twice. The advance follows after the task's nextPointDelay.
  if (c.canGoToNextOnEndTask) {
    setAnimatorBool(c);
    startRoutine(NextPoint_Delay_EndTask());
  }
}

// Returns a pointer into currentTask.items, valid only while that vector is not resized. Indices
// outside the list, such as -1 before the first advance, give null.
const Tasks* LevelHandler::taskAt(int index) const {
  if (index < 0 || index >= currentTask.Count()) return nullptr;
  return &currentTask.items[static_cast<std::size_t>(index)];
}

const Tasks* LevelHandler::CurrentTask() const { return taskAt(arrayIndex - 1); }

// Derives the index by pointer subtraction, so the argument must be an element of
// currentTask.items itself, never a copy.
std::string LevelHandler::where(const Tasks& task) const {
  const auto index = &task - currentTask.items.data();
  return "LevelHandler '" + gameObject().path() + "', task " + std::to_string(index);
}

void LevelHandler::setAnimatorBool(const Tasks& task) const {
  fb::GameObject* object = task.taskObject.get();
  fb::Animator* animator = object ? object->getComponent<fb::Animator>() : nullptr;
  if (!animator) {
    engine().log(where(task) + ": its task object has no Animator for '" + task.animationName + "'");
    return;
  }
  animator->setBool(task.animationName, task.animationState);
}

// A task object without a HandButton is passed over without a log line, unlike a missing Animator
// or ObjectRotator.
void LevelHandler::armHandButton(const Tasks& task) const {
  fb::GameObject* object = task.taskObject.get();
  if (HandButton* hand = object ? object->getComponent<HandButton>() : nullptr)
    hand->Button_HandClicked(task.animationName, task.animationState);
}

void LevelHandler::startRotator(const Tasks& task) const {
  fb::GameObject* object = task.taskObject.get();
  fb::GameObject* first = object && object->childCount() > 0 ? object->child(0) : nullptr;
  ObjectRotator* rotator = first ? first->getComponent<ObjectRotator>() : nullptr;
  if (!rotator) {
    engine().log(where(task) + " rotates, but its task object's first child has no ObjectRotator");
    return;
  }
  rotator->setEnabled(true);
  rotator->speed = task.rotationSpeed;
}

// --- Instruction bar --------------------------------------------------------------------------

void LevelHandler::Enable_TopInstruction() {
  setInstructionBar(true);
  // Restarts the three seconds: calls at 0 s and 2 s slide the bar out at 5 s, where a leftover
  // routine would do so at 3 s.
  if (disableTopInstruction_) stopRoutine(disableTopInstruction_);
  disableTopInstruction_ = startRoutine(Disable_TopInstruction());
}

void LevelHandler::setInstructionBar(bool in) const {
  GameManager* game = GameManager::Instance.get();
  fb::Text* text = game ? game->instructionText.get() : nullptr;
  fb::GameObject* bar = text ? text->gameObject().parent() : nullptr;
  if (!bar) return;  // a scene without the animated bar: the HUD's own text bar shows the instruction
  fb::Animator* animator = bar->getComponent<fb::Animator>();
  if (!animator) {
    engine().log("LevelHandler: the instruction bar (the parent of GameManager.instructionText) has no Animator");
    return;
  }
  animator->setBool("TexBarIn", in);
  animator->setBool("TexBarOut", !in);
}

// --- Routines ---------------------------------------------------------------------------------

fb::Routine LevelHandler::LevelCompleteDelay(float levelCompleteDelay) {
  co_await fb::WaitRealtime(levelCompleteDelay);
  if (GameManager* game = GameManager::Instance.get()) game->LevelCompleted();
}

fb::Routine LevelHandler::NextPoint_Delay() {
  const Tasks* starting = taskAt(arrayIndex);  // read now: the index moves once the start effects ran
  const float delay = starting ? starting->nextPointDelay : 0;
  co_await fb::WaitRealtime(delay);
  // A timed step that ends while the level has failed goes on after the revive, not never.
  while (levelAwaitsRevive()) co_await fb::NextFrame();
  GotoNextPoint();
}

// Unlike NextPoint_Delay, this starts after the increment, so the task is the one behind
// arrayIndex. Its delay is read before the wait, because an advance made meanwhile would change
// which task is current.
fb::Routine LevelHandler::NextPoint_Delay_EndTask() {
  const Tasks* current = CurrentTask();
  const float delay = current ? current->nextPointDelay : 0;
  co_await fb::WaitRealtime(delay);
  while (levelAwaitsRevive()) co_await fb::NextFrame();
  GotoNextPoint();
}

fb::Routine LevelHandler::Disable_TopInstruction() {
  co_await fb::WaitRealtime(3);
  setInstructionBar(false);
}

FB_REGISTER_COMPONENT(LevelHandler)

}  // namespace game
