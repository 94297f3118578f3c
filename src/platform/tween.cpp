/*
 * Animates object transforms from a captured start value to a target. The public starters all go
 * through add, which notes the current frame and stores the tween; on later frames update turns
 * elapsed time into eased progress and writes the result to the transform. Finishing, cancelling
 * and losing the object all just set the cancelled flag, and removeFinished erases flagged entries
 * once no update is running. Completions run inside update's loop, so the vector may grow there
 * but must not shrink.
 */
#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/object.hpp"
#include "platform/time.hpp"

namespace fb {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal curvature, shifted so that neighbours meet at 1. At t = 1/2.75 the first
// gives 7.5625 * t * t = 1, and the second starts at 0.25 + 0.75 = 1.
float outBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
  if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

float outElastic(float t) {
  // The ends are returned exactly because the formula alone gives about 1.0005 at t = 1.
  if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
  constexpr float c4 = 2 * kPi / 3;
  return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * c4) + 1;
}

// Results leave 0..1 on purpose of the curve: InBack at t = 0.5 is about -0.09, a step behind the
// start. The two InOutBack halves both reach 0.5 at the middle, so they join without a jump.
float backEase(Ease ease, float t) {
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: { float u = t - 1; return 1 + c3 * u * u * u + c1 * u * u; }
    default: {
      if (t < 0.5f) return (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2;
      float u = 2 * t - 2;
      return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
    }
  }
}

float polynomialEase(Ease ease, float t) {
  switch (ease) {
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    default: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;  // InOutCubic
  }
}

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

// Only the input is clamped. Back and elastic results can pass the ends, and lerp then
// extrapolates beyond from or to.
float applyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::Default:
    case Ease::OutQuad:
    case Ease::InQuad:
    case Ease::InOutQuad:
    case Ease::InCubic:
    case Ease::OutCubic:
    case Ease::InOutCubic: return polynomialEase(ease == Ease::Default ? Ease::OutQuad : ease, t);
    case Ease::InBack:
    case Ease::OutBack:
    case Ease::InOutBack: return backEase(ease, t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::OutElastic: return outElastic(t);
  }
  return t;
}

TweenHandle Tweens::move(GameObject& object, Vec3 worldTarget, float seconds, TweenOptions options) {
  return add(object, TweenProperty::Position, worldTarget, seconds, std::move(options));
}

TweenHandle Tweens::moveLocal(GameObject& object, Vec3 localTarget, float seconds, TweenOptions options) {
  return add(object, TweenProperty::LocalPosition, localTarget, seconds, std::move(options));
}

TweenHandle Tweens::moveY(GameObject& object, float worldY, float seconds, TweenOptions options) {
  return add(object, TweenProperty::PositionY, Vec3(0, worldY, 0), seconds, std::move(options));
}

TweenHandle Tweens::rotate(GameObject& object, Vec3 worldEulerDegrees, float seconds, TweenOptions options) {
  return add(object, TweenProperty::Rotation, worldEulerDegrees, seconds, std::move(options));
}

TweenHandle Tweens::scale(GameObject& object, Vec3 localScaleTarget, float seconds, TweenOptions options) {
  return add(object, TweenProperty::LocalScale, localScaleTarget, seconds, std::move(options));
}

TweenHandle Tweens::add(GameObject& object, TweenProperty property, Vec3 to, float seconds,
                        TweenOptions options) {
  Tween tween;
  tween.id = nextId_++;
  tween.target = &object;
  tween.property = property;
  tween.to = to;
  // A zero or negative duration still waits for a later frame, whose update finishes the tween in
  // one step.
  tween.duration = std::max(0.0f, seconds);
  tween.startFrame = time_.frameCount();
  tween.options = std::move(options);
  begin(tween);
  tweens_.push_back(std::move(tween));
  // The local tween has been moved from, so the id is read from the stored entry.
  return TweenHandle{tweens_.back().id};
}

