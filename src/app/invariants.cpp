/*
 * Tests the running game's state against a fixed set of rules and describes the first one broken,
 * or returns an empty string. The game objects are reached through their Instance references, and
 * a missing one is tolerated. The countdown and task rules judge the present moment alone, while
 * the screen rules measure how long a condition has lasted, using times kept in the checker
 * between calls, so they rely on being called frame after frame.
 */
#include "app/invariants.hpp"

#include <fmt/format.h>

#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "ui_framework/gui_manager.hpp"

namespace app {

namespace {
// Walks the object's subtree depth first and stops at the first hit; an inactive object rules out
// everything below it.
bool offersTappableButton(const fb::GameObject& object) {
  if (!object.activeInHierarchy()) return false;
  if (const fb::Button* button = object.getComponent<fb::Button>(); button && tappable(*button)) return true;
  for (std::size_t i = 0; i < object.childCount(); ++i)
    if (offersTappableButton(*object.child(i))) return true;
  return false;
}
}  // namespace

bool tappable(const fb::Button& button) { return button.interactable && button.isActiveAndEnabled(); }

std::string InvariantChecker::check() {
  // The braced list is built before the loop starts, so all four checks run and the screen timers
  // stay current even when an earlier rule is broken.
  for (std::string broken : {countdowns(), taskIndex(), shownScreen(), wayOff()})
    if (!broken.empty()) return broken;
  return {};
}

std::string InvariantChecker::countdowns() const {
  const game::GameManager* game = game::GameManager::Instance.get();
  if (!game || game->countdownsRunning() <= 1) return {};
  return fmt::format("{} countdowns run at once", game->countdownsRunning());
}

std::string InvariantChecker::taskIndex() const {
  const game::LevelHandler* level = game::LevelHandler::Instance.get();
  if (!level) return {};
  const int count = level->currentTask.Count();
  // An index equal to the count passes: with 3 tasks, 0 to 3 are accepted, while -1 and 4 are
  // reported.
  if (level->arrayIndex >= 0 && level->arrayIndex <= count) return {};
  return fmt::format("the task index {} of '{}' lies outside 0..{}", level->arrayIndex, level->gameObject().path(),
                     count);
}

std::string InvariantChecker::shownScreen() {
  const double now = engine_.time().realtime();
  const game::GUIManager* gui = game::GUIManager::Instance.get();
  const fb::GameObject* top = gui ? gui->CURRENTPANEL() : nullptr;
  if (top && top->activeInHierarchy()) {
    withoutScreenSince_ = -1;
    return {};
  }
  // The first frame without a screen only starts the timer: begun at 5.0 s, the gap is reported
  // from 6.0 s on.
  if (withoutScreenSince_ < 0) withoutScreenSince_ = now;
  if (now - withoutScreenSince_ < kLongestWithoutScreen) return {};
  return fmt::format("no screen has been shown for {:.2f} s ({})", now - withoutScreenSince_,
                     !gui ? "the scene has no screen manager" : !top ? "the back stack is empty"
                                                                      : "'" + top->path() + "' on top is inactive");
}

std::string InvariantChecker::wayOff() {
  const game::GUIManager* gui = game::GUIManager::Instance.get();
  fb::GameObject* top = gui ? gui->CURRENTPANEL() : nullptr;
  if (!top || !top->activeInHierarchy()) return {};
  const double now = engine_.time().realtime();
  if (top != top_.get()) {
    top_ = top;
    topSince_ = now;
    topOfferedWayOff_ = false;
    screensSeen_.insert(top->path());
  }
  const game::QZScreen* screen = game::screenOf(top);
  const bool exitsTheApp = gui->navPanel.size() == 1 && screen && screen->screenName == game::QZScreenName::Main;
  // Once true, this stays true until another object comes on top, so a button that later
  // disappears is not reported. The subtree walk comes last and is skipped when a cheaper test has
  // already answered.
  topOfferedWayOff_ = topOfferedWayOff_ || exitsTheApp || gui->backControl() || offersTappableButton(*top);
  if (topOfferedWayOff_ || now - topSince_ < kLongestWithoutWayOff) return {};
  return fmt::format("the screen '{}' has offered no way off (back key or button) for {:.2f} s", top->path(),
                     now - topSince_);
}

}  // namespace app
