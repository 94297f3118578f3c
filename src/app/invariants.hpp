#pragma once
// What must hold in every frame of the game, whatever the player does: checked after each frame
// of a monkey run, and of a replay of its script (--invariants).
#include <set>
#include <string>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace app {

/// Longest the game may go without a shown screen (a scene load takes a frame).
inline constexpr double kLongestWithoutScreen = 1.0;
/// Longest a screen may stay on top without offering a way off (the loader popup shows 2 s).
inline constexpr double kLongestWithoutWayOff = 10.0;

/// The game's invariants, in seconds of the virtual (real-time) clock:
/// - at most one countdown runs;
/// - the task index lies within 0 .. the level's task count;
/// - a screen is shown, except for moments shorter than kLongestWithoutScreen;
/// - the screen on top offers a way off (the back key's control, or a shown interactable button
///   on it) within kLongestWithoutWayOff of coming on top, except the main menu at the bottom of
///   the stack, whose way off is the app's exit.
/// A dead object reached stops the program in any case (see platform/misuse.hpp).
class InvariantChecker {
 public:
  explicit InvariantChecker(fb::Engine& engine) : engine_(engine) {}
  /// Checks the frame that just ran: "" while every invariant holds, else what broke.
  std::string check();
  /// How many different screens have been on top so far.
  int screensMet() const { return static_cast<int>(screensSeen_.size()); }

 private:
  std::string countdowns() const;
  std::string taskIndex() const;
  std::string shownScreen();
  std::string wayOff();

  fb::Engine& engine_;
  double withoutScreenSince_ = -1;  // -1 while a screen is shown
  fb::Ref<fb::GameObject> top_;
  double topSince_ = 0;
  bool topOfferedWayOff_ = false;
  std::set<std::string> screensSeen_;
};

/// Whether a tap could press `button` now: shown, enabled and interactable.
bool tappable(const fb::Button& button);

}  // namespace app
