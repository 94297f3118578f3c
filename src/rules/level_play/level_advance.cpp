#include "level_play/level_advance.hpp"

#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {

bool levelAwaitsRevive() {
  const GameManager* game = GameManager::Instance.get();
  return game && game->awaitsRevive();
}

void advanceNow(fb::Component& owner) {
  if (LevelHandler* level = LevelHandler::Instance.get()) level->GotoNextPoint();
  else owner.engine().log("'" + owner.gameObject().path() + "' finished its step, but no level is running");
}

fb::Routine advanceAfterRevive(fb::Ref<fb::Component> owner) {
  while (levelAwaitsRevive()) co_await fb::NextFrame();
  if (owner) advanceNow(*owner);
}

}  // namespace

void advanceLevelFrom(fb::Component& owner) {
  if (levelAwaitsRevive()) owner.startRoutine(advanceAfterRevive(&owner));
  else advanceNow(owner);
}

}  // namespace game
