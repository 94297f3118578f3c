#include "app/bot_actions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "camera_input/move_camera.hpp"
#include "gameplay/screen_gameplay_hud.hpp"
#include "interactions/drag_object.hpp"
#include "interactions/screw_driver.hpp"
#include "interactions/swipe_task_button.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "platform/character_controller.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace app {

namespace {

using game::DragableObject;

constexpr const char* kTargetTag = "Target";
constexpr const char* kZoneTags[] = {"PickItem", "DropItem", "MoveItem"};
// A thing is acted on once its place on screen has moved less than this for this many frames:
// the task camera's travel and turn, a turntable or a part's own move have ended.
constexpr float kSteadyPixels = 0.5f;
constexpr int kSteadyFrames = 4;
// The task camera stands this close to where the latest step sent it before parts are touched.
constexpr float kArrivedDistance = 0.02f;
constexpr double kDragSeconds = 0.3;
// Ten seconds of blowing fill the blower's bar; a little more covers the frame it fills in.
constexpr double kBlowSeconds = 10.2;
// One turn of a camera or turntable control: a sideways drag across a quarter of a 1280 px screen.
constexpr float kTurnScreenFraction = 0.28f;
constexpr double kTurnSeconds = 0.5;
constexpr int kMostTurns = 16;
constexpr double kSwipeRetrySeconds = 1;

bool within(const fb::GameObject* object, const fb::GameObject& ancestor) {
  for (; object; object = object->parent())
    if (object == &ancestor) return true;
  return false;
}

template <class T>
void collect(const fb::GameObject& object, std::vector<T*>& out) {
  if (!object.activeInHierarchy()) return;
  for (T* component : object.getComponents<T>())
    if (component->enabled()) out.push_back(component);
  for (std::size_t i = 0; i < object.childCount(); ++i) collect(*object.child(i), out);
}

template <class T>
std::vector<T*> activeIn(const fb::GameObject& root) {
  std::vector<T*> out;
  collect(root, out);
  return out;
}

template <class T>
std::vector<T*> activeInWorld(fb::Engine& engine) {
  std::vector<T*> out;
  for (const auto& root : engine.world().roots()) collect(*root, out);
  return out;
}

bool shown(const fb::Button* button) { return button && button->isActiveAndEnabled() && button->interactable; }

std::string pixels(fb::Vec2 p) { return fmt::format("{:.0f},{:.0f}", p.x, p.y); }

/// Where a tap on a world object lands, as the script's tap puts it: its collider's centre
/// through the main camera. Nothing when it is behind the camera or off the screen.
std::optional<fb::Vec2> worldPoint(fb::Engine& engine, const fb::GameObject& object) {
  const fb::Camera* camera = fb::Camera::main(engine.world());
  const fb::Collider* collider = object.getComponent<fb::Collider>();
  if (!camera) return std::nullopt;
  const fb::Vec3 local = collider ? collider->center : fb::Vec3(0);
  const fb::Vec3 screen = camera->worldToScreenPoint(object.transform().transformPoint(local));
  const fb::Vec2 size = engine.screenSize();
  if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > size.x || screen.y > size.y) return std::nullopt;
  return fb::Vec2(screen.x, screen.y);
}

/// Whether a press at `point` reaches `object`: no UI over it, and the first collider the
/// pointer's ray meets is the object's own (or one of its children's).
bool reaches(fb::Engine& engine, const fb::GameObject& object, fb::Vec2 point) {
  if (engine.ui().hit(point, engine.screenSize())) return false;
  const fb::Camera* camera = fb::Camera::main(engine.world());
  if (!camera) return false;
  fb::Vec3 origin, direction;
  camera->screenPointToRay(point, origin, direction);
  const std::optional<fb::RaycastHit> hit = engine.physics().raycast(origin, direction);
  return hit && hit->collider && within(&hit->collider->gameObject(), object);
}

/// The centre of a shown button's rectangle, when a tap there reaches it.
std::optional<fb::Vec2> buttonPoint(fb::Engine& engine, const fb::Button& button) {
  const fb::UiRect* rect = button.getComponent<fb::UiRect>();
  if (!shown(&button) || !rect) return std::nullopt;
  const fb::ScreenRect r = rect->screenRect(engine.screenSize());
  const fb::Vec2 centre = (r.min + r.max) * 0.5f;
  if (!within(engine.ui().hit(centre, engine.screenSize()), button.gameObject())) return std::nullopt;
  return centre;
}

