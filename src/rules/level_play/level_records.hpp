#pragma once
// The authored records of a level: catalogue entries and the steps of a level's script.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Device mode of a level; the names are part of persistent keys ("PCLevel3Unlocked").
enum class LevelType : int { PC = 0, MOBILE = 1, LAPTOP = 2 };
const char* levelTypeName(LevelType type);

/// Direction of a swipe task; indexes the game controller's swipe button arrays.
enum class SwipeType : int { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3 };

/// One entry of a mode's catalogue. Identified by identity: the same record is shared by the
/// catalogue, the selected level and the game controller.
struct Level {
  LevelType type = LevelType::PC;
  float levelTime = 0;
  fb::Ref<fb::GameObject> levelPrefab;
  std::shared_ptr<const fb::Sprite> objectiveSprite;
  std::string levelDescription;
  FB_RECORD(Level)
  static void describe(fb::RecordBuilder<Level>& t);
};

/// An ordered list of catalogue entries, searched by identity.
struct LevelsList {
  std::vector<std::shared_ptr<Level>> items;
  int Count() const { return static_cast<int>(items.size()); }
  std::shared_ptr<Level> at(int index) const;
  int IndexOf(const Level* level) const;
};

/// One step of a level's script.
struct Tasks {
  SwipeType currentSwipeType = SwipeType::UP;
  fb::Ref<fb::GameObject> taskObject;
  bool EnableCameraLerpTarget = false;
  fb::Ref<fb::GameObject> cameraLerpTarget;
  bool EnableCameraRotationTarget = false;
  fb::Ref<fb::GameObject> cameraRotationTarget;
  bool EnableScrewDriverTarget = false;
  fb::Ref<fb::GameObject> screwDriverTarget;
  std::string taskObjective;
  std::string animationName;
  float levelComleteDelay = 0;
  float rotationSpeed = 0;
  float cameraMoveSpeed = 2;
  float nextPointDelay = 0;
  bool canSwipe = false;
  bool canAnimateOnStart = false;
  bool canAnimateOnEnd = false;
  bool animationState = false;
  bool canDrag = false;
  bool canShowRepairHud = false;
  bool canMoveCamera = false;
  bool canGotoNextPoint = false;
  bool canLevelComplete = false;
  bool canShowTextBar = false;
  bool canShowHandButton = false;
  bool canRotate = false;
  bool canGotoNextPointWithDelay = false;
  bool canDisbalePreviousTask = false;
  bool canGoToNextOnEndTask = false;
  FB_RECORD(Tasks)
  static void describe(fb::RecordBuilder<Tasks>& t);
};

struct TaskList {
  std::vector<Tasks> items;
  int Count() const { return static_cast<int>(items.size()); }
};

}  // namespace game

// Both lists are authored as plain lists.
template <>
struct fb::Codec<game::LevelsList> {
  static void read(const DataNode& n, game::LevelsList& v, LoadContext& c) { Codec<decltype(v.items)>::read(n, v.items, c); }
  static void write(const game::LevelsList& v, DataWriter& w) { Codec<decltype(v.items)>::write(v.items, w); }
};
template <>
struct fb::Codec<game::TaskList> {
  static void read(const DataNode& n, game::TaskList& v, LoadContext& c) { Codec<decltype(v.items)>::read(n, v.items, c); }
  static void write(const game::TaskList& v, DataWriter& w) { Codec<decltype(v.items)>::write(v.items, w); }
};

FB_ENUM(game::LevelType, FB_ENUM_VALUE(game::LevelType, PC), FB_ENUM_VALUE(game::LevelType, MOBILE),
        FB_ENUM_VALUE(game::LevelType, LAPTOP))
FB_ENUM(game::SwipeType, FB_ENUM_VALUE(game::SwipeType, UP), FB_ENUM_VALUE(game::SwipeType, DOWN),
        FB_ENUM_VALUE(game::SwipeType, LEFT), FB_ENUM_VALUE(game::SwipeType, RIGHT))
