/*
 * Turns the raw events of a frame into the pointer, touch, key and axis state that the game polls,
 * and runs the on-screen stick that steers the walk axes. Input first clears what lasts one frame,
 * then applies the events in order, then builds the touch list from its fingers. The rig reads
 * that list in its own update, so beginFrame has to run before it, and the stick it works out
 * comes back through axis(). The rig's create, enable, disable and destroy callbacks keep the
 * pointer that axis() reads it by.
 */
#include "platform/input.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace fb {

namespace {
constexpr float kReferenceWidth = 1280;  // pointer axes and the rig's radius are measured at this width
constexpr float kPointerAxisPerPixel = 0.1f;
constexpr float kScrollAxisPerStep = 0.1f;
}  // namespace

// --- Input ------------------------------------------------------------------------------------

void Input::beginFrame(const std::vector<InputEvent>& events, float /*unscaledDelta*/) {
  startFrame();
  for (const InputEvent& e : events) apply(e);
  buildTouches();
}

void Input::startFrame() {
  // Must happen before the events move pointer_: pointerDelta() is the difference between the two
  // over this frame.
  previousPointer_ = pointer_;
  wentDown_ = wentUp_ = false;
  keysDown_.clear();
  keysUp_.clear();
  scroll_ = 0;
  // A finger that began and ended within the last frame has endShown still false, so it survives
  // this sweep. With `began` cleared below, buildTouches then reports it as Ended.
  std::erase_if(fingers_, [](const Finger& f) { return f.endShown; });
  for (Finger& f : fingers_) {
    f.began = false;
    f.framePosition = f.position;
  }
}

void Input::apply(const InputEvent& e) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::PointerDown: case Kind::PointerMove: case Kind::PointerUp: applyPointer(e); break;
    case Kind::TouchBegin: case Kind::TouchMove: case Kind::TouchEnd: applyTouch(e); break;
    case Kind::KeyDown: case Kind::KeyUp: applyKey(e); break;
    // A scripted value stays in force over later frames, while several scroll events add up within
    // one frame and are cleared at the next.
    case Kind::Axis: scripted_[e.name] = e.value; break;
    case Kind::Scroll: scroll_ += e.value; break;
    case Kind::Focus: focused_ = e.value > 0.5f; break;
    case Kind::Quit: quit_ = true; break;
  }
}

void Input::applyPointer(const InputEvent& e) {
  pointer_ = e.position;
  // Down counts only when not yet held and up only when held, so repeats change nothing but the
  // position. A click within one frame leaves both flags set and held_ false.
  if (e.kind == InputEvent::Kind::PointerDown && !held_) {
    wentDown_ = true;
    held_ = true;
  } else if (e.kind == InputEvent::Kind::PointerUp && held_) {
    wentUp_ = true;
    held_ = false;
  }
}

Input::Finger* Input::finger(int id) {
  // Lifted fingers are skipped, so an id can touch down again while its earlier entry still waits
  // to be reported as Ended.
  for (Finger& f : fingers_)
    if (f.id == id && !f.ended) return &f;
  return nullptr;
}

void Input::applyTouch(const InputEvent& e) {
  Finger* f = finger(e.touchId);
  if (e.kind == InputEvent::Kind::TouchBegin && !f) {
    fingers_.push_back(Finger{e.touchId, e.position, e.position, true, false, false});
    return;
  }
  if (!f) return;  // a move or end of a finger we never saw touch down
  // A second TouchBegin for a finger that is still down also lands here and merely moves it.
  f->position = e.position;
  if (e.kind == InputEvent::Kind::TouchEnd) f->ended = true;
}

void Input::applyKey(const InputEvent& e) {
  bool held = keysHeld_.count(e.name) > 0;
  // Auto-repeat sends KeyDown again while the key is held; dropping it keeps keyDown() true for
  // the first frame alone.
  if (e.kind == InputEvent::Kind::KeyDown && !held) {
    keysDown_.insert(e.name);
    keysHeld_.insert(e.name);
  } else if (e.kind == InputEvent::Kind::KeyUp && held) {
    keysUp_.insert(e.name);
    keysHeld_.erase(e.name);
  }
}

