/*
 * Supports the authored level records with position and identity lookups in a catalogue, the
 * printable mode name, and the field lists that make the records known to reflection. IndexOf and
 * at are counterparts, and a failed search fed back into at gives null.
 */
#include "level_play/level_records.hpp"

namespace game {

// A value without an enum name becomes an empty string, so callers can append the result without a
// null check.
const char* levelTypeName(LevelType type) {
  const char* name = fb::enumName(type);
  return name ? name : "";
}

void Level::describe(fb::RecordBuilder<Level>& t) {
  t.FB_FIELD(type)
      .FB_FIELD(levelTime)
      .FB_FIELD(levelPrefab)
      .FB_FIELD(objectiveSprite)
      .FB_FIELD(levelDescription);
}

std::shared_ptr<Level> LevelsList::at(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items[static_cast<std::size_t>(index)];
}

// Compares addresses, not contents: a copy of an entry with equal fields is not found and gives
// -1.
int LevelsList::IndexOf(const Level* level) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == level) return static_cast<int>(i);
  return -1;
}


void Tasks::describe(fb::RecordBuilder<Tasks>& t) {
  t.FB_FIELD(currentSwipeType)
      .FB_FIELD(taskObject)
      .FB_FIELD(EnableCameraLerpTarget)
      .FB_FIELD(cameraLerpTarget)
      .FB_FIELD(EnableCameraRotationTarget)
      .FB_FIELD(cameraRotationTarget)
      .FB_FIELD(EnableScrewDriverTarget)
      .FB_FIELD(screwDriverTarget)
      .FB_FIELD(taskObjective)
      .FB_FIELD(animationName)
      .FB_FIELD(levelComleteDelay)
      .FB_FIELD(rotationSpeed)
      .FB_FIELD(cameraMoveSpeed)
      .FB_FIELD(nextPointDelay)
      .FB_FIELD(canSwipe)
      .FB_FIELD(canAnimateOnStart)
      .FB_FIELD(canAnimateOnEnd)
      .FB_FIELD(animationState)
      .FB_FIELD(canDrag)
      .FB_FIELD(canShowRepairHud)
      .FB_FIELD(canMoveCamera)
      .FB_FIELD(canGotoNextPoint)
      .FB_FIELD(canLevelComplete)
      .FB_FIELD(canShowTextBar)
      .FB_FIELD(canShowHandButton)
      .FB_FIELD(canRotate)
      .FB_FIELD(canGotoNextPointWithDelay)
      .FB_FIELD(canDisbalePreviousTask)
      .FB_FIELD(canGoToNextOnEndTask);
}

}  // namespace game
