/*
 * Registers the screen marker and exposes its fields to reflection; nothing here runs per frame.
 */
#include "ui_framework/qz_screen.hpp"

namespace game {

void QZScreen::describe(fb::TypeBuilder<QZScreen>& t) {
  t.FB_FIELD(screenName)
      .FB_FIELD(fullScreen)
      .FB_FIELD(firstScreen)
      .FB_FIELD(backButtons);
}

FB_REGISTER_COMPONENT(QZScreen)

}  // namespace game
