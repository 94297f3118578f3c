#pragma once
// The screen of a level whose countdown ran out.
#include <string>

#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// The fail screen (screen name Lose), on the screen's root object. Each showing requests an
/// interstitial and, one frame later, sets the time scale back to 1 (the game controller froze
/// it at 0 on opening). Offers a revive for a rewarded video, a restart and the way home.
class Screen_LevelFailed : public fb::Component {
  FB_COMPONENT(Screen_LevelFailed)
 public:
  std::string titleName;  // written into the top bar when shown
  fb::Ref<fb::Image> image_BackGround;
  fb::Ref<fb::Image> image_Mission;
  // Scene data fills these; no operation writes them.
  fb::Ref<fb::Text> text_levelNumber;
  fb::Ref<fb::Text> text_bestTime;
  fb::Ref<fb::Text> text_currentTime;
  fb::Ref<fb::Text> text_coinsGained;

  static void describe(fb::TypeBuilder<Screen_LevelFailed>& t);

  void onEnable() override;
  void onDisable() override;  // shows the top bar's back button again

  /// A rewarded video whose completion revives the level; without a loaded video nothing
  /// visible happens. No button sound or haptic.
  void Button_WatchVideoClicked();
  void Button_RestartClicked();  // the same level again
  void Button_HomeClicked();     // the menu scene

 private:
  fb::Routine ShowMainBg();
};

/// Revives the registered game controller, if any: the action of every revive video.
void reviveCurrentGame();

}  // namespace game
