// Every screen of both shipped scenes at the phone and tablet sizes the game ships for: each
// button and text lies inside the window, each text fits its box and no two texts overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level_play/app_data_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/vehicles_manager.hpp"
#include "platform/settings.hpp"
#include "platform/ui.hpp"
#include "platform/world.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"

namespace {

using fb::GameObject;
using fb::ScreenRect;
using fb::Vec2;
using game::GUIManager;
using game::QZScreenName;

std::string gameContent() { return std::string(FIXBENCH_SOURCE_DIR) + "/content"; }

const Vec2 kSizes[] = {{720, 1280}, {1080, 2400}, {1170, 2532}, {1280, 720}, {2400, 1080}, {1024, 768}};
constexpr float kSlack = 0.5f;  // pixels: edges that meet or touch the window's edge are fine

std::string describe(const ScreenRect& r) {
  std::ostringstream out;
  out << "[" << r.min.x << ", " << r.min.y << " .. " << r.max.x << ", " << r.max.y << "]";
  return out.str();
}

bool inside(const ScreenRect& r, Vec2 screen) {
  return r.min.x >= -kSlack && r.min.y >= -kSlack && r.max.x <= screen.x + kSlack && r.max.y <= screen.y + kSlack;
}
bool outside(const ScreenRect& r, Vec2 screen) {
  return r.max.x <= kSlack || r.min.x >= screen.x - kSlack || r.max.y <= kSlack || r.min.y >= screen.y - kSlack;
}
bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
         b.min.y < a.max.y - kSlack;
}

bool visible(const fb::Text& text) { return text.enabled() && !text.text.empty() && text.color.a > 0; }
bool drawn(const fb::Image& image) { return image.enabled() && image.color.a > 0; }

/// The children of a scroll view's content that are not its current page.
std::set<const GameObject*> pagesOutOfView(const GameObject& root) {
  std::set<const GameObject*> out;
  std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
    if (const auto* scroll = o.getComponent<fb::ScrollSnap>(); scroll && scroll->content)
      for (std::size_t i = 0; i < scroll->content->childCount(); ++i)
        if (int(i) != scroll->currentPage()) out.insert(scroll->content->child(i));
    for (std::size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i));
  };
  visit(root);
  return out;
}

class ScreenLayoutTest : public fb::test::EngineTest {
 protected:
  void SetUp() override { restart(gameContent(), nullptr, fb::loadGameSettings(gameContent() + "/settings.json")); }

  void open(const std::string& scene) {
    loadFixtureScene(scene);
    step();
    step();
  }
  void press(const std::string& path) {
    ASSERT_TRUE(active(path)) << path << " is not on screen";
    click(path);
    stepSeconds(0.5);
  }
  /// The main menu, past the privacy popup of a first start.
  void openMenu() {
    open("MainMenu");
    if (active("Canvas/Privacy")) press("Canvas/Privacy/Panel/Accept");
  }
  void openByName(QZScreenName name) {
    GUIManager::Instance->OpenScreenExplicitly(name);
    stepSeconds(1);  // pop-in tweens end
  }
  void playLevel(const std::shared_ptr<game::Level>& level) {
    openMenu();
    game::LevelsManager::Instance->currentSelectedLevel = level;
    open("GamePlay");
    stepSeconds(2);
  }
  /// The first PC level, played as its task list asks, to its win screen.
  void winFirstLevel() {
    openMenu();
    game::LevelsManager::Instance->currentSelectedLevel = game::LevelsManager::Instance->pcLevels.at(0);
    open("GamePlay");
    playScript(solutionScript("pc-1"));
    stepSeconds(12);
  }