// A finger that touches and lifts within one frame shows Began now and Ended on the next frame,
// so code watching for either phase sees it.
void Input::buildTouches() {
  touches_.clear();
  for (Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    // Movement inside the finger's first frame is not reported, because the next frame starts from
    // the position reached here.
    t.deltaPosition = f.began ? Vec2(0) : f.position - f.framePosition;
    if (f.began) t.phase = TouchPhase::Began;
    else if (f.ended) t.phase = TouchPhase::Ended;
    else t.phase = t.deltaPosition != Vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
    f.endShown = t.phase == TouchPhase::Ended;
    touches_.push_back(t);
  }
  // With a mouse and no fingers, the pointer stands in as finger 0. A click within one frame
  // shows as Began only.
  if (!fingers_.empty() || !(held_ || wentDown_ || wentUp_)) return;
  Touch t;
  t.position = pointer_;
  // The mouse may have travelled with no button held before the press, and that travel must not
  // look like a drag.
  t.deltaPosition = wentDown_ ? Vec2(0) : pointerDelta();
  if (wentDown_) t.phase = TouchPhase::Began;
  else if (wentUp_) t.phase = TouchPhase::Ended;
  else t.phase = t.deltaPosition != Vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
  touches_.push_back(t);
}

float Input::keyAxis(const char* positiveA, const char* positiveB, const char* negativeA,
                     const char* negativeB) const {
  // Two keys for the same direction count once, and opposite directions cancel to 0.
  float positive = key(positiveA) || key(positiveB) ? 1.0f : 0.0f;
  float negative = key(negativeA) || key(negativeB) ? 1.0f : 0.0f;
  return positive - negative;
}

float Input::axis(const std::string& name) const {
  auto scriptedIt = scripted_.find(name);
  float scripted = scriptedIt != scripted_.end() ? scriptedIt->second : 0.0f;
  // Makes a swipe across the same share of the screen read the same at any width: 10 pixels at
  // 1280 wide and 20 pixels at 2560 wide both give 1. The floor of 1 avoids dividing by zero.
  float pointerScale = kPointerAxisPerPixel * kReferenceWidth / std::max(screenWidth_, 1.0f);
  Vec2 stick = rig_ ? rig_->stick() : Vec2(0);
  // Returns before the sums, so keys and scripted values are silenced along with the stick.
  if ((name == "Horizontal" || name == "Vertical") && !walkAxesOn()) return 0;
  // Keys, stick and scripts add up, but a walk axis never goes past full deflection.
  if (name == "Horizontal") return glm::clamp(keyAxis("d", "right", "a", "left") + stick.x + scripted, -1.0f, 1.0f);
  if (name == "Vertical") return glm::clamp(keyAxis("w", "up", "s", "down") + stick.y + scripted, -1.0f, 1.0f);
  if (name == "Mouse X") return pointerDelta().x * pointerScale + scripted;
  if (name == "Mouse Y") return pointerDelta().y * pointerScale + scripted;
  if (name == "Mouse ScrollWheel") return scroll_ * kScrollAxisPerStep + scripted;
  return scripted;
}

void Input::rigCreated(TouchControlRig& rig) { rigs_.push_back(&rig); }

void Input::rigDestroyed(TouchControlRig& rig) {
  std::erase(rigs_, &rig);
  // The rig is going away, so a pointer kept here would dangle at the next axis() call.
  if (rig_ == &rig) rig_ = nullptr;
}

// The latest rig to be enabled steers; one that was enabled before it stays in rigs_ and can take
// over again in rigDisabled.
void Input::rigEnabled(TouchControlRig& rig) { rig_ = &rig; }

// Another rig still enabled takes over: the newest one.
void Input::rigDisabled(TouchControlRig& rig) {
  if (rig_ != &rig) return;
  rig_ = nullptr;
  // There is no break on purpose of order: rigs_ runs from oldest to newest, so the last match
  // wins.
  for (TouchControlRig* other : rigs_)
    if (other != &rig && other->isActiveAndEnabled()) rig_ = other;
}

// --- TouchControlRig --------------------------------------------------------------------------

