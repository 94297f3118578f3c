#pragma once
// Plays an input script into a running engine, frame by frame, through the same input a player
// uses (pointer events, taps on colliders, button presses).
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"

namespace fb {

class ScriptedAdsSdk;

class ScriptPlayer {
 public:
  ScriptPlayer(Engine& engine, std::vector<ScriptStep> steps, std::string file, ScriptedAdsSdk* ads);
  /// Installs itself as the engine's input hook.
  void attach();
  /// One frame's part of the input phase: lets go of what is due, then runs the steps due now.
  /// For an input hook of one's own that does more (a bot adding steps first).
  void playFrame(std::vector<InputEvent>& events);
  /// Appends a step at or after the last one's time; a bot adds what it plays this frame.
  void add(ScriptStep step);
  /// Whether a tap, drag, hold or swipe still holds the pointer.
  bool pointerBusy() const { return gesture_ || pendingRelease_ > 0; }
  bool finished() const { return next_ >= steps_.size() && pendingRelease_ == 0 && !gesture_ && heldKeys_.empty(); }
  /// When the last step lets go of what it holds (the latest `ScriptStep::end`).
  double lastStepEnd() const;
  /// Whether a step named something that was not there (logged when it ran).
  bool hadErrors() const { return errors_; }

 private:
  /// A drag (from, then each frame along the way, to, released a frame later) or a hold
  /// (released once its time is up) running on the virtual clock.
  struct Gesture {
    bool moves = true;
    Vec2 from{0, 0}, to{0, 0};
    double start = 0, seconds = 0;
    bool arrived = false;
  };
  struct HeldKey {
    std::string name;
    double until = 0;
  };

  void advanceGesture(double now, std::vector<InputEvent>& events);
  void releaseKeys(double now, std::vector<InputEvent>& events);
  void run(const ScriptStep& step, std::vector<InputEvent>& events);
  void tap(const ScriptStep& step, std::vector<InputEvent>& events);
  void startGesture(const ScriptStep& step, std::vector<InputEvent>& events);
  void key(const ScriptStep& step, std::vector<InputEvent>& events);
  void ad(const ScriptStep& step);
  void ads(const ScriptStep& step);
  void dump(const ScriptStep& step);
  std::optional<Vec2> screenPoint(const ScriptStep& step, const ScriptPoint& point);
  GameObject* object(const ScriptStep& step, const std::string& path);
  void problem(const ScriptStep& step, const std::string& what);

  Engine& engine_;
  std::vector<ScriptStep> steps_;
  std::string file_;
  ScriptedAdsSdk* ads_;
  std::size_t next_ = 0;
  int pendingRelease_ = 0;  // frames until a tap's release
  std::optional<Gesture> gesture_;
  std::vector<HeldKey> heldKeys_;
  Vec2 pointer_{0, 0};
  bool errors_ = false;
};

/// Writes an object's state (flags, placement, every declared field of each component); a UI
/// object's also has its rectangle on screen, `screenRect`: [x, y, width, height] in pixels from
/// the top left.
void dumpObject(const GameObject& object, DataWriter& out);

}  // namespace fb
