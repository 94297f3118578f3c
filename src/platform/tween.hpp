#pragma once
// Tweens: move, turn or scale an object over a duration with an ease.
//
// Tweens follow scaled time unless started with `realtime`; a tween whose object has been
// destroyed ends silently (its completion does not run). Like a wait, a tween counts from the
// frame that started it: it first advances in the next frame's tween phase, and ends in the first
// frame whose clock has moved on by its duration.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/reflect.hpp"

namespace fb {

class GameObject;
class Time;

enum class Ease {
  Default,  // the engine's default ease: OutQuad
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InBack, OutBack, InOutBack,
  OutBounce, OutElastic,
};
float applyEase(Ease ease, float t);

enum class TweenProperty { Position, LocalPosition, PositionY, Rotation, LocalScale };

struct TweenHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

struct TweenOptions {
  Ease ease = Ease::Default;
  bool realtime = false;        // unaffected by the global time scale
  bool fastRotation = false;    // rotations take the shortest way
  std::function<void()> onComplete;
};

class Tweens {
 public:
  explicit Tweens(const Time& time) : time_(time) {}

  TweenHandle move(GameObject& object, Vec3 worldTarget, float seconds, TweenOptions options = {});
  TweenHandle moveLocal(GameObject& object, Vec3 localTarget, float seconds, TweenOptions options = {});
  TweenHandle moveY(GameObject& object, float worldY, float seconds, TweenOptions options = {});
  /// Rotates to world Euler angles (degrees). Without fastRotation the angles are interpolated
  /// as numbers (so 0 -> 350 turns the long way); with it the turn takes the shortest arc.
  TweenHandle rotate(GameObject& object, Vec3 worldEulerDegrees, float seconds, TweenOptions options = {});
  TweenHandle scale(GameObject& object, Vec3 localScaleTarget, float seconds, TweenOptions options = {});

  void cancel(TweenHandle handle);
  void cancelAll(const GameObject& object);
  bool isRunning(TweenHandle handle) const;
  std::size_t count() const { return tweens_.size(); }

  /// The frame's tween phase: advances every tween started before this frame by its clock's
  /// frame time.
  void update();

 private:
  struct Tween {
    std::uint64_t id;
    Ref<GameObject> target;
    TweenProperty property;
    Vec3 from, to;
    Quat fromRotation, toRotation;
    float duration = 0;
    double elapsed = 0;  // summed in double so many small frames reach the duration exactly
    std::int64_t startFrame = 0;
    TweenOptions options;
    bool cancelled = false;  // finished, cancelled or its object gone; removed after the phase
  };
  TweenHandle add(GameObject& object, TweenProperty property, Vec3 to, float seconds, TweenOptions options);
  static void begin(Tween& tween);
  static void apply(Tween& tween, float t);
  static bool advance(Tween& tween, float delta);
  void complete(std::size_t index);
  void removeFinished();

  const Time& time_;
  std::vector<Tween> tweens_;
  std::uint64_t nextId_ = 1;
  int updating_ = 0;  // inside update(): entries are only marked, not erased
};

}  // namespace fb

FB_ENUM(fb::Ease, FB_ENUM_VALUE(fb::Ease, Default), FB_ENUM_VALUE(fb::Ease, Linear),
        FB_ENUM_VALUE(fb::Ease, InSine), FB_ENUM_VALUE(fb::Ease, OutSine), FB_ENUM_VALUE(fb::Ease, InOutSine),
        FB_ENUM_VALUE(fb::Ease, InQuad), FB_ENUM_VALUE(fb::Ease, OutQuad), FB_ENUM_VALUE(fb::Ease, InOutQuad),
        FB_ENUM_VALUE(fb::Ease, InCubic), FB_ENUM_VALUE(fb::Ease, OutCubic), FB_ENUM_VALUE(fb::Ease, InOutCubic),
        FB_ENUM_VALUE(fb::Ease, InBack), FB_ENUM_VALUE(fb::Ease, OutBack), FB_ENUM_VALUE(fb::Ease, InOutBack),
        FB_ENUM_VALUE(fb::Ease, OutBounce), FB_ENUM_VALUE(fb::Ease, OutElastic))