void TouchControlRig::describe(TypeBuilder<TouchControlRig>& t) {
  t.FB_FIELD(areaMin);
  t.FB_FIELD(areaMax);
  t.FB_FIELD(radius);
  t.FB_FIELD(knobRadius);
  t.FB_FIELD(baseSprite);
  t.FB_FIELD(knobSprite);
  t.FB_FIELD(baseColor);
  t.FB_FIELD(knobColor);
}

void TouchControlRig::onCreate() { engine().input().rigCreated(*this); }
void TouchControlRig::onDestroy() { engine().input().rigDestroyed(*this); }
void TouchControlRig::onEnable() { engine().input().rigEnabled(*this); }

void TouchControlRig::onDisable() {
  // Forgets the finger, so enabling the rig again needs a new press before the stick steers.
  release();
  engine().input().rigDisabled(*this);
}

void TouchControlRig::release() {
  fingerId_ = -1;
  stick_ = Vec2(0);
}

float TouchControlRig::pixels(float referencePixels, Vec2 screen) const {
  // A radius of 90 becomes 45 pixels on a screen 640 wide. The result is at least 1 because
  // onUpdate divides by it.
  return std::max(referencePixels * screen.x / kReferenceWidth, 1.0f);
}

// A press on a UI element (a button over the left half, say) belongs to the UI, never to the stick.
bool TouchControlRig::startsStick(Vec2 point, Vec2 screen) const {
  if (screen.x <= 0 || screen.y <= 0) return false;
  // At 1280 by 720, a press at (320, 360) gives (0.25, 0.5), inside the default area; points
  // exactly on the edge count as inside.
  Vec2 fraction = point / screen;
  bool inside = glm::all(glm::greaterThanEqual(fraction, areaMin)) && glm::all(glm::lessThanEqual(fraction, areaMax));
  return inside && !engine().ui().hit(point, screen);
}

void TouchControlRig::onUpdate() {
  const Input& input = engine().input();
  Vec2 screen = engine().screenSize();
  // Stops at the first touch taken, since active() then turns true. Needing Began means a finger
  // that slides into the area from outside cannot grab the stick.
  for (int i = 0; !active() && i < input.touchCount(); ++i) {
    const Touch& touch = input.touch(i);
    if (touch.phase == TouchPhase::Began && startsStick(touch.position, screen)) {
      fingerId_ = touch.fingerId;
      origin_ = touch.position;
    }
  }
  if (!active()) return;
  const Touch* steering = nullptr;
  for (int i = 0; i < input.touchCount(); ++i)
    if (input.touch(i).fingerId == fingerId_) steering = &input.touch(i);
  // A finger that has vanished from the list lets go too, so the stick cannot stay stuck at its
  // last deflection.
  if (!steering || steering->phase == TouchPhase::Ended || steering->phase == TouchPhase::Canceled) {
    release();
    return;
  }
  Vec2 deflection = (steering->position - origin_) / pixels(radius, screen);
  float length = glm::length(deflection);
  // Caps the length at 1 but keeps the direction. With a radius of 90 pixels, a finger 120 right
  // and 90 up gives (1.33, 1), of length 1.67, which becomes (0.8, 0.6); 45 right stays (0.5, 0).
  stick_ = length > 1 ? deflection / length : deflection;
}

void TouchControlRig::collect(Vec2 screen, std::vector<UiDraw>& out) const {
  if (!active()) return;
  auto disc = [&](Vec2 centre, float radiusPixels, const std::shared_ptr<const Sprite>& sprite, Color color) {
    UiDraw draw;
    draw.rect = {centre - Vec2(radiusPixels), centre + Vec2(radiusPixels)};
    draw.sprite = sprite;
    draw.color = color;
    out.push_back(std::move(draw));
  };
  float baseRadius = pixels(radius, screen);
  disc(origin_, baseRadius, baseSprite, baseColor);
  // stick_ is never longer than 1, so the knob's centre stays within the base's radius.
  disc(origin_ + stick_ * baseRadius, pixels(knobRadius, screen), knobSprite, knobColor);
}

FB_REGISTER_COMPONENT(TouchControlRig)

}  // namespace fb