/// The "Target" a part goes onto: its own sibling's, else one in the step's objects.
fb::GameObject* targetFor(const fb::GameObject& part, const fb::GameObject& taskObject) {
  auto firstTarget = [](const fb::GameObject& root) -> fb::GameObject* {
    for (fb::Collider* collider : activeIn<fb::Collider>(root))
      if (collider->gameObject().compareTag(kTargetTag)) return &collider->gameObject();
    return nullptr;
  };
  if (const fb::GameObject* parent = part.parent())
    for (std::size_t i = 0; i < parent->childCount(); ++i)
      if (fb::GameObject* sibling = parent->child(i); sibling->activeInHierarchy() && sibling->compareTag(kTargetTag))
        return sibling;
  return firstTarget(taskObject);
}

bool dragsOntoTarget(DragableObject kind) {
  return kind == DragableObject::Ram || kind == DragableObject::USB || kind == DragableObject::HardDrive;
}

bool movesOnTap(DragableObject kind) {
  return kind == DragableObject::CPUChip || kind == DragableObject::CPURepairFan || kind == DragableObject::Ipad_LCD;
}

bool reachable(const fb::GameObject& part) {
  const fb::Collider* collider = part.getComponent<fb::Collider>();
  return collider && collider->isActiveAndEnabled();
}

}  // namespace

void TaskActions::frame() {
  game::LevelHandler* level = game::LevelHandler::Instance.get();
  const game::Tasks* task = level ? level->CurrentTask() : nullptr;
  if (!task) return wait("waiting for the level to start");
  if (level->arrayIndex - 1 != taskIndex_) {
    taskIndex_ = level->arrayIndex - 1;
    taskStarted_ = engine_.time().realtime();
    tappedThisTask_.clear();
    turns_ = 0;
  }
  if (closeObjectiveCard() || walkToZone(*task)) return;
  if (input_.pointerBusy()) return;
  const fb::GameObject* taskObject = task->taskObject.get();
  if (task->canShowHandButton) {
    if (!tapHandButton()) wait("waiting for the hand button");
    return;
  }
  if (swipe() || (taskObject && tapTaskButtons(*taskObject)) || driveScrew() || workParts(*task)) return;
  wait("waiting: nothing to act on (a device screen, a clip or a timed step runs)");
}

bool TaskActions::closeObjectiveCard() {
  const game::Screen_GameplayHUD* hud = game::Screen_GameplayHUD::Instance.get();
  const fb::Image* card = hud ? hud->panel_Objective.get() : nullptr;
  if (!card || !card->gameObject().activeInHierarchy()) return false;
  walker_.stop();
  if (input_.pointerBusy()) return true;
  for (fb::Button* button : activeIn<fb::Button>(card->gameObject()))
    if (buttonPoint(engine_, *button)) {
      doing_ = "closing the objective card";
      input_.play("tap " + button->gameObject().path());
      return true;
    }
  wait("waiting for the objective card's button");
  return true;
}

bool TaskActions::walkToZone(const game::Tasks& task) {
  game::GameManager* game = game::GameManager::Instance.get();
  fb::GameObject* player = game ? game->mainPlayer.get() : nullptr;
  fb::CharacterController* character = player ? player->getComponent<fb::CharacterController>() : nullptr;
  const bool walking = character && player->activeInHierarchy() && game->mainHud && game->mainHud->activeInHierarchy();
  const fb::BoxCollider* zone = nullptr;
  if (walking && task.taskObject && !task.canShowHandButton)
    for (fb::BoxCollider* box : activeIn<fb::BoxCollider>(*task.taskObject))
      for (const char* tag : kZoneTags)
        if (box->isTrigger && box->gameObject().compareTag(tag) && !zone) zone = box;
  if (!zone) {
    walker_.stop();
    return false;
  }
  if (!walker_.walkInto(*character, *zone)) {
    doing_ = walker_.trouble().empty() ? "walking into " + zone->gameObject().path() : walker_.trouble();
    return true;
  }
  if (input_.pointerBusy()) return true;
  if (!tapHandButton()) wait("standing in " + zone->gameObject().path() + ", waiting for the hand button");
  return true;
}

bool TaskActions::tapHandButton() {
  game::GameManager* game = game::GameManager::Instance.get();
  fb::Button* hand = game ? game->button_Hand.get() : nullptr;
  if (!hand || !buttonPoint(engine_, *hand)) return false;
  doing_ = "tapping the hand button";
  input_.play("tap " + hand->gameObject().path());
  return true;
}

