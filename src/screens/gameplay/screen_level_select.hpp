#pragma once
// The screen that lists the current mode's levels on paged cards.
#include <memory>
#include <string>
#include <vector>

#include "level_play/level_records.hpp"
#include "platform/assets.hpp"
#include "platform/content.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// The level select screen (screen name LevelSelect, menu scene), on the screen's root object.
///
/// Each activation requests an interstitial and builds a fresh paged view from
/// `scrollSnapPrefab` as the screen's first child (drawn beneath its other elements): pages
/// "Page - 1", "Page - 2", ... from `levelPageItem` under the view's content container (the
/// first child of its first child), each holding up to `pageSize` level buttons from
/// `levelItem`, named by their level index ("0", "1", ...) and showing "Level <index + 1>",
/// the level's summary and icon, its lock and its stars. An unlocked button selects its level
/// and loads the gameplay scene; a locked one is not interactable. Each deactivation destroys
/// the view, so lock and star states always come fresh from the progression store.
///
/// The level button template has the button on its root, direct children "Image_Lock",
/// "Text_LevelNumber", "Text_LevelSummary" and "Image_Icon", and a StarHandler; a child the
/// template lacks is skipped.
class Screen_LevelSelect : public fb::Component {
  FB_COMPONENT(Screen_LevelSelect)
 public:
  std::string titleName;  // written into the top bar when shown
  std::shared_ptr<const fb::ObjectTemplate> levelPageItem;
  std::shared_ptr<const fb::ObjectTemplate> levelItem;
  std::shared_ptr<const fb::ObjectTemplate> scrollSnapPrefab;
  fb::Ref<fb::GameObject> scrollSnapObject;  // the view of the last build
  fb::Ref<fb::GameObject> contentRoot;       // that view's content container
  LevelsList levels;                         // the current mode's levels, chosen at each build
  int pageSize = 5;                          // level buttons per page; at least 1
  // Scene data fills these; no operation reads them.
  std::vector<std::shared_ptr<const fb::Sprite>> image_Levels;
  std::vector<std::shared_ptr<const fb::Sprite>> sprite_PC_Levels;
  std::vector<std::shared_ptr<const fb::Sprite>> sprite_Laptop_Levels;
  std::vector<std::shared_ptr<const fb::Sprite>> sprite_Mobile_Levels;

  static void describe(fb::TypeBuilder<Screen_LevelSelect>& t);

  void onEnable() override;
  void onDisable() override;  // destroys the view

  /// Plays the mode's stored next level. When the store names no level of the mode the
  /// screen stays (the progression store has logged why).
  void Button_LetsGoClicked();
  void Button_BackClicked();
  void LoadGameScene();

  void CreateLevelPages();
  /// Takes the view of the last build out of sight and destroys it; nothing without one.
  void ClearContent();
  void SelectLevelsList();

 private:
  fb::GameObject* createView();
  void createLevelButton(fb::GameObject& page, int index);
  void showLevel(fb::GameObject& item, const std::shared_ptr<Level>& level, int index);
  /// The click of a level button: selects the level whose index is the button's name.
  void selectLevelOf(const fb::GameObject& item);
};

}  // namespace game
