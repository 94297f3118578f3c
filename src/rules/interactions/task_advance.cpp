/*
 * Advances the running level, at once or through a routine that checks each frame until the game
 * controller no longer waits for a revive.
 */
#include "interactions/task_advance.hpp"

#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"

namespace game {

bool levelAwaitsRevive() {
  const GameManager* game = GameManager::Instance.get();
  return game && game->awaitsRevive();
}

void advanceLevel() {
  if (LevelHandler* level = LevelHandler::Instance.get()) level->GotoNextPoint();
}

fb::Routine advanceOnceRevived() {
  while (levelAwaitsRevive()) co_await fb::NextFrame();
  advanceLevel();
}

}  // namespace game