bool TaskActions::swipe() {
  game::GameManager* game = game::GameManager::Instance.get();
  fb::GameObject* button = game ? game->instantiatedSwipeButton.get() : nullptr;
  const game::SwipeTaskButton* swipeTask = button ? button->getComponent<game::SwipeTaskButton>() : nullptr;
  if (!swipeTask || !swipeTask->isActiveAndEnabled()) return false;
  if (swiped_.get() == button && engine_.time().realtime() < swipedAt_ + kSwipeRetrySeconds) {
    wait("waiting for the swipe to take");
    return true;
  }
  static constexpr const char* kDirections[] = {"up", "down", "left", "right"};
  const auto direction = static_cast<std::size_t>(swipeTask->swipeType);
  doing_ = fmt::format("swiping {}", kDirections[direction]);
  input_.play(fmt::format("swipe {}", kDirections[direction]));
  swiped_ = button;
  swipedAt_ = engine_.time().realtime();
  return true;
}

bool TaskActions::tapTaskButtons(const fb::GameObject& taskObject) {
  for (fb::Button* button : activeIn<fb::Button>(taskObject)) {
    if (tapped(button->gameObject()) || !buttonPoint(engine_, *button)) continue;
    doing_ = "tapping " + button->gameObject().path();
    input_.play("tap " + button->gameObject().path());
    tappedThisTask_.emplace_back(&button->gameObject());
    return true;
  }
  return false;
}

bool TaskActions::tapped(const fb::GameObject& object) const {
  return std::any_of(tappedThisTask_.begin(), tappedThisTask_.end(), [&](const auto& ref) { return ref.get() == &object; });
}

bool TaskActions::driveScrew() {
  for (game::Screw_Driver* driver : activeInWorld<game::Screw_Driver>(engine_)) {
    if (!reachable(driver->gameObject())) continue;
    if (tapWorld(driver->gameObject(), "the screwdriver") == Tap::OutOfReach)
      wait("the screwdriver is out of the pointer's reach");
    return true;
  }
  return false;
}

bool TaskActions::workParts(const game::Tasks& task) {
  const fb::GameObject* taskObject = task.taskObject.get();
  if (!taskObject) return false;
  std::vector<game::DragObject*> parts = activeIn<game::DragObject>(*taskObject);
  // A part an earlier step freed from its device lies elsewhere: a target of this step's calls
  // for it, and once snapped onto the target it still waits for its tap.
  const bool targetWaits = targetFor(*taskObject, *taskObject) != nullptr;
  for (game::DragObject* part : activeInWorld<game::DragObject>(engine_))
    if (dragsOntoTarget(part->currentDragObject) && (part->canMove || (targetWaits && part->isDrag)) &&
        std::find(parts.begin(), parts.end(), part) == parts.end())
      parts.push_back(part);
  for (game::DragObject* part : parts)
    if (reachable(part->gameObject()) && actOnPart(*part, *taskObject)) return true;
  return false;
}

bool TaskActions::actOnPart(game::DragObject& part, const fb::GameObject& taskObject) {
  fb::GameObject& object = part.gameObject();
  const DragableObject kind = part.currentDragObject;
  const std::string name = object.path();
  if (movesOnTap(kind)) {
    if (std::any_of(tappedParts_.begin(), tappedParts_.end(), [&](const auto& ref) { return ref.get() == &object; }))
      return false;
    const Tap tap = tapWorld(object, name);
    if (tap == Tap::OutOfReach) return turnView(taskObject, object);
    if (tap == Tap::Played) tappedParts_.emplace_back(&object);
    return true;
  }
  if ((kind == DragableObject::Ram || kind == DragableObject::USB) && part.canMove)
    return tapWorld(object, name) != Tap::OutOfReach || turnView(taskObject, object);
  fb::GameObject* target = dragsOntoTarget(kind) && part.isDrag ? targetFor(object, taskObject) : nullptr;
  if (kind != DragableObject::AirBlower && !target) return false;
  const std::optional<fb::Vec2> from = worldPoint(engine_, object);
  const std::optional<fb::Vec2> to = target ? worldPoint(engine_, *target) : from;
  if (!from || !to) {
    wait("waiting for " + name + " and where it goes to come into view");
    return true;
  }
  const fb::Vec2 start = glm::round(*from);
  if (!viewArrived()) return wait("waiting for the task camera to reach its view"), true;
  if (!steady(object, start)) return wait("waiting for " + name + " to stand still"), true;
  if (!reaches(engine_, object, start)) return turnView(taskObject, object);
  if (kind == DragableObject::AirBlower) {
    doing_ = "holding " + name;
    input_.play(fmt::format("hold {} for {}", pixels(start), kBlowSeconds));
  } else {
    doing_ = "dragging " + name + " onto " + target->path();
    input_.play(fmt::format("drag {} {} over {}", pixels(start), pixels(glm::round(*to)), kDragSeconds));
  }
  return true;
}

