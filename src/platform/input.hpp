#pragma once
// Input as the game reads it: the primary pointer, touches, keys and virtual axes, plus the
// on-screen touch-control rig of the walking phase.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/input_events.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/render_frame.hpp"

namespace fb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0, 0};       // screen pixels, origin bottom left
  Vec2 deltaPosition{0, 0};  // since the last frame
};

class TouchControlRig;

class Input {
 public:
  /// The input phase: applies the events gathered since the last frame.
  void beginFrame(const std::vector<InputEvent>& events, float unscaledDelta);

  // The primary pointer (mouse, or the first finger).
  Vec2 pointerPosition() const { return pointer_; }
  Vec2 pointerDelta() const { return pointer_ - previousPointer_; }
  bool pointerWentDown() const { return wentDown_; }
  bool pointerHeld() const { return held_; }
  bool pointerWentUp() const { return wentUp_; }

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }

  /// The phone's back key, as every backend delivers it (Escape on the desktop).
  static constexpr const char* kBackKey = "escape";

  bool key(const std::string& name) const { return keysHeld_.count(name) > 0; }
  bool keyDown(const std::string& name) const { return keysDown_.count(name) > 0; }
  bool keyUp(const std::string& name) const { return keysUp_.count(name) > 0; }

  /// "Horizontal", "Vertical" (keys WASD and arrows, the rig's joystick, scripted values; all
  /// read 0 while the world has a touch-control rig and none is enabled), "Mouse X", "Mouse Y"
  /// (pointer movement this frame, in tenths of a pixel at 1280 wide), "Mouse ScrollWheel"
  /// (wheel steps this frame). Unknown names read 0.
  float axis(const std::string& name) const;
  /// Sets an axis to a value until set again (input scripts, bots).
  void setAxis(const std::string& name, float value) { scripted_[name] = value; }

  bool focused() const { return focused_; }
  bool quitRequested() const { return quit_; }

  /// The enabled rig that steers the walk axes (the last one enabled), or null.
  const TouchControlRig* steeringRig() const { return rig_; }
  /// Pointer axes are scaled to the screen's width; the engine keeps it current.
  void setScreenWidth(float width) { screenWidth_ = width; }

 private:
  friend class TouchControlRig;
  struct Finger {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 framePosition{0, 0};  // where it was when the frame began
    bool began = false;        // touched down this frame
    bool ended = false;        // lifted (this frame or, when it began this frame, the last)
    bool endShown = false;     // reported as Ended; removed when the next frame begins
  };
  void startFrame();
  void apply(const InputEvent& e);
  void applyPointer(const InputEvent& e);
  void applyTouch(const InputEvent& e);
  void applyKey(const InputEvent& e);
  Finger* finger(int id);
  void buildTouches();
  float keyAxis(const char* positiveA, const char* positiveB, const char* negativeA, const char* negativeB) const;
  void rigCreated(TouchControlRig& rig);
  void rigDestroyed(TouchControlRig& rig);
  void rigEnabled(TouchControlRig& rig);
  void rigDisabled(TouchControlRig& rig);
  bool walkAxesOn() const { return rigs_.empty() || rig_; }

  Vec2 pointer_{0, 0}, previousPointer_{0, 0};
  bool wentDown_ = false, held_ = false, wentUp_ = false;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;  // this frame's view of fingers_ (or the emulated mouse touch)
  float screenWidth_ = 1280;
  std::set<std::string> keysHeld_, keysDown_, keysUp_;
  std::map<std::string, float> scripted_;
  float scroll_ = 0;
  bool focused_ = true;
  bool quit_ = false;
  std::vector<TouchControlRig*> rigs_;  // created and not yet destroyed, oldest first
  TouchControlRig* rig_ = nullptr;
};

/// The on-screen joystick of the walking phase. While enabled, a finger (or the mouse) that
/// comes down inside its area (the left half of the screen by default) and not on a UI element
/// places the stick there and steers "Horizontal" and "Vertical" until it lifts; the stick is
/// drawn (base and knob) while it is held. Disabled, it lets go, hides, and the walk axes read 0.
class TouchControlRig : public Component {
  FB_COMPONENT(TouchControlRig)
 public:
  Vec2 areaMin{0, 0};        // fractions of the screen
  Vec2 areaMax{0.5f, 1};
  float radius = 90;         // pixels at 1280 wide for a full deflection; also the base's radius
  float knobRadius = 40;     // pixels at 1280 wide
  std::shared_ptr<const Sprite> baseSprite;  // null: a plain square
  std::shared_ptr<const Sprite> knobSprite;
  Color baseColor{1, 1, 1, 0.35f};
  Color knobColor{1, 1, 1, 0.8f};
  static void describe(TypeBuilder<TouchControlRig>& t);

  Vec2 stick() const { return stick_; }
  bool active() const { return fingerId_ >= 0; }
  Vec2 stickOrigin() const { return origin_; }
  /// Appends the base and the knob while the stick is held.
  void collect(Vec2 screen, std::vector<UiDraw>& out) const;

  void onCreate() override;
  void onDestroy() override;
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  bool startsStick(Vec2 point, Vec2 screen) const;
  float pixels(float referencePixels, Vec2 screen) const;
  void release();
  int fingerId_ = -1;  // the touch steering the stick, -1 when none
  Vec2 origin_{0, 0};
  Vec2 stick_{0, 0};
};

}  // namespace fb

FB_ENUM(fb::TouchPhase, FB_ENUM_VALUE(fb::TouchPhase, Began), FB_ENUM_VALUE(fb::TouchPhase, Moved),
        FB_ENUM_VALUE(fb::TouchPhase, Stationary), FB_ENUM_VALUE(fb::TouchPhase, Ended),
        FB_ENUM_VALUE(fb::TouchPhase, Canceled))
