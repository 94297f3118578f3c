/*
 * Lights a level button's stars from stored progress when the button becomes active. It first
 * takes the current mode's level list, then uses the shared current level number as an index into
 * it, so that number must be set before the button is activated.
 */
#include "gameplay/star_handler.hpp"

#include "level_play/app_data_manager.hpp"
#include "level_play/levels_manager.hpp"

namespace game {

void selectCurrentModeLevels(LevelsList& levels) {
  const LevelsManager* catalogue = LevelsManager::Instance.get();
  const AppDataManager* appData = AppDataManager::Instance.get();
  if (!catalogue || !appData) return;
  if (const LevelsList* list = catalogue->levelsOf(appData->currentGameMode)) levels = *list;
}

void StarHandler::describe(fb::TypeBuilder<StarHandler>& t) {
  t.FB_FIELD(image_showingStars).FB_FIELD(levels);
}

FB_REGISTER_COMPONENT(StarHandler)

void StarHandler::onEnable() {
  SelectLevelsList();
  const LevelsManager* progress = LevelsManager::Instance.get();
  if (!progress) return;
  const int stars = progress->GetLevelStarsAchieved(levels.at(progress->currentLevelNumber));
  // Both limits count: 3 stars with 2 pictures light 2, and 0 stars light none. Pictures past the
  // limit are left as they are, not switched off.
  for (int k = 0; k < stars && k < static_cast<int>(image_showingStars.size()); ++k)
    if (fb::Image* star = image_showingStars[static_cast<std::size_t>(k)].get()) star->gameObject().setActive(true);
}

}  // namespace game
