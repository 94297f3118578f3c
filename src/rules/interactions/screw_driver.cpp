/*
 * Runs a loop driven by taps. Move() flies to the current task's screw and enables the collider on
 * arrival; a tap then starts StartScrew(), which spins, advances the task list and calls Move()
 * again. The two share the collider as the switch for taps and screwNumber as the progress count.
 */
#include "interactions/screw_driver.hpp"

#include "interactions/object_rotator.hpp"
#include "level_play/level_advance.hpp"
#include "level_play/level_handler.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/tween.hpp"

namespace game {

namespace {

constexpr float kFlightSeconds = 0.5f;
constexpr double kStillSeconds = 0.5;
constexpr double kSpinSeconds = 1.5;
constexpr float kShrinkSeconds = 0.5f;

}  // namespace

void Screw_Driver::describe(fb::TypeBuilder<Screw_Driver>& t) {
  t.FB_FIELD(canvas).FB_FIELD(totalScrewNumber).FB_FIELD(speed);
  t.FB_OP(Move);
}

void Screw_Driver::onCreate() { logAuthoringProblems(*this); }

void Screw_Driver::authoringProblems(std::vector<fb::AuthoringProblem>& out) const {
  if (!getComponent<fb::BoxCollider>()) out.push_back({"components", "no BoxCollider on the screwdriver; it cannot be tapped"});
  if (!getComponent<ObjectRotator>())
    out.push_back({"components", "no ObjectRotator on the screwdriver; it drives without spinning"});
}

void Screw_Driver::onEnable() { gameObject().setParent(nullptr, true); }

void Screw_Driver::onStart() {
  // Stored before the first Move(), which writes it back; otherwise the identity default would
  // replace the authored rotation.
  objectRotation = transform().localRotation;
  Move();
}

void Screw_Driver::onPointerDown() { Start_Screw(); }

void Screw_Driver::Move() {
  transform().localRotation = objectRotation;
  const LevelHandler* level = LevelHandler::Instance.get();
  const Tasks* task = level ? level->CurrentTask() : nullptr;
  fb::GameObject* screw = task ? task->screwDriverTarget.get() : nullptr;
  if (!screw) return;
  fb::TweenOptions options;
  // The completion holds a handle, because the screwdriver can be destroyed during the flight.
  options.onComplete = [self = fb::Ref<Screw_Driver>(this)] {
    if (Screw_Driver* driver = self.get()) driver->setColliderEnabled(true);
  };
  engine().tweens().move(gameObject(), screw->transform().position(), kFlightSeconds, std::move(options));
}

void Screw_Driver::Start_Screw() {
  setColliderEnabled(false);
  if (canvas) canvas->setActive(false);
  // Counted at the tap, so the comparison in StartScrew() includes the screw being driven: with a
  // total of 4, the fourth tap gives 4 >= 4 and starts the shrinking.
  ++screwNumber;
  startRoutine(StartScrew());
}

fb::Routine Screw_Driver::StartScrew() {
  co_await fb::WaitRealtime(kStillSeconds);
  setSpin(speed);
  co_await fb::WaitRealtime(kSpinSeconds);
  setSpin(0);
  setColliderEnabled(true);
  if (canvas) canvas->setActive(true);
  if (screwNumber >= totalScrewNumber) engine().tweens().scale(gameObject(), fb::Vec3(0), kShrinkSeconds);
  if (fb::Trace* t = engine().trace())
    t->record("screwDriven", {{"object", gameObject().path()}, {"screw", std::int64_t{screwNumber}}});
  // Move() must find the next task started, so the advance cannot be handed to the sequencer.
  while (levelAwaitsRevive()) co_await fb::NextFrame();
  // The advance comes before Move(), which reads CurrentTask(); the other way round it would look
  // up the screw just driven.
  advanceTaskList(*this);
  Move();
}

void Screw_Driver::setColliderEnabled(bool enabled) {
  if (fb::BoxCollider* collider = getComponent<fb::BoxCollider>()) collider->setEnabled(enabled);
}

void Screw_Driver::setSpin(float rotatorSpeed) {
  if (ObjectRotator* rotator = getComponent<ObjectRotator>()) rotator->speed = rotatorSpeed;
}

FB_REGISTER_COMPONENT(Screw_Driver)

}  // namespace game
