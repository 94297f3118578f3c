/*
 * Moves the task camera by tween and turns it frame by frame. A travel fixes its destination and
 * duration when it starts, and its completion callback leads to travelEnded, which may advance the
 * task list. That step can in turn lead to further travels, so the fields a travel needs must be
 * set before StartCameraMovement is called. The turn runs separately in onUpdate and follows its
 * target live.
 */
#include "camera_input/camera_follow.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "level_play/level_advance.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"
#include "platform/tween.hpp"

namespace game {

fb::Ref<CameraFollow> CameraFollow::instance;

namespace {

constexpr float kTurnRate = 4;  // share of the remaining turn per second of scaled time

}  // namespace

void CameraFollow::describe(fb::TypeBuilder<CameraFollow>& t) {
  t.FB_FIELD(rotationTarget)
      .FB_FIELD(target)
      .FB_FIELD(speed)
      .FB_FIELD(rotationSpeed)
      .FB_FIELD(GotoNextPoint);
  t.FB_OP(StartCameraMovement);
}

void CameraFollow::onStart() {
  fb::registerIfVacant(instance, *this);
  // Overwrites whatever value the scene authored.
  rotationSpeed = 20;
  StartCameraMovement();
}

void CameraFollow::SetCameraTarget(fb::GameObject* lerpTarget, fb::GameObject* rotationTargetPoint,
                                   bool canGotoNextPoint, float maxSpeed) {
  target = lerpTarget;
  rotationTarget = rotationTargetPoint;
  GotoNextPoint = canGotoNextPoint;
  speed = maxSpeed;
  StartCameraMovement();
}

void CameraFollow::StartCameraMovement() {
  fb::GameObject* destination = target.get();
  if (!destination) {
    engine().log("CameraFollow on '" + gameObject().path() + "': no target to travel to; the travel is skipped");
    return;
  }
  if (speed < 0)
    engine().log(fmt::format("CameraFollow on '{}': a travel speed of {} is below 0; the travel ends at once",
                             gameObject().path(), speed));
  // A speed of 5 gives 2.5 seconds and a speed of -2 gives 0, so larger values make a slower
  // travel.
  const float seconds = std::max(0.0f, speed * 0.5f);
  // The path is copied now because the destination may be gone when the travel ends.
  const std::string to = destination->path();
  if (fb::Trace* t = engine().trace())
    t->record("cameraTravelStarted", {{"object", gameObject().path()}, {"target", to}, {"seconds", double{seconds}}});
  fb::TweenOptions options;
  // The callback goes through a Ref and tests it, since the camera may be destroyed while the
  // tween runs.
  fb::Ref<CameraFollow> self(this);
  options.onComplete = [self, to] {
    if (CameraFollow* camera = self.get()) camera->travelEnded(to);
  };
  engine().tweens().move(gameObject(), destination->transform().position(), seconds, options);
}

void CameraFollow::travelEnded(const std::string& destination) {
  if (fb::Trace* t = engine().trace())
    t->record("cameraTravelEnded", {{"object", gameObject().path()}, {"target", destination}});
  if (GotoNextPoint) advanceTaskList(*this);
}

void CameraFollow::onUpdate() {
  fb::GameObject* look = rotationTarget.get();
  if (!look) return;
  const fb::Vec3 toTarget = look->transform().position() - transform().position();
  // With the camera on top of its target there is no direction to look in, so the rotation stays.
  if (glm::length(toTarget) < 1e-5f) return;
  // A frame of 0.02 s covers 0.08 of the remaining turn. From 0.25 s on the share is capped at 1,
  // which stops a long frame from turning past the target.
  const float share = std::clamp(kTurnRate * engine().time().deltaTime(), 0.0f, 1.0f);
  transform().setRotation(glm::slerp(transform().rotation(), fb::lookRotation(toTarget), share));
}

FB_REGISTER_COMPONENT(CameraFollow)

}  // namespace game
