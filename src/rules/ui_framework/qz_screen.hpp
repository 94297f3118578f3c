#pragma once
// Screen identities and the marker component that makes a UI panel a screen.
#include <vector>

#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// The role of a screen. The numbers are stored in scene data and never change; 5 and 11 belong
/// to no screen.
enum class QZScreenName : int {
  Main = 0,
  Garage = 1,
  ModeSelect = 2,
  LevelSelect = 3,
  Settings = 4,
  Hud = 6,
  Revive = 7,
  Win = 8,
  Lose = 9,
  Pause = 10,
  HudStart = 12,
  Avatar = 13,
  Loader = 14,
  RatingPopUp = 15,
  GameLoader = 16,
  InternetCheck = 17,
  PrivacyPolicy = 18,
  FirstScreen = 19,
  Hud_AIPlayer = 20,
  ExitPopUp = 21,  // asks before the app quits
};

/// Sits on the root object of each screen, a direct child of a UI root (an object with a Canvas).
/// It has no behaviour: the screen manager reads it to find screens, to decide whether opening
/// one covers (`fullScreen`) or overlays the current one, and to find what the back key presses
/// (`backButtons`). What a screen does when shown or hidden lives in the onEnable/onDisable of
/// the components on the same root object.
class QZScreen : public fb::Component {
  FB_COMPONENT(QZScreen)
 public:
  QZScreenName screenName = QZScreenName::Main;
  bool fullScreen = false;   // opening it deactivates the screen on top
  bool firstScreen = false;  // shown when the scene starts
  /// What the back key presses while this screen is on top: the first of these buttons that is
  /// shown and interactable. Without one the top bar's back button takes the key.
  std::vector<fb::Ref<fb::Button>> backButtons;

  static void describe(fb::TypeBuilder<QZScreen>& t);
};

}  // namespace game

FB_ENUM(game::QZScreenName, FB_ENUM_VALUE(game::QZScreenName, Main), FB_ENUM_VALUE(game::QZScreenName, Garage),
        FB_ENUM_VALUE(game::QZScreenName, ModeSelect), FB_ENUM_VALUE(game::QZScreenName, LevelSelect),
        FB_ENUM_VALUE(game::QZScreenName, Settings), FB_ENUM_VALUE(game::QZScreenName, Hud),
        FB_ENUM_VALUE(game::QZScreenName, Revive), FB_ENUM_VALUE(game::QZScreenName, Win),
        FB_ENUM_VALUE(game::QZScreenName, Lose), FB_ENUM_VALUE(game::QZScreenName, Pause),
        FB_ENUM_VALUE(game::QZScreenName, HudStart), FB_ENUM_VALUE(game::QZScreenName, Avatar),
        FB_ENUM_VALUE(game::QZScreenName, Loader), FB_ENUM_VALUE(game::QZScreenName, RatingPopUp),
        FB_ENUM_VALUE(game::QZScreenName, GameLoader), FB_ENUM_VALUE(game::QZScreenName, InternetCheck),
        FB_ENUM_VALUE(game::QZScreenName, PrivacyPolicy), FB_ENUM_VALUE(game::QZScreenName, FirstScreen),
        FB_ENUM_VALUE(game::QZScreenName, Hud_AIPlayer), FB_ENUM_VALUE(game::QZScreenName, ExitPopUp))
