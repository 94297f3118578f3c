#include "platform/input.hpp"

#include <algorithm>

#include "platform/engine.hpp"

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
  previousPointer_ = pointer_;
  wentDown_ = wentUp_ = false;
  keysDown_.clear();
  keysUp_.clear();
  scroll_ = 0;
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
    case Kind::Axis: scripted_[e.name] = e.value; break;
    case Kind::Scroll: scroll_ += e.value; break;
    case Kind::Focus: focused_ = e.value > 0.5f; break;
    case Kind::Quit: quit_ = true; break;
  }
}

void Input::applyPointer(const InputEvent& e) {
  pointer_ = e.position;
  if (e.kind == InputEvent::Kind::PointerDown && !held_) {
    wentDown_ = true;
    held_ = true;
  } else if (e.kind == InputEvent::Kind::PointerUp && held_) {
    wentUp_ = true;
    held_ = false;
  }
}

Input::Finger* Input::finger(int id) {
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
  f->position = e.position;
  if (e.kind == InputEvent::Kind::TouchEnd) f->ended = true;
}

void Input::applyKey(const InputEvent& e) {
  bool held = keysHeld_.count(e.name) > 0;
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
  t.deltaPosition = wentDown_ ? Vec2(0) : pointerDelta();
  if (wentDown_) t.phase = TouchPhase::Began;
  else if (wentUp_) t.phase = TouchPhase::Ended;
  else t.phase = t.deltaPosition != Vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
  touches_.push_back(t);
}

float Input::keyAxis(const char* positiveA, const char* positiveB, const char* negativeA,
                     const char* negativeB) const {
  float positive = key(positiveA) || key(positiveB) ? 1.0f : 0.0f;
  float negative = key(negativeA) || key(negativeB) ? 1.0f : 0.0f;
  return positive - negative;
}

float Input::axis(const std::string& name) const {
  auto scriptedIt = scripted_.find(name);
  float scripted = scriptedIt != scripted_.end() ? scriptedIt->second : 0.0f;
  float pointerScale = kPointerAxisPerPixel * kReferenceWidth / std::max(screenWidth_, 1.0f);
  Vec2 stick = rig_ ? rig_->stick() : Vec2(0);
  // Keys, stick and scripts add up, but a walk axis never goes past full deflection.
  if (name == "Horizontal") return glm::clamp(keyAxis("d", "right", "a", "left") + stick.x + scripted, -1.0f, 1.0f);
  if (name == "Vertical") return glm::clamp(keyAxis("w", "up", "s", "down") + stick.y + scripted, -1.0f, 1.0f);
  if (name == "Mouse X") return pointerDelta().x * pointerScale + scripted;
  if (name == "Mouse Y") return pointerDelta().y * pointerScale + scripted;
  if (name == "Mouse ScrollWheel") return scroll_ * kScrollAxisPerStep + scripted;
  return scripted;
}

// --- TouchControlRig --------------------------------------------------------------------------

void TouchControlRig::describe(TypeBuilder<TouchControlRig>& t) {
  t.FB_FIELD(areaMin);
  t.FB_FIELD(areaMax);
  t.FB_FIELD(radius);
}

void TouchControlRig::onEnable() { engine().input().setRig(this); }

void TouchControlRig::onDisable() {
  release();
  Input& input = engine().input();
  if (input.rig_ == this) input.setRig(nullptr);  // another rig may have taken over meanwhile
}

void TouchControlRig::release() {
  dragging_ = false;
  stick_ = Vec2(0);
}

void TouchControlRig::onUpdate() {
  const Input& input = engine().input();
  Vec2 screen = engine().screenSize();
  Vec2 point = input.pointerPosition();
  if (!dragging_ && input.pointerWentDown() && screen.x > 0 && screen.y > 0) {
    Vec2 fraction = point / screen;
    bool inside = glm::all(glm::greaterThanEqual(fraction, areaMin)) && glm::all(glm::lessThanEqual(fraction, areaMax));
    if (inside) {
      dragging_ = true;
      origin_ = point;
    }
  }
  if (!dragging_) return;
  if (!input.pointerHeld()) {
    release();
    return;
  }
  float radiusPixels = std::max(radius * screen.x / kReferenceWidth, 1.0f);
  Vec2 deflection = (point - origin_) / radiusPixels;
  float length = glm::length(deflection);
  stick_ = length > 1 ? deflection / length : deflection;
}

FB_REGISTER_COMPONENT(TouchControlRig)

}  // namespace fb
