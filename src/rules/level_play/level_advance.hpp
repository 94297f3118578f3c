#pragma once
// How a repair interaction ends its step: one advance of the task list, held back while the level
// has failed and awaits a revive, as the sequencer's own timed steps are.
#include <string>

#include "platform/object.hpp"
#include "platform/routine.hpp"

namespace game {

/// Whether the countdown ran out and no revive has happened yet: nothing advances the level then.
bool levelAwaitsRevive();

/// `LevelHandler::Instance->GotoNextPoint()` now; while the level awaits a revive, on the
/// sequencer's own object once it is revived (the caller's object may be gone by then). With no
/// sequencer the step is skipped and `caller` logs it.
void advanceTaskList(const fb::Component& caller);

/// The interactions' `NextPoint_Delay`: waits `delay` s of real time, then `advanceTaskList`.
/// Ends without an advance when the object it runs on becomes inactive first.
fb::Routine advanceAfterRealtime(fb::Ref<fb::Component> caller, float delay);

/// "<Type> '<path>'", the start of a component's log lines.
std::string describeComponent(const fb::Component& component);

/// Logs each of the component's `authoringProblems` as "<Type> '<path>': <what is wrong>": the
/// creation-time line of the rule the content checker reports too.
void logAuthoringProblems(const fb::Component& component);

}  // namespace game
