#include "platform/animation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"

namespace fb {

namespace {

// Clip times are summed from float frame deltas; an event or key authored at exactly the time a
// frame reaches must not slip to the next frame over rounding.
constexpr double kTimeSlack = 1e-5;

struct Sample {
  const AnimationKey* before = nullptr;  // last key at or before the time
  const AnimationKey* after = nullptr;   // first key after it
  float fraction = 0;
};

// Keys need not be sorted: the neighbours of `t` are found by time, not by position.
Sample sample(const std::vector<AnimationKey>& keys, double t) {
  Sample s;
  for (const AnimationKey& key : keys) {
    if (key.time <= t + kTimeSlack) {
      if (!s.before || key.time >= s.before->time) s.before = &key;
    } else if (!s.after || key.time < s.after->time) {
      s.after = &key;
    }
  }
  if (s.before && s.after) s.fraction = float((t - s.before->time) / (s.after->time - s.before->time));
  return s;
}

Vec3 interpolate(const Sample& s) {
  if (!s.after) return s.before->value;
  if (!s.before) return s.after->value;
  return glm::mix(s.before->value, s.after->value, s.fraction);
}

Quat interpolateRotation(const Sample& s) {
  if (!s.after) return quatFromEulerDegrees(s.before->value);
  if (!s.before) return quatFromEulerDegrees(s.after->value);
  return glm::slerp(quatFromEulerDegrees(s.before->value), quatFromEulerDegrees(s.after->value), s.fraction);
}

bool sameTarget(const AnimationTrack& a, const AnimationTrack& b) {
  return a.path == b.path && a.property == b.property;
}

bool sharesTarget(const AnimationClip& a, const AnimationClip& b) {
  for (const AnimationTrack& x : a.tracks)
    for (const AnimationTrack& y : b.tracks)
      if (sameTarget(x, y)) return true;
  return false;
}

Argument argumentFor(const OperationInfo& op, const AnimationEvent& event) {
  float number = event.floatParameter.value_or(0.0f);
  switch (op.arg) {
    case ArgKind::None: return std::monostate{};
    case ArgKind::Int: return static_cast<int>(std::lround(number));
    case ArgKind::Float: return number;
    case ArgKind::Bool: return number != 0;
    case ArgKind::String: return event.stringParameter;
  }
  return std::monostate{};
}

const char* typeName(AnimatorParameterType type) {
  return type == AnimatorParameterType::Bool ? "bool" : "trigger";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Authored records

void AnimationKey::describe(RecordBuilder<AnimationKey>& t) {
  t.FB_FIELD(time).FB_FIELD(value);
}

void AnimationTrack::describe(RecordBuilder<AnimationTrack>& t) {
  t.FB_FIELD(path).FB_FIELD(property).FB_FIELD(keys);
}

void AnimationEvent::describe(RecordBuilder<AnimationEvent>& t) {
  t.FB_FIELD(time)
      .FB_FIELD(function)
      .FB_FIELD(floatParameter)
      .FB_FIELD(stringParameter);
}

void AnimatorParameter::describe(RecordBuilder<AnimatorParameter>& t) {
  t.FB_FIELD(name)
      .FB_FIELD(type)
      .FB_FIELD(defaultValue);
}

void AnimationClip::describe(RecordBuilder<AnimationClip>& t) {
  t.FB_FIELD(name)
      .FB_FIELD(parameter)
      .FB_FIELD(value)
      .FB_FIELD(loop)
      .FB_FIELD(length)
      .FB_FIELD(tracks)
      .FB_FIELD(events);
}

void Animator::describe(TypeBuilder<Animator>& t) {
  t.FB_FIELD(parameters).FB_FIELD(clips).FB_FIELD(realtime);
}

FB_REGISTER_COMPONENT(Animator)

// ---------------------------------------------------------------------------------------------
// Parameters

void Animator::setBool(const std::string& name, bool value) {
  if (!parameterOf(name, AnimatorParameterType::Bool)) return;
  if (boolValue(name) == value) return;
  values_[name] = value;
  startClipsFor(name, value);
}

bool Animator::getBool(const std::string& name) const {
  const AnimatorParameter* parameter = findParameter(name);
  if (!parameter) return false;
  if (parameter->type == AnimatorParameterType::Trigger)
    return std::find(pendingTriggers_.begin(), pendingTriggers_.end(), name) != pendingTriggers_.end();
  return boolValue(name);
}

// An animator that cannot play keeps the trigger until it is enabled, as a trigger is a request
// to play rather than a state.
void Animator::setTrigger(const std::string& name) {
  if (!parameterOf(name, AnimatorParameterType::Trigger)) return;
  if (isActiveAndEnabled()) {
    startClipsFor(name, std::nullopt);
    return;
  }
  if (std::find(pendingTriggers_.begin(), pendingTriggers_.end(), name) == pendingTriggers_.end())
    pendingTriggers_.push_back(name);
}

void Animator::resetTrigger(const std::string& name) {
  if (!parameterOf(name, AnimatorParameterType::Trigger)) return;
  std::erase(pendingTriggers_, name);
}

const AnimatorParameter* Animator::findParameter(const std::string& name) const {
  for (const AnimatorParameter& parameter : parameters)
    if (parameter.name == name) return &parameter;
  logOnce("has no parameter '" + name + "'");
  return nullptr;
}

const AnimatorParameter* Animator::parameterOf(const std::string& name, AnimatorParameterType type) const {
  const AnimatorParameter* parameter = findParameter(name);
  if (parameter && parameter->type != type) {
    logOnce("parameter '" + name + "' is a " + typeName(parameter->type) + ", not a " + typeName(type));
    return nullptr;
  }
  return parameter;
}

bool Animator::boolValue(const std::string& name) const {
  if (auto found = values_.find(name); found != values_.end()) return found->second;
  for (const AnimatorParameter& parameter : parameters)
    if (parameter.name == name) return parameter.defaultValue;
  return false;
}

void Animator::logOnce(const std::string& problem) const {
  std::string line = "Animator on '" + gameObject().path() + "' " + problem;
  if (logged_.insert(line).second) engine().log(line);
}

// ---------------------------------------------------------------------------------------------
// Hooks

// Authored clips naming a parameter that is not declared could never play; say so once.
void Animator::onCreate() {
  for (const AnimationClip& clip : clips)
    if (!clip.parameter.empty() &&
        std::none_of(parameters.begin(), parameters.end(), [&](auto& p) { return p.name == clip.parameter; }))
      logOnce("clip '" + clip.name + "' waits on the undeclared parameter '" + clip.parameter + "'");
}

void Animator::onEnable() {
  startClipsFor("", std::nullopt);
  std::vector<std::string> triggers = std::move(pendingTriggers_);
  pendingTriggers_.clear();
  for (const std::string& trigger : triggers) startClipsFor(trigger, std::nullopt);
}

void Animator::onUpdate() {
  Time& time = engine().time();
  advance(realtime ? time.unscaledDeltaTime() : time.deltaTime());
}

// ---------------------------------------------------------------------------------------------
// Playing clips

void Animator::startClipsFor(const std::string& parameter, std::optional<bool> value) {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].parameter == parameter && (!value || clips[i].value == *value)) startClip(i);
}

void Animator::startClip(std::size_t index) {
  const AnimationClip& clip = clips[index];
  std::erase_if(playing_, [&](const Playing& p) {
    return p.clip == index || p.clip >= clips.size() || sharesTarget(clips[p.clip], clip);
  });
  playing_.push_back(Playing{nextPlayId_++, index, 0.0, std::vector<bool>(clip.events.size(), false)});
  current_ = clip.name;
  if (Trace* t = engine().trace()) t->record("animatorState", {{"object", gameObject().path()}, {"clip", clip.name}});
}

Animator::Playing* Animator::findPlaying(std::uint64_t id) {
  for (Playing& p : playing_)
    if (p.id == id) return &p;
  return nullptr;
}

// Event handlers and activation keys run game code that may start or stop clips here, or disable
// this animator; plays are therefore addressed by id, and clips started meanwhile wait for the
// next frame.
void Animator::advance(float dt) {
  std::vector<std::uint64_t> ids;
  for (const Playing& p : playing_) ids.push_back(p.id);
  for (std::uint64_t id : ids) {
    if (!isActiveAndEnabled()) return;
    advancePlay(id, std::max(0.0f, dt));
  }
}

// A looping clip first fires the rest of the cycle it leaves, then wraps; a clip that does not
// loop lands on its length, holds that pose and ends.
void Animator::advancePlay(std::uint64_t id, float dt) {
  Playing* p = findPlaying(id);
  if (!p || p->clip >= clips.size()) return;
  const std::size_t index = p->clip;
  const bool loop = clips[index].loop;
  const double length = clipLength(clips[index]);
  double to = p->time + dt;
  const bool reachesEnd = to + kTimeSlack >= length;
  if (loop && length > 0 && reachesEnd) {
    fireEvents(id, length);
    if (!(p = findPlaying(id))) return;
    to = to >= length ? std::fmod(to, length) : 0.0;
    std::fill(p->fired.begin(), p->fired.end(), false);
  }
  const bool ends = !loop && reachesEnd;
  if (ends) to = length;
  if (loop && length <= 0) to = 0;
  p->time = to;
  applyPose(index, to);
  fireEvents(id, to);
  if (ends) std::erase_if(playing_, [id](const Playing& q) { return q.id == id; });
}

double Animator::clipLength(const AnimationClip& clip) const {
  if (clip.length > 0) return clip.length;
  float last = 0;
  for (const AnimationTrack& track : clip.tracks)
    for (const AnimationKey& key : track.keys) last = std::max(last, key.time);
  for (const AnimationEvent& event : clip.events) last = std::max(last, event.time);
  return last;
}

// By index: an activation key runs enable hooks, and game code there may start other clips.
void Animator::applyPose(std::size_t clipIndex, double t) {
  for (std::size_t i = 0; clipIndex < clips.size() && i < clips[clipIndex].tracks.size(); ++i)
    applyTrack(clips[clipIndex].tracks[i], t);
}

void Animator::applyTrack(const AnimationTrack& track, double t) {
  if (track.keys.empty()) return;
  GameObject* target = track.path.empty() ? &gameObject() : gameObject().findPath(track.path);
  if (!target) {
    logOnce("animates the missing object '" + track.path + "'");
    return;
  }
  Sample s = sample(track.keys, t);
  Transform& transform = target->transform();
  switch (track.property) {
    case AnimatedProperty::LocalPosition: transform.localPosition = interpolate(s); break;
    case AnimatedProperty::LocalScale: transform.localScale = interpolate(s); break;
    case AnimatedProperty::LocalRotation: transform.localRotation = interpolateRotation(s); break;
    case AnimatedProperty::Active:
      // A step: nothing before the first key, then the latest key's value.
      if (s.before && target->activeSelf() != (s.before->value.x != 0)) target->setActive(s.before->value.x != 0);
      break;
  }
}

// Fires, earliest first, the events of this play not fired yet whose time has come.
void Animator::fireEvents(std::uint64_t id, double upTo) {
  for (;;) {
    Playing* p = findPlaying(id);
    if (!p || p->clip >= clips.size() || !isActiveAndEnabled()) return;
    const std::vector<AnimationEvent>& events = clips[p->clip].events;
    p->fired.resize(events.size(), false);
    std::optional<std::size_t> next;
    for (std::size_t i = 0; i < events.size(); ++i)
      if (!p->fired[i] && events[i].time <= upTo + kTimeSlack && (!next || events[i].time < events[*next].time))
        next = i;
    if (!next) return;
    p->fired[*next] = true;
    callEvent(AnimationEvent(events[*next]));
  }
}

void Animator::callEvent(const AnimationEvent& event) {
  for (const auto& component : gameObject().components()) {
    if (const OperationInfo* op = component->type().operation(event.function)) {
      op->invoke(*component, argumentFor(*op, event));
      return;  // the handler may have changed the component list: do not touch it again
    }
  }
  logOnce("has an event calling '" + event.function + "', which no component of it offers");
}

}  // namespace fb
