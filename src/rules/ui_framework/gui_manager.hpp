#pragma once
// The screen manager of a scene: which screens are shown, and the back stack.
#include <string>
#include <vector>

#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "ui_framework/qz_screen.hpp"

namespace game {

/// One per scene; the first live one is `Instance`, a later one destroys its own object.
///
/// When created it collects the scene's screens: for every active UI root (an object with a
/// Canvas, in the world's top-level order, depth first) each direct child carrying a QZScreen,
/// active or not. On its first frame it deactivates them all and shows the first one marked
/// `firstScreen`. Showing a screen activates its object and hiding it deactivates it; the screens'
/// own hooks do the rest.
///
/// Invariants: every object on the stack is a collected screen; after every operation except
/// `hideCurrentPanel` the top of a non-empty stack is active. Requests that name no collected
/// screen, and requests by name on an empty stack, do nothing.
///
/// The phone's back key (`fb::Input::kBackKey`) presses the back control of the screen on top,
/// as a tap on it would: see `PressBack`.
class GUIManager : public fb::Component {
  FB_COMPONENT(GUIManager)
 public:
  static fb::Ref<GUIManager> Instance;

  std::vector<fb::Ref<fb::GameObject>> panels;    // collected screens, in collection order
  std::vector<fb::Ref<fb::GameObject>> navPanel;  // the back stack; back() is the top

  static void describe(fb::TypeBuilder<GUIManager>& t);

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;  // the back key

  /// Opens the first collected screen of that name, unless the stack is empty or a screen of the
  /// same object name is already on top.
  void OpenScreenExplicitly(QZScreenName screenName);
  /// Opens a screen object: a full-screen one deactivates the current top first (only the top),
  /// an overlay leaves it active. Pushes the first collected screen with the same screen name.
  /// Objects without a QZScreen, or whose name no collected screen carries, open nothing.
  void OpenScreen(fb::GameObject* screenToOpen);
  /// The scene-data form of OpenScreen (bound as "OpenScreen"): the screen object by its path
  /// from the top-level objects ("Canvas/Settings"). An unknown path is logged and opens nothing.
  void OpenScreenAtPath(const std::string& screenPath);
  /// Pops and deactivates the top, then activates the new top, if any. Empty stack: nothing.
  void Back();
  /// The screen on top; nullptr when the stack is empty.
  fb::GameObject* CURRENTPANEL() const;
  /// The top screen's name. Callers use it only on a non-empty stack; an empty one gives Main.
  QZScreenName CURRENTSCREENNAME() const;
  /// Deactivates the top without changing the stack.
  void hideCurrentPanel();
  /// What the back key does: presses the first of the top screen's `backButtons` that is shown
  /// and interactable, else, above the bottom screen of the stack, the top bar's back button when
  /// it is shown, else nothing. The press is the button's own click, so it sounds, vibrates and
  /// calls what a tap would.
  void PressBack();
  /// The button PressBack would press now, or nullptr.
  fb::Button* backControl() const;

  /// The top screen's component of type T (a screen class or a view it implements), or nullptr.
  template <class T>
  T* currentPanelAs() const {
    fb::GameObject* top = CURRENTPANEL();
    return top ? top->getComponent<T>() : nullptr;
  }
  /// The first collected screen's component of type T, shown or not; nullptr if none has one.
  template <class T>
  T* findScreen() const {
    for (const auto& panel : panels)
      if (panel)
        if (T* found = panel->getComponent<T>()) return found;
    return nullptr;
  }

 private:
  void collectPanels();
  void collectUnder(fb::GameObject& object);
  void StartGUI();
  void showCurrentPanel();
  void clearStack();
  fb::GameObject* firstPanelNamed(QZScreenName screenName) const;
};

/// The QZScreen of a screen object, or nullptr.
QZScreen* screenOf(const fb::GameObject* object);

}  // namespace game
