#pragma once
// Input scripts: one step a line, "at <seconds> <command> ...". Blank lines and lines starting
// with '#' are skipped.
//
//   at 0.5 click Canvas/MainMenu/PlayButton    a UI button, as a tap on it would (the object
//                                              path is the rest of the line; names may hold spaces)
//   at 1.0 press 640 360 | move 700 360 | release
//   at 1.2 tap Level/Ram                       press and release on that object's collider
//   at 2.0 key w down | key w up
//   at 2.5 key escape down                     the phone's back key
//   at 2.0 axis Horizontal 1
//   at 3.0 net offline | net online
//   at 3.0 ad Rewarded_Android completed       the ads SDK's next report for that unit
//   at 4.0 dump Canvas/HUD                     the object's state into the trace
#include <string>
#include <vector>

namespace fb {

struct ScriptStep {
  int line = 0;
  double at = 0;
  std::string command;            // click, press, move, release, tap, key, axis, net, ad, dump
  std::vector<std::string> args;
};

/// Parses a whole script. On a bad line returns false with `error` naming the file, the line
/// number and what is wrong; nothing of the script runs then.
bool parseInputScript(const std::string& text, const std::string& file, std::vector<ScriptStep>& steps,
                      std::string& error);

}  // namespace fb