// Captures the start value now, so a tween created after another one on the same property
// starts from wherever the object is at that moment.
void Tweens::begin(Tween& tween) {
  Transform& transform = tween.target->transform();
  switch (tween.property) {
    case TweenProperty::Position: tween.from = transform.position(); break;
    case TweenProperty::LocalPosition: tween.from = transform.localPosition; break;
    case TweenProperty::PositionY: tween.from = Vec3(0, transform.position().y, 0); break;
    case TweenProperty::LocalScale: tween.from = transform.localScale; break;
    case TweenProperty::Rotation:
      tween.from = transform.eulerAngles();
      tween.fromRotation = transform.rotation();
      tween.toRotation = quatFromEulerDegrees(tween.to);
      break;
  }
}

void Tweens::apply(Tween& tween, float t) {
  Transform& transform = tween.target->transform();
  switch (tween.property) {
    case TweenProperty::Position: transform.setPosition(lerp(tween.from, tween.to, t)); break;
    case TweenProperty::LocalPosition: transform.localPosition = lerp(tween.from, tween.to, t); break;
    case TweenProperty::LocalScale: transform.localScale = lerp(tween.from, tween.to, t); break;
    case TweenProperty::PositionY: {
      // Position is read afresh so that x and z changed by other code during the tween are kept;
      // only y is overwritten.
      Vec3 position = transform.position();
      position.y = tween.from.y + (tween.to.y - tween.from.y) * t;
      transform.setPosition(position);
      break;
    }
    case TweenProperty::Rotation:
      // Halfway from 0 to 350 degrees about one axis, slerp stands at -5 while the Euler path
      // stands at 175.
      if (tween.options.fastRotation) transform.setRotation(glm::slerp(tween.fromRotation, tween.toRotation, t));
      else transform.setEulerAngles(lerp(tween.from, tween.to, t));
      break;
  }
}

// Leaves the object where it is and does not run the completion. Ids start at 1, so a default
// handle matches nothing.
void Tweens::cancel(TweenHandle handle) {
  for (Tween& tween : tweens_)
    if (tween.id == handle.id) tween.cancelled = true;
  removeFinished();
}

void Tweens::cancelAll(const GameObject& object) {
  for (Tween& tween : tweens_)
    if (tween.target.get() == &object) tween.cancelled = true;
  removeFinished();
}

bool Tweens::isRunning(TweenHandle handle) const {
  // During update a flagged entry can still be stored, so finding the id is not enough.
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& tween) { return tween.id == handle.id && !tween.cancelled; });
}

// A tween started in this frame (by a hook, a button or a completion of this phase) waits for the
// next: advancing it by the frame's time would count time from before it began. Completions may
// add tweens or cancel others, so entries are addressed by index throughout.
void Tweens::update() {
  const float scaledDelta = time_.deltaTime();
  const float realDelta = time_.unscaledDeltaTime();
  ++updating_;
  // Tweens added by completions land beyond this count and are not visited in this pass.
  const std::size_t existing = tweens_.size();
  for (std::size_t i = 0; i < existing; ++i) {
    if (tweens_[i].cancelled || tweens_[i].startFrame == time_.frameCount()) continue;
    if (!tweens_[i].target) {  // the object is gone: end without completing
      tweens_[i].cancelled = true;
      continue;
    }
    if (advance(tweens_[i], tweens_[i].options.realtime ? realDelta : scaledDelta)) complete(i);
  }
  --updating_;
  removeFinished();
}

bool Tweens::advance(Tween& tween, float delta) {
  tween.elapsed += std::max(0.0f, delta);
  // With duration 0.5, an elapsed time of 0.499995 already counts as done. Progress is then
  // exactly 1, so the last write uses the end of the curve, and a zero duration never reaches the
  // division.
  bool done = tween.elapsed + kClockTolerance >= tween.duration;
  float t = done ? 1.0f : static_cast<float>(tween.elapsed / tween.duration);
  apply(tween, applyEase(tween.options.ease, t));
  return done;
}

void Tweens::complete(std::size_t index) {
  tweens_[index].cancelled = true;  // no longer running, also inside its own completion
  // The callback is moved to a local first: if it adds a tween, the vector may reallocate and
  // destroy the stored function while it is still running.
  auto onComplete = std::move(tweens_[index].options.onComplete);
  if (onComplete) onComplete();
}

void Tweens::removeFinished() {
  if (updating_ > 0) return;  // indices stay valid while a phase runs
  std::erase_if(tweens_, [](const Tween& tween) { return tween.cancelled; });
}

}  // namespace fb
