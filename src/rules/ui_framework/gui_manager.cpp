#include "ui_framework/gui_manager.hpp"

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/singleton.hpp"
#include "platform/ui.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

fb::Ref<GUIManager> GUIManager::Instance;

QZScreen* screenOf(const fb::GameObject* object) { return object ? object->getComponent<QZScreen>() : nullptr; }

namespace {
// A button the player could tap now: shown, enabled and interactable.
fb::Button* tappable(fb::Button* button) {
  return button && button->interactable && button->isActiveAndEnabled() ? button : nullptr;
}
}  // namespace

void GUIManager::describe(fb::TypeBuilder<GUIManager>& t) {
  t.op("OpenScreen", &GUIManager::OpenScreenAtPath)
      .FB_OP(Back)
      .FB_OP(hideCurrentPanel)
      .FB_OP(PressBack);
}

FB_REGISTER_COMPONENT(GUIManager)

void GUIManager::onCreate() {
  if (!fb::claimSingleton(Instance, *this)) return;
  collectPanels();
  engine().time().setTargetFrameRate(60);
}

void GUIManager::onStart() { StartGUI(); }

void GUIManager::onUpdate() {
  if (engine().input().keyDown(fb::Input::kBackKey)) PressBack();
}

// --- Collecting -------------------------------------------------------------------------------

void GUIManager::collectPanels() {
  panels.clear();
  for (const auto& root : engine().world().roots())
    if (root) collectUnder(*root);  // an unloading scene leaves empty slots
}

// Every direct child of an active UI root that carries a QZScreen, active or not; nested UI roots
// count as roots of their own when they are active.
void GUIManager::collectUnder(fb::GameObject& object) {
  if (!object.activeInHierarchy()) return;
  const fb::Canvas* canvas = object.getComponent<fb::Canvas>();
  if (canvas && canvas->enabled()) {
    for (std::size_t i = 0; i < object.childCount(); ++i)
      if (screenOf(object.child(i))) panels.emplace_back(object.child(i));
  }
  for (std::size_t i = 0; i < object.childCount(); ++i) collectUnder(*object.child(i));
}

fb::GameObject* GUIManager::firstPanelNamed(QZScreenName screenName) const {
  for (const auto& panel : panels) {
    const QZScreen* screen = screenOf(panel.get());
    if (screen && screen->screenName == screenName) return panel.get();
  }
  return nullptr;
}

// --- The stack --------------------------------------------------------------------------------

void GUIManager::StartGUI() {
  for (const auto& panel : panels)
    if (panel) panel->setActive(false);
  navPanel.clear();
  for (const auto& panel : panels) {
    const QZScreen* screen = screenOf(panel.get());
    if (screen && screen->firstScreen) {
      navPanel.push_back(panel);
      break;
    }
  }
  showCurrentPanel();
}

void GUIManager::showCurrentPanel() {
  if (fb::GameObject* top = CURRENTPANEL()) top->setActive(true);
}

void GUIManager::clearStack() {
  for (auto it = navPanel.rbegin(); it != navPanel.rend(); ++it)
    if (fb::GameObject* panel = it->get()) panel->setActive(false);
  navPanel.clear();
}

void GUIManager::OpenScreenExplicitly(QZScreenName screenName) {
  fb::GameObject* found = firstPanelNamed(screenName);
  if (!found || navPanel.empty()) return;
  const fb::GameObject* top = CURRENTPANEL();
  if (top && top->name() == found->name()) return;  // already current
  OpenScreen(found);
}

void GUIManager::OpenScreen(fb::GameObject* screenToOpen) {
  const QZScreen* screen = screenOf(screenToOpen);
  if (!screen) {
    if (screenToOpen) engine().log("GUIManager: '" + screenToOpen->path() + "' carries no QZScreen; nothing opens");
    return;
  }
  // Two screens sharing a name resolve to the first collected one.
  fb::GameObject* panel = firstPanelNamed(screen->screenName);
  if (!panel) return;
  if (screen->fullScreen)
    if (fb::GameObject* top = CURRENTPANEL()) top->setActive(false);
  navPanel.emplace_back(panel);
  showCurrentPanel();
}

void GUIManager::OpenScreenAtPath(const std::string& screenPath) {
  fb::GameObject* object = engine().world().find(screenPath);
  if (!object) {
    engine().log("GUIManager: no object at '" + screenPath + "'; nothing opens");
    return;
  }
  OpenScreen(object);
}

void GUIManager::Back() {
  if (navPanel.empty()) return;
  fb::Ref<fb::GameObject> top = navPanel.back();
  navPanel.pop_back();
  if (top) top->setActive(false);
  showCurrentPanel();
}

fb::GameObject* GUIManager::CURRENTPANEL() const { return navPanel.empty() ? nullptr : navPanel.back().get(); }

QZScreenName GUIManager::CURRENTSCREENNAME() const {
  const QZScreen* screen = screenOf(CURRENTPANEL());
  return screen ? screen->screenName : QZScreenName::Main;
}

void GUIManager::hideCurrentPanel() {
  if (fb::GameObject* top = CURRENTPANEL()) top->setActive(false);
}

// --- The back key -----------------------------------------------------------------------------

void GUIManager::PressBack() {
  if (fb::Button* button = backControl()) button->click();
}

fb::Button* GUIManager::backControl() const {
  if (const QZScreen* screen = screenOf(CURRENTPANEL()))
    for (const auto& button : screen->backButtons)
      if (fb::Button* shown = tappable(button.get())) return shown;
  // The top bar's back pops the top: from the bottom screen (the gameplay scene's start screen
  // in its first frame) that would leave no screen, and none could be opened by name again.
  if (navPanel.size() <= 1) return nullptr;
  const TopBar* bar = TopBar::Instance.get();
  fb::GameObject* barBack = bar ? bar->buttonBack.get() : nullptr;
  return tappable(barBack ? barBack->getComponent<fb::Button>() : nullptr);
}

}  // namespace game
