/*
 * Builds the paged list of the current mode's levels and turns a click on a card into a scene
 * load. Activation runs CreateLevelPages, which clears the old view, picks the levels,
 * instantiates a new view and fills it page by page; deactivation only clears. A level's index
 * ties the steps together: it becomes the card's object name, and a click parses that name back
 * into an index into `levels`. The chosen level reaches the gameplay scene through
 * LevelsManager::currentSelectedLevel, so it is set before the load is requested.
 */
#include "gameplay/screen_level_select.hpp"

#include <charconv>

#include "ads/qz_ads_manager.hpp"
#include "audio_haptics/button_feedback.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_scene_loader.hpp"
#include "ui_framework/top_bar.hpp"
#include "gameplay/star_handler.hpp"

namespace game {

namespace {

/// Makes `child` the first of its parent's children. Re-parenting appends, so every sibling
/// before it takes a trip through a holder and comes back behind it, in its old order; nobody's
/// activation changes on the way.
void placeFirstAmongSiblings(fb::GameObject& child) {
  fb::GameObject* parent = child.parent();
  // Without a parent there are no siblings, and a child already in front needs no moves. Past this
  // check `child` is known to be in the list, so the loop below is sure to meet it and stop.
  if (!parent || parent->child(0) == &child) return;
  std::vector<fb::GameObject*> before;
  for (std::size_t i = 0; parent->child(i) != &child; ++i) before.push_back(parent->child(i));
  fb::World& world = child.engine().world();
  fb::GameObject* holder = world.create("", nullptr);
  // With children A, B, V and V to go first, A's trip gives B, V, A and B's trip gives V, A, B.
  // The siblings were copied out beforehand because every move shifts the child indices.
  for (fb::GameObject* sibling : before) {
    sibling->setParent(holder, false);
    sibling->setParent(parent, false);
  }
  // Each sibling has left the holder again by now, so destroying it takes none of them along.
  world.destroy(holder);
}

// Gives null both for a missing child and for a child without the component, so callers need a
// single test.
template <class T>
T* childComponent(const fb::GameObject& item, const char* childName) {
  fb::GameObject* child = item.findChild(childName);
  return child ? child->getComponent<T>() : nullptr;
}

/// Page count for `levelCount` levels: rounded up, no empty last page.
int pagesFor(int levelCount, int pageSize) { return (levelCount + pageSize - 1) / pageSize; }

}  // namespace

void Screen_LevelSelect::describe(fb::TypeBuilder<Screen_LevelSelect>& t) {
  t.FB_FIELD(titleName)
      .FB_FIELD(levelPageItem)
      .FB_FIELD(levelItem)
      .FB_FIELD(scrollSnapPrefab)
      .FB_FIELD(scrollSnapObject)
      .FB_FIELD(contentRoot)
      .FB_FIELD(levels)
      .FB_FIELD(pageSize)
      .FB_FIELD(image_Levels)
      .FB_FIELD(sprite_PC_Levels)
      .FB_FIELD(sprite_Laptop_Levels)
      .FB_FIELD(sprite_Mobile_Levels);
  t.FB_OP(Button_LetsGoClicked)
      .FB_OP(Button_BackClicked)
      .FB_OP(LoadGameScene);
}

FB_REGISTER_COMPONENT(Screen_LevelSelect)

void Screen_LevelSelect::onEnable() {
  if (QZAdsManager::Instance) QZAdsManager::Instance->ShowInterstitialAd(false, {});
  CreateLevelPages();
  if (TopBar::Instance && TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
}

void Screen_LevelSelect::onDisable() { ClearContent(); }

void Screen_LevelSelect::ClearContent() {
  fb::GameObject* view = scrollSnapObject.get();
  if (!view) return;
  // Destruction waits for the end of the frame; inactive, the old view cannot come back with
  // a reactivation of the screen in the same frame.
  view->setActive(false);
  engine().world().destroy(view);
  // The object itself lives until the end of the frame; dropping both references now lets a
  // rebuild in the same frame start as if there were no view.
  scrollSnapObject.reset();
  contentRoot.reset();
}

void Screen_LevelSelect::SelectLevelsList() { selectCurrentModeLevels(levels); }

void Screen_LevelSelect::CreateLevelPages() {
  // Clearing first makes a repeated call replace the view instead of adding a second one.
  ClearContent();
  SelectLevelsList();
  // pagesFor divides by pageSize, so 0 must not get that far.
  if (pageSize < 1) {
    engine().log("Screen_LevelSelect on " + gameObject().path() + ": pageSize is " + std::to_string(pageSize) +
                 " but must be at least 1; no level pages are built");
    return;
  }
  if (!createView()) return;
  // The empty view made above stays in place here. createView has already stored it in
  // scrollSnapObject, so the next ClearContent still removes it.
  if (!contentRoot) {
    engine().log("Screen_LevelSelect on " + gameObject().path() +
                 ": the scroll view template has no content container (the first child of its first child)");
    return;
  }
  if (!levelPageItem) return;
  const int levelCount = levels.Count();
  // Counts through the whole list and is not reset per page: with a pageSize of 5, page 2 starts
  // at index 5.
  int index = 0;
  // 11 levels at 5 per page give (11 + 4) / 5 = 3 pages, the last with one button. No levels give
  // 4 / 5 = 0, and the loop does not run.
  for (int p = 1; p <= pagesFor(levelCount, pageSize); ++p) {
    fb::GameObject* page = engine().world().instantiate(*levelPageItem, contentRoot.get());
    page->setName("Page - " + std::to_string(p));
    for (int slot = 0; slot < pageSize && index < levelCount; ++slot, ++index) createLevelButton(*page, index);
  }
}

fb::GameObject* Screen_LevelSelect::createView() {
  if (!scrollSnapPrefab) return nullptr;
  fb::GameObject* view = engine().world().instantiate(*scrollSnapPrefab, &gameObject());
  scrollSnapObject = view;
  fb::GameObject* frame = view->childCount() > 0 ? view->child(0) : nullptr;
  contentRoot = frame && frame->childCount() > 0 ? frame->child(0) : nullptr;
  placeFirstAmongSiblings(*view);
  return view;
}

void Screen_LevelSelect::createLevelButton(fb::GameObject& page, int index) {
  if (!levelItem) return;
  // The order matters: all cards share this one slot, so it must hold this card's index by the
  // time the card is instantiated.
  if (LevelsManager::Instance) LevelsManager::Instance->currentLevelNumber = index;  // read by its StarHandler
  fb::GameObject* item = engine().world().instantiate(*levelItem, &page);
  item->transform().localPosition = fb::Vec3(-70, 30, 0);
  item->setName(std::to_string(index));
  showLevel(*item, levels.at(index), index);
  if (fb::Button* button = item->getComponent<fb::Button>()) {
    // The listener holds references and tests both, so a click that finds the screen or the card
    // gone does nothing.
    button->onClick.addListener([screen = fb::Ref<Screen_LevelSelect>(this), itemRef = fb::Ref<fb::GameObject>(item)] {
      if (screen && itemRef) screen->selectLevelOf(*itemRef);
    });
  }
}

void Screen_LevelSelect::showLevel(fb::GameObject& item, const std::shared_ptr<Level>& level, int index) {
  // Without a progression store every level is shown locked.
  const bool unlocked = LevelsManager::Instance && LevelsManager::Instance->IsLevelUnlocked(level);
  if (fb::GameObject* lock = item.findChild("Image_Lock")) lock->setActive(!unlocked);
  if (fb::Button* button = item.getComponent<fb::Button>()) button->interactable = unlocked;
  if (fb::Text* number = childComponent<fb::Text>(item, "Text_LevelNumber"))
    number->text = "Level " + std::to_string(index + 1);
  // A null record leaves the template's own summary and icon; the lock and the number are already
  // set.
  if (!level) return;
  if (fb::Text* summary = childComponent<fb::Text>(item, "Text_LevelSummary")) summary->text = level->levelDescription;
  if (fb::Image* icon = childComponent<fb::Image>(item, "Image_Icon")) {
    icon->sprite = level->objectiveSprite;
    icon->setNativeSize();
  }
}

void Screen_LevelSelect::selectLevelOf(const fb::GameObject& item) {
  const std::string& name = item.name();
  int n = -1;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
  // The whole name has to be a number: "12" gives 12, while "12a" stops short of the end and a
  // name without leading digits reports an error, so neither gives a level.
  std::shared_ptr<Level> level = error == std::errc{} && end == name.data() + name.size() ? levels.at(n) : nullptr;
  if (!level) {
    engine().log("Screen_LevelSelect on " + gameObject().path() + ": the level button \"" + name +
                 "\" names no level of the current mode's " + std::to_string(levels.Count()) + "; nothing is loaded");
    return;
  }
  if (LevelsManager::Instance) LevelsManager::Instance->currentSelectedLevel = level;
  buttonFeedback();
  LoadGameScene();
}

void Screen_LevelSelect::LoadGameScene() {
  if (QZSceneLoader::Instance && AppDataManager::Instance)
    QZSceneLoader::Instance->LoadScene(AppDataManager::Instance->SCENE_GAMEPLAY);
}

void Screen_LevelSelect::Button_LetsGoClicked() {
  LevelsManager* progress = LevelsManager::Instance.get();
  const AppDataManager* appData = AppDataManager::Instance.get();
  std::shared_ptr<Level> next = progress && appData ? progress->GetNextLevel(appData->currentGameMode) : nullptr;
  if (next) {
    progress->currentSelectedLevel = next;
    LoadGameScene();
  }
  // The click is answered even when there was no next level and the screen stays.
  buttonFeedback();
}

void Screen_LevelSelect::Button_BackClicked() {
  if (GUIManager::Instance) GUIManager::Instance->Back();
  buttonFeedback();
}

}  // namespace game
