#pragma once
// The screen of a completed level.
#include <memory>
#include <string>

#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// The win screen (screen name Win), on the screen's root object. The game controller opens it
/// and then calls `Show` with the level's results.
class Screen_LevelWin : public fb::Component {
  FB_COMPONENT(Screen_LevelWin)
 public:
  std::string titleName;
  fb::Ref<fb::Text> text_coinsGained;
  int coinsGained = 0;

  static void describe(fb::TypeBuilder<Screen_LevelWin>& t);

  /// `levelTime` is the countdown left at completion (seconds), `coinGained` the reward and
  /// `achievedStars` the rating from 1 to 3.
  void Show(std::shared_ptr<Level> level, float levelTime, int coinGained, int achievedStars);
};

}  // namespace game
