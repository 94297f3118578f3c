#pragma once
// The advance an interaction makes when its step is done.
#include "platform/object.hpp"

namespace game {

/// `LevelHandler::Instance->GotoNextPoint()` now; while the level has failed, a routine on
/// `owner` waits for the revive first (as the task list's timed steps do), so a step that ends
/// then is not lost. Logs when no task sequencer is live.
void advanceLevelFrom(fb::Component& owner);

}  // namespace game
