/*
 * Keeps the coins earned in a completed level and writes them into the win screen's text.
 */
#include "ui/gameplay/screen_level_win.hpp"

#include <fmt/format.h>

namespace game {

void Screen_LevelWin::describe(fb::TypeBuilder<Screen_LevelWin>& t) {
  t.field("titleName", &Screen_LevelWin::titleName)
      .field("text_coinsGained", &Screen_LevelWin::text_coinsGained)
      .field("coinsGained", &Screen_LevelWin::coinsGained);
}

void Screen_LevelWin::Show(std::shared_ptr<Level> /*level*/, float /*levelTime*/, int coinGained,
                           int /*achievedStars*/) {
  // Stored even when there is no text to write to; 50 coins would read "EARNED CASH: 50".
  coinsGained = coinGained;
  if (text_coinsGained) text_coinsGained->text = fmt::format("EARNED CASH: {}", coinsGained);
}

FB_REGISTER_COMPONENT(Screen_LevelWin)

}  // namespace game
