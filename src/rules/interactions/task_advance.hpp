#pragma once
// How a repair interaction finishes its step: through the task sequencer's advance, and not
// while the level has failed and waits for a revive.
#include "platform/routine.hpp"

namespace game {

/// The countdown ran out and no revive has happened yet: advances are refused then.
bool levelAwaitsRevive();

/// `LevelHandler::Instance->GotoNextPoint()`, skipped when no level runs.
void advanceLevel();

/// A routine that advances the level once it no longer awaits a revive: at once when it does
/// not, so started from a completion it advances before the start call returns.
fb::Routine advanceOnceRevived();

}  // namespace game
