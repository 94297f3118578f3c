#include "level_play/level_records.hpp"

namespace game {

const char* levelTypeName(LevelType type) {
  const char* name = fb::enumName(type);
  return name ? name : "";
}

void Level::describe(fb::RecordBuilder<Level>& t) {
  t.field("type", &Level::type)
      .field("levelTime", &Level::levelTime)
      .field("levelPrefab", &Level::levelPrefab)
      .field("objectiveSprite", &Level::objectiveSprite)
      .field("levelDescription", &Level::levelDescription);
}

std::shared_ptr<Level> LevelsList::at(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items[static_cast<std::size_t>(index)];
}

int LevelsList::IndexOf(const Level* level) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == level) return static_cast<int>(i);
  return -1;
}


void Tasks::describe(fb::RecordBuilder<Tasks>& t) {
  t.field("currentSwipeType", &Tasks::currentSwipeType)
      .field("taskObject", &Tasks::taskObject)
      .field("EnableCameraLerpTarget", &Tasks::EnableCameraLerpTarget)
      .field("cameraLerpTarget", &Tasks::cameraLerpTarget)
      .field("EnableCameraRotationTarget", &Tasks::EnableCameraRotationTarget)
      .field("cameraRotationTarget", &Tasks::cameraRotationTarget)
      .field("EnableScrewDriverTarget", &Tasks::EnableScrewDriverTarget)
      .field("screwDriverTarget", &Tasks::screwDriverTarget)
      .field("taskObjective", &Tasks::taskObjective)
      .field("animationName", &Tasks::animationName)
      .field("levelComleteDelay", &Tasks::levelComleteDelay)
      .field("rotationSpeed", &Tasks::rotationSpeed)
      .field("cameraMoveSpeed", &Tasks::cameraMoveSpeed)
      .field("nextPointDelay", &Tasks::nextPointDelay)
      .field("canSwipe", &Tasks::canSwipe)
      .field("canAnimateOnStart", &Tasks::canAnimateOnStart)
      .field("canAnimateOnEnd", &Tasks::canAnimateOnEnd)
      .field("animationState", &Tasks::animationState)
      .field("canDrag", &Tasks::canDrag)
      .field("canShowRepairHud", &Tasks::canShowRepairHud)
      .field("canMoveCamera", &Tasks::canMoveCamera)
      .field("canGotoNextPoint", &Tasks::canGotoNextPoint)
      .field("canLevelComplete", &Tasks::canLevelComplete)
      .field("canShowTextBar", &Tasks::canShowTextBar)
      .field("canShowHandButton", &Tasks::canShowHandButton)
      .field("canRotate", &Tasks::canRotate)
      .field("canGotoNextPointWithDelay", &Tasks::canGotoNextPointWithDelay)
      .field("canDisbalePreviousTask", &Tasks::canDisbalePreviousTask)
      .field("canGoToNextOnEndTask", &Tasks::canGoToNextOnEndTask);
}

}  // namespace game
