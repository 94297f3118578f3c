#include "ui_framework/qz_screen.hpp"

namespace game {

void QZScreen::describe(fb::TypeBuilder<QZScreen>& t) {
  t.field("screenName", &QZScreen::screenName)
      .field("fullScreen", &QZScreen::fullScreen)
      .field("firstScreen", &QZScreen::firstScreen);
}

FB_REGISTER_COMPONENT(QZScreen)

}  // namespace game