// A part the pointer cannot reach from here (another object in front of it) calls for a turn of
// the view, where the step offers a control for it; otherwise the bot waits and says why.
bool TaskActions::turnView(const fb::GameObject& taskObject, const fb::GameObject& hidden) {
  std::vector<game::MoveCamera*> controls = activeIn<game::MoveCamera>(taskObject);
  controls.erase(std::remove_if(controls.begin(), controls.end(), [](const auto* c) { return !c->canDrag; }),
                 controls.end());
  if (controls.empty() || turns_ >= kMostTurns) {
    wait(fmt::format("{} is out of the pointer's reach{}", hidden.path(),
                     controls.empty() ? "" : fmt::format(" after {} turns of the view", turns_)));
    return true;
  }
  // The drag starts where a press reaches neither the UI nor anything of the level (the shop's
  // walls and furniture take no presses), so it only turns.
  const game::LevelHandler* level = game::LevelHandler::Instance.get();
  const fb::Vec2 size = engine_.screenSize();
  const float length = kTurnScreenFraction * size.x;
  for (float y = 0.7f; y > 0.15f; y -= 0.1f)
    for (float x = 0.1f; x < 0.5f; x += 0.1f) {
      const fb::Vec2 from = glm::round(fb::Vec2(x, y) * size);
      const fb::Camera* camera = fb::Camera::main(engine_.world());
      fb::Vec3 origin, direction;
      if (!camera || engine_.ui().hit(from, size)) continue;
      camera->screenPointToRay(from, origin, direction);
      const std::optional<fb::RaycastHit> hit = engine_.physics().raycast(origin, direction);
      if (hit && hit->collider && level && within(&hit->collider->gameObject(), level->gameObject())) continue;
      ++turns_;
      doing_ = fmt::format("turning the view to reach {} (turn {})", hidden.path(), turns_);
      input_.play(fmt::format("drag {} {} over {}", pixels(from), pixels(glm::round(from + fb::Vec2(length, 0))),
                              kTurnSeconds));
      return true;
    }
  wait("no free place on the screen to turn the view from");
  return true;
}

TaskActions::Tap TaskActions::tapWorld(fb::GameObject& object, const std::string& what) {
  const std::optional<fb::Vec2> point = worldPoint(engine_, object);
  if (!point) return wait("waiting for " + what + " to come into view"), Tap::Waiting;
  if (!viewArrived()) return wait("waiting for the task camera to reach its view"), Tap::Waiting;
  if (!steady(object, *point)) return wait("waiting for " + what + " to stand still"), Tap::Waiting;
  if (!reaches(engine_, object, *point)) return Tap::OutOfReach;
  doing_ = "tapping " + what;
  input_.play("tap " + object.path());
  return Tap::Played;
}

// The view a step sends the task camera to is the latest one authored up to the current step.
bool TaskActions::viewArrived() const {
  const game::LevelHandler* level = game::LevelHandler::Instance.get();
  const fb::Camera* camera = fb::Camera::main(engine_.world());
  if (!level || !camera) return false;
  for (int i = std::min(level->arrayIndex, level->currentTask.Count()) - 1; i >= 0; --i) {
    const game::Tasks& task = level->currentTask.items[static_cast<std::size_t>(i)];
    if (task.canMoveCamera && task.cameraLerpTarget)
      return glm::distance(camera->transform().position(), task.cameraLerpTarget->transform().position()) <
             kArrivedDistance;
  }
  return true;
}

// Only frames in a row count: a thing not looked at for a while (a screwdriver while it drives
// and flies on) may have moved and come back in the meantime.
bool TaskActions::steady(fb::GameObject& object, fb::Vec2 point) {
  const std::int64_t frame = engine_.time().frameCount();
  const bool lookedAtLastFrame = watchedFrame_ == frame - 1;
  watchedFrame_ = frame;
  if (watched_.get() == &object && lookedAtLastFrame && glm::distance(point, watchedAt_) < kSteadyPixels) {
    ++stillFrames_;
  } else {
    watched_ = &object;
    stillFrames_ = 0;
  }
  watchedAt_ = point;
  return stillFrames_ >= kSteadyFrames;
}

}  // namespace app
