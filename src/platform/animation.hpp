#pragma once
// Animator controllers: bool and trigger parameters set by name, and authored clips that play
// when their condition holds. Clips key the local position, rotation, scale and activation of the
// animated object or its descendants, and carry events that call an operation of a component on
// the animated object.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace fb {

enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale, Active };

struct AnimationKey {
  float time = 0;
  Vec3 value{0, 0, 0};  // rotation as Euler degrees; Active uses value.x (0 or 1)
  FB_RECORD(AnimationKey)
  static void describe(RecordBuilder<AnimationKey>& t);
};

struct AnimationTrack {
  std::string path;  // descendant path from the animated object; "" for the object itself
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<AnimationKey> keys;
  FB_RECORD(AnimationTrack)
  static void describe(RecordBuilder<AnimationTrack>& t);
};

/// An animation event: at `time`, calls `function` on the first component of the animated
/// object that offers it, with the argument if one is given.
struct AnimationEvent {
  float time = 0;
  std::string function;
  std::optional<float> floatParameter;
  std::string stringParameter;
  FB_RECORD(AnimationEvent)
  static void describe(RecordBuilder<AnimationEvent>& t);
};

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultValue = false;
  FB_RECORD(AnimatorParameter)
  static void describe(RecordBuilder<AnimatorParameter>& t);
};

/// A clip and when it plays: on entering the condition (a bool parameter reaching `value`, or a
/// trigger being set). An empty parameter means the clip plays when the animator is enabled.
struct AnimationClip {
  std::string name;
  std::string parameter;
  bool value = true;
  bool loop = false;
  float length = 0;  // 0: the last key's or event's time
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
  FB_RECORD(AnimationClip)
  static void describe(RecordBuilder<AnimationClip>& t);
};

class Animator : public Component {
  FB_COMPONENT(Animator)
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  bool realtime = false;  // clips advance in real time instead of scaled time
  static void describe(TypeBuilder<Animator>& t);

  /// Unknown names are logged once and ignored, as a designer's typo should not stop play.
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  /// Starts the trigger's clips now; an animator that is not active and enabled keeps the trigger
  /// until it is, unless resetTrigger drops it first.
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  /// The clip playing last, for dumps and tests; empty when none.
  const std::string& currentClip() const { return current_; }

  void onCreate() override;
  void onEnable() override;
  void onUpdate() override;

 private:
  struct Playing {
    std::uint64_t id;           // plays are found by id: game code called from a clip may restart it
    std::size_t clip;
    double time;                // seconds into the clip, summed in double
    std::vector<bool> fired;    // per event: fired in this play (or this loop cycle)
  };

  const AnimatorParameter* findParameter(const std::string& name) const;
  const AnimatorParameter* parameterOf(const std::string& name, AnimatorParameterType type) const;
  bool boolValue(const std::string& name) const;
  void logOnce(const std::string& problem) const;

  /// Starts the clips waiting on `parameter`; with a value, only those waiting for that value.
  void startClipsFor(const std::string& parameter, std::optional<bool> value);
  void startClip(std::size_t index);
  Playing* findPlaying(std::uint64_t id);
  void advance(float dt);
  void advancePlay(std::uint64_t id, float dt);
  double clipLength(const AnimationClip& clip) const;
  void applyPose(std::size_t clipIndex, double t);
  void applyTrack(const AnimationTrack& track, double t);
  void fireEvents(std::uint64_t id, double upTo);
  void callEvent(const AnimationEvent& event);

  std::map<std::string, bool, std::less<>> values_;  // bools set at run time, over the defaults
  std::vector<std::string> pendingTriggers_;          // set while the animator could not play
  std::vector<Playing> playing_;
  std::uint64_t nextPlayId_ = 1;
  std::string current_;
  mutable std::set<std::string, std::less<>> logged_;
};

}  // namespace fb

FB_ENUM(fb::AnimatedProperty, FB_ENUM_VALUE(fb::AnimatedProperty, LocalPosition),
        FB_ENUM_VALUE(fb::AnimatedProperty, LocalRotation), FB_ENUM_VALUE(fb::AnimatedProperty, LocalScale),
        FB_ENUM_VALUE(fb::AnimatedProperty, Active))
FB_ENUM(fb::AnimatorParameterType, FB_ENUM_VALUE(fb::AnimatorParameterType, Bool),
        FB_ENUM_VALUE(fb::AnimatorParameterType, Trigger))
