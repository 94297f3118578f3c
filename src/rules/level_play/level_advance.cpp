/*
 * Passes the end of a repair step on to the level's sequencer, at once or after a real-time delay.
 * While the failed level awaits a revive, the advance is not dropped but parked in a routine that
 * checks again each frame. The two describing helpers give a component's log lines one common
 * start.
 */
#include "level_play/level_advance.hpp"

#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "platform/engine.hpp"
#include "platform/reflect.hpp"

namespace game {

namespace {

fb::Routine advanceOnceRevived() {
  while (levelAwaitsRevive()) co_await fb::NextFrame();
  if (LevelHandler* level = LevelHandler::Instance.get()) level->GotoNextPoint();
}

}  // namespace

bool levelAwaitsRevive() {
  const GameManager* game = GameManager::Instance.get();
  return game && game->awaitsRevive();
}

void advanceTaskList(const fb::Component& caller) {
  LevelHandler* level = LevelHandler::Instance.get();
  if (!level) {
    caller.engine().log(describeComponent(caller) + ": no task sequencer to advance; step skipped");
    return;
  }
  if (levelAwaitsRevive()) level->startRoutine(advanceOnceRevived());
  else level->GotoNextPoint();
}

fb::Routine advanceAfterRealtime(fb::Ref<fb::Component> caller, float delay) {
  co_await fb::WaitRealtime(delay);
  // Resolved only after the wait: a caller destroyed in the meantime yields null and the step ends
  // without an advance.
  if (const fb::Component* live = caller.get()) advanceTaskList(*live);
}

std::string describeComponent(const fb::Component& component) {
  return component.type().name + " '" + component.gameObject().path() + "'";
}

void logAuthoringProblems(const fb::Component& component) {
  std::vector<fb::AuthoringProblem> problems;
  component.authoringProblems(problems);
  for (const fb::AuthoringProblem& problem : problems)
    component.engine().log(describeComponent(component) + ": " + problem.message);
}

}  // namespace game
