#pragma once
// The stars of one level button on the level select screen.
#include <vector>

#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// Replaces `levels` with the current mode's catalogue list (`AppDataManager::currentGameMode`
/// in `LevelsManager`); leaves it as it is when either manager is missing or the mode is none of
/// the three.
void selectCurrentModeLevels(LevelsList& levels);

/// On the level button template. When it becomes active it lights as many of its star pictures,
/// in order, as the progression store holds for the level whose index is in
/// `LevelsManager::currentLevelNumber`: the level select screen sets that index just before it
/// creates the button, so the template must be active.
class StarHandler : public fb::Component {
  FB_COMPONENT(StarHandler)
 public:
  std::vector<fb::Ref<fb::Image>> image_showingStars;  // inactive in the template
  LevelsList levels;                                   // the current mode's levels

  static void describe(fb::TypeBuilder<StarHandler>& t);

  void onEnable() override;

  void SelectLevelsList() { selectCurrentModeLevels(levels); }
};

}  // namespace game
