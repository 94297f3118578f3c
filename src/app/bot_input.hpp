#pragma once
// The bot's hands: every input it gives is one input-script line played through the script
// player, as a recorded player's would be.
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace fb {
class ScriptPlayer;
}

namespace app {

class BotInput {
 public:
  explicit BotInput(fb::Engine& engine) : engine_(engine) {}
  /// The frame's player; set before anything is played in that frame.
  void attach(fb::ScriptPlayer& player) { player_ = &player; }
  /// Plays `command` ("tap Canvas/HUD/Ok", "key w down") now.
  void play(const std::string& command);
  /// Whether a tap, drag, hold or swipe still holds the pointer.
  bool pointerBusy() const;
  long count() const { return static_cast<long>(lines_.size()); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  fb::Engine& engine_;
  fb::ScriptPlayer* player_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace app
