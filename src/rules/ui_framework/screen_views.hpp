#pragma once
// What the rules tell the screens, without knowing them.
//
// The rules sit below the screens: a rule that needs a screen to show something calls one of
// these views on the screen's component, found through the screen manager. The screens implement
// them. A missing view (no such screen in the scene) is skipped like any missing reference.
#include <memory>
#include <string>

#include "ads/ad_actions.hpp"
#include "level_play/level_records.hpp"

namespace game {

/// The gameplay HUD as the task sequencer and the game controller use it.
class HudView {
 public:
  virtual ~HudView() = default;
  /// Shows a task's instruction in the sliding text bar.
  virtual void ShowTextBar(std::string string_Instructions) = 0;
  virtual void HideTextBar() = 0;
  /// The countdown's last seconds began, or it reached zero.
  virtual void StartTimerAlert() = 0;
  virtual void StopTimerAlert() = 0;
};

/// The level win screen, handed the results right after it opens.
class LevelWinView {
 public:
  virtual ~LevelWinView() = default;
  virtual void Show(std::shared_ptr<Level> level, float levelTime, int coinGained, int achievedStars) = 0;
};

/// The popup shown before an interstitial, handed the continuation right after it opens.
class GameLoaderView {
 public:
  virtual ~GameLoaderView() = default;
  virtual void Show(TapToContinueAction continueAction) = 0;
};

}  // namespace game
