/*
 * Replays a parsed input script as the engine's own input events, frame by frame. playFrame is
 * called from the engine's input hook: it first finishes what earlier steps left held (a tap's
 * release, a gesture, timed keys), then runs the steps whose time has come, in order. Pointer
 * steps share pointer_, the last place the pointer was put, so a later release or move carries on
 * from there. Other steps act straight on the engine, the UI button, the ads SDK or the trace. A
 * step that cannot be carried out is logged and skipped, and the script goes on.
 */
#include "platform/headless/script_player.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "platform/headless/scripted_ads.hpp"
#include "platform/input.hpp"
#include "platform/misuse.hpp"
#include "platform/physics.hpp"
#include "platform/reflect.hpp"
#include "platform/render.hpp"
#include "platform/time.hpp"
#include "platform/text.hpp"
#include "platform/ui.hpp"

namespace fb {

namespace {
// The parser has checked the word already.
float scriptFloat(const std::string& word) {
  float value = 0;
  parseFloat(word, value);
  return value;
}
}  // namespace

// The ads pointer may be null; ad and ads steps then report a problem instead of running. The
// other commands do not need it.
ScriptPlayer::ScriptPlayer(Engine& engine, std::vector<ScriptStep> steps, std::string file, ScriptedAdsSdk* ads)
    : engine_(engine), steps_(std::move(steps)), file_(std::move(file)), ads_(ads) {}

// The hook keeps a pointer to this player, so the player must live until the hook is replaced or
// cleared. The headless loop does not use this: it installs its own hook, so that an observer can
// add steps before playFrame runs.
void ScriptPlayer::attach() {
  engine_.setInputHook([this](std::vector<InputEvent>& events) { playFrame(events); });
}

void ScriptPlayer::add(ScriptStep step) {
  // playFrame stops at the first step that is not due, so an earlier time added behind a later one
  // would wait for it. Equal times are fine and run in the order they were added.
  requireUse(steps_.empty() || step.at >= steps_.back().at, "ScriptPlayer::add: steps come in time order");
  steps_.push_back(std::move(step));
}

double ScriptPlayer::lastStepEnd() const {
  double end = 0;
  // The last step is not always the last to end: a hold at 2.0 for 5 ends at 7.0, after a click at
  // 3.0. With no steps the result is 0.
  for (const ScriptStep& step : steps_) end = std::max(end, step.end());
  return end;
}

// Gestures and held keys move on first, so a step due in the frame a gesture lets go finds the
// pointer free; a gesture step due while the pointer is still held waits for the release.
void ScriptPlayer::playFrame(std::vector<InputEvent>& events) {
  // tap sets the counter to 1 further down in this same call, so it reaches 0 here one frame later
  // and the press and its release fall in different frames.
  if (pendingRelease_ > 0 && --pendingRelease_ == 0)
    events.push_back({InputEvent::Kind::PointerUp, pointer_});
  const double now = engine_.time().realtime();
  advanceGesture(now, events);
  releaseKeys(now, events);
  // The small margin lets a step run on its intended frame when the summed frame lengths land a
  // hair below its time.
  while (next_ < steps_.size() && steps_[next_].at <= now + 1e-9) {
    const ScriptStep& step = steps_[next_];
    // Stopping here, rather than skipping the step, keeps the script in order: the steps behind it
    // wait too, even those that do not touch the pointer.
    if ((step.holdsPointer() || step.command == "tap") && pointerBusy()) break;
    ++next_;
    run(step, events);
  }
}

void ScriptPlayer::advanceGesture(double now, std::vector<InputEvent>& events) {
  if (!gesture_) return;
  Gesture& g = *gesture_;
  const bool timeUp = now + kClockTolerance >= g.start + g.seconds;
  // A moving gesture first reaches its end point and lets go one frame later, while a hold lets go
  // as soon as its time is up. With frames 0.1 s apart, a drag of 0.4 s begun at 1.5 moves at 1.6,
  // 1.7, 1.8 and 1.9, the last exactly on the target, and is released at 2.0.
  if (g.arrived || (!g.moves && timeUp)) {
    pointer_ = g.to;
    events.push_back({InputEvent::Kind::PointerUp, pointer_});
    gesture_.reset();
    return;
  }
  if (!g.moves) return;
  g.arrived = timeUp;
  // A gesture of zero length has its time up at once, so the division by its length is not
  // reached.
  pointer_ = timeUp ? g.to : glm::mix(g.from, g.to, static_cast<float>((now - g.start) / g.seconds));
  events.push_back({InputEvent::Kind::PointerMove, pointer_});
}

void ScriptPlayer::releaseKeys(double now, std::vector<InputEvent>& events) {
  // Sends the key-up and drops the entry in one pass, so one held key gives one timed release.
  std::erase_if(heldKeys_, [&](const HeldKey& k) {
    if (now + kClockTolerance < k.until) return false;
    InputEvent up{InputEvent::Kind::KeyUp};
    up.name = k.name;
    events.push_back(up);
    return true;
  });
}

void ScriptPlayer::problem(const ScriptStep& step, const std::string& what) {
  // Nothing here resets the flag: one failed step is enough for the headless runner to end with
  // status 1, unless an observer decides otherwise.
  errors_ = true;
  engine_.log("SCRIPT: " + file_ + ":" + std::to_string(step.line) + ": " + what);
}

GameObject* ScriptPlayer::object(const ScriptStep& step, const std::string& path) {
  GameObject* o = engine_.world().find(path);
  // The problem is reported here, so callers only have to return on null.
  if (!o) problem(step, "no object at '" + path + "'");
  return o;
}

// A UI object's point is the centre of its rectangle; any other object's is its position seen
// through the main camera. Looked up now, so a script follows the layout of the screen it runs on.
std::optional<Vec2> ScriptPlayer::screenPoint(const ScriptStep& step, const ScriptPoint& point) {
  if (point.object.empty()) return point.pixels;
  GameObject* o = object(step, point.object);
  if (!o) return std::nullopt;
  // An inactive object counts as a problem, so a gesture aimed at it does not start.
  if (!o->activeInHierarchy()) {
    problem(step, "'@" + point.object + "' is not active");
    return std::nullopt;
  }
  if (const UiRect* rect = o->getComponent<UiRect>()) {
    ScreenRect r = rect->screenRect(engine_.screenSize());
    return (r.min + r.max) * 0.5f;
  }
  Camera* camera = Camera::main(engine_.world());
  if (!camera) {
    problem(step, "no main camera to find '@" + point.object + "' on screen");
    return std::nullopt;
  }
  Vec3 screen = camera->worldToScreenPoint(o->transform().position());
  return Vec2(screen.x, screen.y);
}

void ScriptPlayer::run(const ScriptStep& step, std::vector<InputEvent>& events) {
  const std::string& c = step.command;
  const auto& a = step.args;
  if (c == "click") {
    GameObject* o = object(step, a[0]);
    if (!o) return;
    auto* button = o->getComponent<Button>();
    if (!button) return problem(step, "'" + a[0] + "' has no Button");
    if (!o->activeInHierarchy()) return problem(step, "the button '" + a[0] + "' is not active");
    // Clicks the button directly, with no pointer events, so neither the pointer's position nor a
    // gesture under way matters. Use tap to go through the input path.
    button->click();
  } else if (c == "press" || c == "move") {
    // Remembered because release takes no coordinates: it lifts the pointer wherever it was last
    // put.
    pointer_ = {scriptFloat(a[0]), scriptFloat(a[1])};
    events.push_back({c == "press" ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerMove, pointer_});
  } else if (c == "release") {
    events.push_back({InputEvent::Kind::PointerUp, pointer_});
  } else if (c == "tap") {
    tap(step, events);
  } else if (step.holdsPointer()) {
    startGesture(step, events);
  } else if (c == "key") {
    key(step, events);
  } else if (c == "axis") {
    engine_.input().setAxis(a[0], scriptFloat(a[1]));
  } else if (c == "scroll") {
    InputEvent wheel{InputEvent::Kind::Scroll};
    wheel.value = scriptFloat(a[0]);
    events.push_back(wheel);
  } else if (c == "net") {
    engine_.app().setReachability(a[0] == "online" ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                   : NetworkReachability::NotReachable);
  } else if (c == "ad") {
    ad(step);
  } else if (c == "ads") {
    ads(step);
  } else if (c == "dump") {
    dump(step);
  }
  // A "frame" line paces the headless runner's clock (recordedFrames); there is nothing to play.
}

// A UI object is tapped at the centre of its rectangle, anything else at its collider's centre
// seen through the main camera; down now, up on the next frame, as a finger would.
void ScriptPlayer::tap(const ScriptStep& step, std::vector<InputEvent>& events) {
  GameObject* o = object(step, step.args[0]);
  if (!o) return;
  if (!o->activeInHierarchy()) return problem(step, "'" + step.args[0] + "' is not active");
  if (const UiRect* rect = o->getComponent<UiRect>()) {
    ScreenRect r = rect->screenRect(engine_.screenSize());
    pointer_ = (r.min + r.max) * 0.5f;
  } else {
    auto* collider = o->getComponent<Collider>();
    Camera* camera = Camera::main(engine_.world());
    if (!collider) return problem(step, "'" + step.args[0] + "' has no collider to tap");
    if (!camera) return problem(step, "no main camera to tap through");
    // The collider's centre is in the object's own space, so it goes through the transform first;
    // an offset collider is then tapped where it really is. screenPoint uses the object's position
    // instead.
    Vec3 screen = camera->worldToScreenPoint(o->transform().transformPoint(collider->center));
    pointer_ = {screen.x, screen.y};
  }
  events.push_back({InputEvent::Kind::PointerDown, pointer_});
  pendingRelease_ = 1;
}

namespace {
Vec2 swipeOffset(const std::string& direction, Vec2 screen) {
  // On a 1280×720 screen this is a quarter of 720, or 180 pixels; on 320×240 a quarter would be
  // 60, so the minimum of 100 applies.
  const float length = std::max(kSwipeScreenFraction * std::min(screen.x, screen.y), kSwipeMinPixels);
  if (direction == "left") return {-length, 0};
  if (direction == "right") return {length, 0};
  if (direction == "up") return {0, length};
  // Any other word means down, which is negative because y grows upwards from the bottom left.
  return {0, -length};
}
}  // namespace

void ScriptPlayer::startGesture(const ScriptStep& step, std::vector<InputEvent>& events) {
  Gesture g;
  // Timed from the frame it really starts in, not from the step's written time, so a gesture that
  // had to wait still lasts its full length.
  g.start = engine_.time().realtime();
  g.seconds = step.seconds;
  g.moves = step.command != "hold";
  const Vec2 screen = engine_.screenSize();
  // Only a step without points, such as a swipe with no start given, begins at the middle of the
  // screen.
  std::optional<Vec2> from = step.points.empty() ? std::optional<Vec2>(screen * 0.5f) : screenPoint(step, step.points[0]);
  if (!from) return;
  g.from = g.to = *from;
  if (step.command == "drag") {
    std::optional<Vec2> to = screenPoint(step, step.points[1]);
    if (!to) return;
    g.to = *to;
  } else if (step.command == "swipe") {
    g.to = g.from + swipeOffset(step.args[0], screen);
  }
  pointer_ = g.from;
  events.push_back({InputEvent::Kind::PointerDown, pointer_});
  // Stored last, after both points are resolved, so a failed lookup leaves neither a pressed
  // pointer nor a gesture to release. The first movement comes on the next frame, since
  // advanceGesture has already run in this one.
  gesture_ = g;
}

void ScriptPlayer::key(const ScriptStep& step, std::vector<InputEvent>& events) {
  // Both "down" and "for" press the key; "for" also books the release that releaseKeys sends
  // later.
  const bool down = step.args[1] != "up";
  InputEvent e{down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp};
  e.name = step.args[0];
  events.push_back(e);
  if (step.args[1] == "for") heldKeys_.push_back({step.args[0], engine_.time().realtime() + step.seconds});
}

void ScriptPlayer::ad(const ScriptStep& step) {
  if (!ads_) return problem(step, "this run has no scripted ads SDK");
  static const std::map<std::string, ScriptedOutcome> outcomes = {{"loaded", ScriptedOutcome::Loaded},
                                                                  {"failed", ScriptedOutcome::Failed},
                                                                  {"completed", ScriptedOutcome::Completed},
                                                                  {"skipped", ScriptedOutcome::Skipped},
                                                                  {"showfailed", ScriptedOutcome::ShowFailed}};
  ads_->scriptNext(step.args[0], outcomes.at(step.args[1]));
}

void ScriptPlayer::ads(const ScriptStep& step) {
  if (!ads_) return problem(step, "this run has no scripted ads SDK");
  const auto& a = step.args;
  if (a[0] == "initfailed") {
    // Internal is the error used when the step names none.
    AdsErrorKind error = AdsErrorKind::Internal;
    if (a.size() > 1) parseAdsError(a[1], error);
    ads_->failNextInitialization(error);
    return;
  }
  std::string ignored;  // checked when the script was read
  if (std::optional<AdsReport> report = parseAdsReport({a.begin() + 1, a.end()}, ignored)) ads_->reportUnasked(*report);
}

void ScriptPlayer::dump(const ScriptStep& step) {
  GameObject* o = object(step, step.args[0]);
  // The object is looked up before the trace is checked, so a wrong path is reported even in a run
  // without a trace.
  if (!o || !engine_.trace()) return;
  engine_.trace()->recordState("dump", o->path(), [&](DataWriter& w) { dumpObject(*o, w); });
}

void dumpObject(const GameObject& object, DataWriter& out) {
  out.beginObject();
  out.key("activeSelf");
  out.value(object.activeSelf());
  out.key("activeInHierarchy");
  out.value(object.activeInHierarchy());
  out.key("position");
  Codec<Vec3>::write(object.transform().position(), out);
  out.key("rotation");
  Codec<Quat>::write(object.transform().rotation(), out);
  out.key("scale");
  Codec<Vec3>::write(object.transform().lossyScale(), out);
  // Only objects with a UiRect get this key, so readers of the trace must not expect it on others.
  if (const UiRect* rect = object.getComponent<UiRect>()) {
    out.key("screenRect");
    Codec<Vec4>::write(rect->screenRectFromTopLeft(object.engine().screenSize()), out);
  }
  out.key("components");
  out.beginArray();
  for (auto& component : object.components()) {
    out.beginObject();
    out.key("type");
    out.value(component->type().name);
    out.key("enabled");
    out.value(component->enabled());
    out.key("fields");
    // The component's type supplies both the field list and the pointer those fields are read
    // from, so this loop needs no knowledge of particular components.
    writeFields(component->type().fields, component->type().object(component.get()), out);
    out.endObject();
  }
  out.endArray();
  out.endObject();
}

}  // namespace fb