  /// Checks the screen on top with the UI outside every screen (the bars) at each size; the
  /// screens beneath an overlay are covered by it and checked when they are on top themselves.
  void checkEverySize(const std::string& what) {
    GameObject* top = GUIManager::Instance->CURRENTPANEL();
    ASSERT_NE(top, nullptr) << what;
    seen_.insert(top->path());
    for (Vec2 size : kSizes) {
      engine().setScreenSize(size);
      step();  // layouts that follow the screen (grids, pages) settle
      checkLayout(what + " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)), *top, size);
    }
  }

  void checkLayout(const std::string& where, const GameObject& top, Vec2 screen) {
    SCOPED_TRACE(where);
    Pass pass{top, screen, {}, {}};
    for (const GameObject* root : canvasesInDrawOrder()) {
      for (const GameObject* page : pagesOutOfView(*root)) {
        pass.hidden.insert(page);
        expectOutOfWindow(*page, screen);
      }
      checkUnder(*root, pass);
    }
    expectNoTwoOverlap(pass.texts, screen);
  }

  std::vector<const GameObject*> canvasesInDrawOrder() {
    std::vector<const GameObject*> roots;
    for (auto& root : world().roots())
      if (root->getComponent<fb::Canvas>()) roots.push_back(root.get());
    std::stable_sort(roots.begin(), roots.end(), [](const GameObject* a, const GameObject* b) {
      return a->getComponent<fb::Canvas>()->sortingOrder < b->getComponent<fb::Canvas>()->sortingOrder;
    });
    return roots;
  }

  struct Pass {
    const GameObject& top;
    Vec2 screen;
    std::set<const GameObject*> hidden;
    std::vector<const fb::Text*> texts;  // the visible ones so far, in draw order
  };

  /// Buttons and texts inside the window, texts fitting their boxes, below `object`.
  void checkUnder(const GameObject& object, Pass& pass) {
    if (!object.activeInHierarchy() || pass.hidden.count(&object)) return;
    if (object.getComponent<game::QZScreen>() && &object != &pass.top) return;
    const fb::UiRect* rect = object.getComponent<fb::UiRect>();
    const auto* text = object.getComponent<fb::Text>();
    const bool button = object.getComponent<fb::Button>() != nullptr;
    // A label slid wholly out of the window (a tucked-away bar) is not on screen; a button always is.
    const bool onScreen = rect && (button || !outside(rect->screenRect(pass.screen), pass.screen));
    if (onScreen && (text || button)) {
      ScreenRect r = rect->screenRect(pass.screen);
      EXPECT_TRUE(inside(r, pass.screen)) << object.path() << " " << describe(r) << " leaves the window";
    }
    if (const auto* image = object.getComponent<fb::Image>(); onScreen && image && drawn(*image))
      expectNoTextBeneath(object, pass);
    if (onScreen && text && visible(*text)) {
      std::optional<fb::TextFit> fit = text->measure(pass.screen);
      ASSERT_TRUE(fit) << "no font to measure with";
      EXPECT_TRUE(fit->fits) << object.path() << " \"" << text->text << "\" needs " << fit->size.x << " x "
                             << fit->size.y << " in " << describe(fit->rect);
      pass.texts.push_back(text);
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) checkUnder(*object.child(i), pass);
  }

  /// An image drawn later covers what it overlaps: no text drawn before it may lie under it.
  static void expectNoTextBeneath(const GameObject& imageObject, const Pass& pass) {
    ScreenRect covered = imageObject.getComponent<fb::UiRect>()->screenRect(pass.screen);
    for (const fb::Text* text : pass.texts) {
      ScreenRect r = text->getComponent<fb::UiRect>()->screenRect(pass.screen);
      EXPECT_FALSE(overlap(covered, r)) << imageObject.path() << " " << describe(covered) << " is drawn over "
                                        << text->gameObject().path() << " " << describe(r);
    }
  }

  /// Distinct visible texts never share pixels; a label inside its button's rect is no text pair.
  static void expectNoTwoOverlap(const std::vector<const fb::Text*>& texts, Vec2 screen) {
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        ScreenRect a = texts[i]->getComponent<fb::UiRect>()->screenRect(screen);
        ScreenRect b = texts[j]->getComponent<fb::UiRect>()->screenRect(screen);
        EXPECT_FALSE(overlap(a, b)) << texts[i]->gameObject().path() << " " << describe(a) << " overlaps "
                                    << texts[j]->gameObject().path() << " " << describe(b);
      }
  }

