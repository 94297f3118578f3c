#pragma once
// Runs the game without a window on the virtual clock: tests, bots and benchmarks.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/startup.hpp"

namespace fb {

class ScriptPlayer;

/// Watches a headless run frame by frame and may drive it: the game's bots and its invariant
/// checks, which the runner knows only through this. With an observer a quit the game asks for
/// does not end the run, so a recorded run and its replay play the same frames.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// At the start of each frame's input phase, before the script's steps run: a bot adds its own.
  virtual void beforeInput(ScriptPlayer& player) { (void)player; }
  /// After each frame; false ends the run there.
  virtual bool afterFrame() = 0;
  /// For a run the observer drives, whether it wants another frame; nullopt: the run lasts as
  /// the script or --seconds say.
  virtual std::optional<bool> wantsAnotherFrame(const ScriptPlayer& player) const {
    (void)player;
    return std::nullopt;
  }
  /// The run's exit status, given the script's (0, or 1 when a step named something missing).
  virtual int exitStatus(int scriptStatus) = 0;
};

/// The shared start-up options (content, scene, script, data dir, seed) and the headless loop's own.
struct HeadlessOptions : StartupOptions {
  std::string tracePath;  // empty: no trace; "-" for standard output
  std::optional<double> seconds;
  int fps = 60;
  Vec2 screenSize{1280, 720};  // pixels the UI lays out in
  bool quiet = false;          // the game's log lines go nowhere: a run only looked into, not played
  /// Made once the first scene has loaded; null: a plain run.
  std::function<std::unique_ptr<RunObserver>(Engine&)> observer;
};

/// Returns the process exit status: 0 when the run went through, 1 when content, the script or
/// the store failed (with a message on standard error), or what the observer says.
int runHeadless(const HeadlessOptions& options);

}  // namespace fb
