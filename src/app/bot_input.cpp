/*
 * Turns each bot command into a timed script line, parses it, hands the step to the frame's player
 * and keeps the text, whose number of lines is the input count.
 */
#include "app/bot_input.hpp"

#include <fmt/format.h>

#include "platform/headless/input_script.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/misuse.hpp"

namespace app {

// Through the script reader, so what is kept is exactly what was played.
void BotInput::play(const std::string& command) {
  fb::requireUse(player_ != nullptr, "the bot played input before its frame began");
  const std::string line = fmt::format("at {} {}", engine_.time().realtime(), command);
  std::vector<fb::ScriptStep> steps;
  std::string error;
  if (!fb::parseInputScript(line, "bot", steps, error) || steps.size() != 1)
    fb::engineMisuse("the bot made a step the script reader refuses: " + line + ": " + error);
  // Steps are numbered from 1 in playing order, matching their place in lines_ once the text is
  // stored below.
  steps[0].line = static_cast<int>(lines_.size()) + 1;
  player_->add(std::move(steps[0]));
  lines_.push_back(line);
}

bool BotInput::pointerBusy() const { return player_ && player_->pointerBusy(); }

}  // namespace app