  /// A page that is not the current one must not peek into the window.
  void expectOutOfWindow(const GameObject& page, Vec2 screen) {
    if (!page.activeInHierarchy()) return;
    if (const fb::UiRect* rect = page.getComponent<fb::UiRect>(); rect && page.getComponent<fb::Button>()) {
      ScreenRect r = rect->screenRect(screen);
      EXPECT_TRUE(outside(r, screen)) << page.path() << " " << describe(r) << " shows from a page out of view";
    }
    for (std::size_t i = 0; i < page.childCount(); ++i) expectOutOfWindow(*page.child(i), screen);
  }

  /// Every screen the scene collected was checked on top.
  void expectEveryScreenChecked() {
    for (const auto& panel : GUIManager::Instance->panels)
      EXPECT_TRUE(seen_.count(panel->path())) << panel->path() << " was never checked";
  }

  std::set<std::string> seen_;
};

// Guards, among the rest, the main menu's buttons off a portrait screen and level descriptions
// overflowing their cards.
TEST_F(ScreenLayoutTest, EveryMenuScreenFitsEveryPhoneAndTablet) {
  open("MainMenu");
  checkEverySize("the privacy popup of a first start");
  press("Canvas/Privacy/Panel/Accept");
  checkEverySize("the main menu");
  for (const char* mode : {"PC", "Mobile", "Laptop"}) {
    openMenu();
    press("Canvas/Main/Play");
    checkEverySize("mode select");
    press(std::string("Canvas/ModeSelect/") + mode);
    checkEverySize(std::string("level select, ") + mode);
  }
  openMenu();
  press("Canvas/Main/Garage");
  for (const auto& vehicle : game::VehiclesManager::Instance->vehicleList.items) {
    checkEverySize("the garage, " + vehicle->vehicleName + " locked");
    press("Canvas/Garage/Right");
  }
  game::AppDataManager::Instance->SetCOINS(1000000);
  press("Canvas/Garage/Buy");  // the first vehicle, the selected one by default
  checkEverySize("the garage, the vehicle in use");
  press("Canvas/Garage/Right");
  press("Canvas/Garage/Buy");
  checkEverySize("the garage, a vehicle bought but not in use");
  const std::pair<QZScreenName, const char*> byName[] = {
      {QZScreenName::Settings, "settings"},
      {QZScreenName::PrivacyPolicy, "the privacy popup"},
      {QZScreenName::ExitPopUp, "the exit question"},
      {QZScreenName::InternetCheck, "the connectivity popup"},
  };
  for (const auto& [name, what] : byName) {
    openMenu();
    openByName(name);
    checkEverySize(what);
  }
  expectEveryScreenChecked();
}

// Guards, among the rest, the win screen's labels overlapping their values and a level's
// description overflowing its objective card.
TEST_F(ScreenLayoutTest, EveryGameplayScreenFitsEveryPhoneAndTablet) {
  openMenu();
  auto& levels = *game::LevelsManager::Instance;
  std::vector<std::shared_ptr<game::Level>> catalogue;
  for (const game::LevelsList* list : {&levels.pcLevels, &levels.mobileLevels, &levels.laptopLevels})
    catalogue.insert(catalogue.end(), list->items.begin(), list->items.end());
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    playLevel(catalogue[i]);
    checkEverySize("the objective card of catalogue level " + std::to_string(i));
  }
  playLevel(catalogue.front());
  press("Canvas/HUD/Objective/Close");
  stepSeconds(1);
  checkEverySize("the HUD in play, its text bar out");

  winFirstLevel();
  checkEverySize("the win screen");

  const std::pair<QZScreenName, const char*> byName[] = {
      {QZScreenName::HudStart, "the start screen"},     {QZScreenName::Pause, "the pause screen"},
      {QZScreenName::Lose, "the failed screen"},        {QZScreenName::Revive, "the revive offer"},
      {QZScreenName::RatingPopUp, "the rating popup"},  {QZScreenName::GameLoader, "the game loader"},
      {QZScreenName::InternetCheck, "the connectivity popup"},
  };
  for (const auto& [name, what] : byName) {
    playLevel(catalogue.front());
    openByName(name);
    checkEverySize(what);
  }
  expectEveryScreenChecked();
}

}  // namespace
