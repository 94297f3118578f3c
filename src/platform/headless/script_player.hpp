#pragma once
// Plays an input script into a running engine, frame by frame, through the same input a player
// uses (pointer events, taps on colliders, button presses).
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
  bool finished() const { return next_ >= steps_.size() && pendingRelease_ == 0; }
  double lastStepTime() const { return steps_.empty() ? 0 : steps_.back().at; }
  /// Whether a step named something that was not there (logged when it ran).
  bool hadErrors() const { return errors_; }

 private:
  void onFrame(std::vector<InputEvent>& events);
  void run(const ScriptStep& step, std::vector<InputEvent>& events);
  void tap(const ScriptStep& step, std::vector<InputEvent>& events);
  void dump(const ScriptStep& step);
  GameObject* object(const ScriptStep& step, const std::string& path);
  void problem(const ScriptStep& step, const std::string& what);

  Engine& engine_;
  std::vector<ScriptStep> steps_;
  std::string file_;
  ScriptedAdsSdk* ads_;
  std::size_t next_ = 0;
  int pendingRelease_ = 0;  // frames until a tap's release
  Vec2 pointer_{0, 0};
  bool errors_ = false;
};

/// Writes an object's state (flags, placement, every declared field of each component); a UI
/// object's also has its rectangle on screen, `screenRect`: [x, y, width, height] in pixels from
/// the top left.
void dumpObject(const GameObject& object, DataWriter& out);

}  // namespace fb
