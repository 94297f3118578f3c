#pragma once
// Input scripts: one step a line, "at <seconds> <command> ...". Blank lines and lines starting
// with '#' are skipped. docs/architecture.md "Script verbs" lists every command.
//
//   at 0.5 click Canvas/MainMenu/PlayButton    a UI button, as a tap on it would (the object
//                                              path is the rest of the line; names may hold spaces)
//   at 1.0 press 640 360 | move 700 360 | release
//   at 1.2 tap Level/Ram                       press and release on that object's collider
//   at 1.5 drag @Level/Ram @Level/Slot over 0.4
//   at 2.0 hold 1100,200 for 1.5 | swipe left at @Level/Panel
//   at 2.0 key w down | key w up | key w for 2
//   at 2.5 key escape down                     the phone's back key
//   at 2.0 axis Horizontal 1 | scroll -1                 a virtual axis; mouse wheel steps
//   at 0.016 frame 0.016                       a recorded frame: how long it lasted (replays step by these)
//   at 3.0 net offline | net online
//   at 3.0 ad Rewarded_Android completed       the ads SDK's next answer for that unit
//   at 3.0 ads initfailed | ads report loaded Rewarded_Android
//   at 4.0 dump Canvas/HUD                     the object's state into the trace
#include <string>
#include <vector>

#include "platform/math.hpp"

namespace fb {
/// The longest a headless run may last, in seconds of game time (about eleven and a half days):
/// script times, gesture lengths and --seconds stay within it, so a run's frame count is exact.
inline constexpr double kLongestRunSeconds = 1e6;
}  // namespace fb

namespace fb {

/// A point on screen as a script names it: "x,y" in pixels (origin at the bottom left), or
/// "@Path/To/Object", looked up when its step runs.
struct ScriptPoint {
  Vec2 pixels{0, 0};
  std::string object;  // the path after '@'; empty for a pixel point
};

struct ScriptStep {
  int line = 0;
  double at = 0;
  std::string command;            // click, press, move, release, tap, drag, hold, swipe, key, axis, scroll, net, ad, ads, dump, frame
  std::vector<std::string> args;  // drag, hold: none; swipe: the direction; key ... for: the key and "for"
  std::vector<ScriptPoint> points;  // drag: from and to; hold: the one; swipe: its start, if given
  double seconds = 0;               // how long a drag, hold, swipe, held key or recorded frame lasts

  /// When it lets go of what it holds (the pointer, a key); `at` for a step that holds nothing.
  double end() const { return command == "frame" ? at : at + seconds; }
  /// A gesture that holds the pointer over several frames.
  bool holdsPointer() const { return command == "drag" || command == "hold" || command == "swipe"; }
};

/// How long a swipe takes, and how far it goes: a quarter of the screen's shorter side, at least
/// `kSwipeMinPixels`.
constexpr double kSwipeSeconds = 0.15;
constexpr float kSwipeScreenFraction = 0.25f;
constexpr float kSwipeMinPixels = 100;

/// Parses a whole script. On a bad line returns false with `error` naming the file, the line
/// number and what is wrong; nothing of the script runs then.
bool parseInputScript(const std::string& text, const std::string& file, std::vector<ScriptStep>& steps,
                      std::string& error);

/// The lengths of a recording's frames (its `frame` lines), in order; empty for a script that
/// paces nothing. A frame line's time is its frame's clock, so the parser has checked that the
/// lengths add up to it.
std::vector<double> recordedFrames(const std::vector<ScriptStep>& steps);

}  // namespace fb
