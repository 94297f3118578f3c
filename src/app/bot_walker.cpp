/*
 * Steers a character by key presses, one call to walkInto a frame. Each call tests for arrival,
 * plans when there is no usable way, moves past turning points already reached and holds the key
 * combination that best fits the direction to the next one. ZonePrint supplies the zone's floor
 * shape to both the planner's goal and the arrival test. The way, the current segment and the held
 * keys live in Walker between frames, so a walk given up halfway needs stop, or its keys stay
 * down.
 */
#include "app/bot_walker.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/bot_path.hpp"
#include "level_play/game_manager.hpp"
#include "platform/character_controller.hpp"
#include "platform/engine.hpp"

namespace app {

namespace {

constexpr float kCellSize = 0.1f;
// The way ends in cells this far inside the zone, and the walk stops once this far in: the stop
// lies short of the way's end, so the character stops inside and not at its edge.
constexpr float kGoalMargin = 0.3f;
constexpr float kStopMargin = 0.2f;
// A turning point counts as reached this close (a frame's walk is 0.05 units at 60 fps).
constexpr float kReached = 0.08f;
// Further than this from the way, or this many frames without moving, and the way is planned again.
constexpr float kOffCourse = 0.3f;
constexpr int kStallFrames = 20;
constexpr int kMostReplans = 20;
constexpr float kFloorPadding = 0.5f;

fb::Vec2 floorOf(fb::Vec3 p) { return {p.x, p.z}; }

struct KeyCombo {
  std::vector<std::string> keys;
  float horizontal, vertical;
};
const KeyCombo kCombos[] = {{{"w"}, 0, 1},       {{"s"}, 0, -1},      {{"d"}, 1, 0},       {{"a"}, -1, 0},
                            {{"w", "d"}, 1, 1},  {{"w", "a"}, -1, 1}, {{"s", "d"}, 1, -1}, {{"s", "a"}, -1, -1}};

/// The floor's forward and right as the walking keys mean them: the third-person camera's
/// heading while it is active, else the world's axes (as the player controller reads them).
void keyAxes(fb::Vec2& forward, fb::Vec2& right) {
  forward = {0, 1};
  game::GameManager* game = game::GameManager::Instance.get();
  if (fb::GameObject* view = game ? game->thirdPersonCamera.get() : nullptr; view && view->activeInHierarchy()) {
    const fb::Vec2 look = floorOf(view->transform().forward());
    // A camera looking straight down has no heading on the floor; the world's forward then stays,
    // as a zero vector cannot be normalized.
    if (glm::length(look) > 1e-4f) forward = glm::normalize(look);
  }
  right = {forward.y, -forward.x};
}

FloorArea floorAround(const std::vector<fb::SolidBox>& boxes, fb::Vec2 from, fb::Vec2 to) {
  FloorArea area{from, from};
  area.include(to);
  for (const fb::SolidBox& box : boxes) {
    fb::Vec2 reach(0, 0);
    // Summing each axis' share gives the reach along x and z however the box is turned: half sizes
    // of 1 and 1 turned by 45 degrees reach about 1.41 each way.
    for (int i = 0; i < 3; ++i) reach += glm::abs(floorOf(box.axis[i])) * box.half[i];
    area.include(floorOf(box.center) - reach);
    area.include(floorOf(box.center) + reach);
  }
  area.min -= kFloorPadding;
  area.max += kFloorPadding;
  return area;
}

float distanceToSegment(fb::Vec2 p, fb::Vec2 a, fb::Vec2 b) {
  const fb::Vec2 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  // The clamp keeps the nearest point on the segment and off its endless line; a segment without
  // length counts as the point a.
  const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.f, 1.f) : 0.f;
  return glm::distance(p, a + ab * t);
}

}  // namespace

ZonePrint::ZonePrint(const fb::BoxCollider& zone) {
  const fb::Mat4 m = zone.transform().localToWorld();
  centre_ = fb::Vec3(m * fb::Vec4(zone.center, 1));
  for (int i = 0; i < 3; ++i) {
    const fb::Vec3 column(m[i]);
    const float length = glm::length(column);
    // The column's length is the scale along that axis: a size of 2 scaled by 3 gives a half size
    // of 3. An axis scaled to nothing becomes zero, which avoids the division.
    axis_[i] = length > 1e-6f ? column / length : fb::Vec3(0);
    half_[i] = std::abs(zone.size[i]) * 0.5f * length;
  }
}

bool ZonePrint::contains(fb::Vec2 floorPoint, float margin) const {
  const fb::Vec3 point(floorPoint.x, centre_.y, floorPoint.y);
  for (int i = 0; i < 3; ++i) {
    const bool upright = std::abs(axis_[i].y) > 0.9f;  // the zone's height: no margin there
    if (std::abs(glm::dot(point - centre_, axis_[i])) > half_[i] - (upright ? 0.f : margin)) return false;
  }
  return true;
}

float ZonePrint::radius() const {
  fb::Vec2 reach(0, 0);
  for (int i = 0; i < 3; ++i) reach += glm::abs(floorOf(axis_[i])) * half_[i];
  // The diagonal of the reach is never shorter than the distance to a corner, which keeps the
  // planner's estimate a lower bound. Half sizes of 3 and 4 along the world's axes give 5.
  return glm::length(reach);
}

bool Walker::walkInto(fb::CharacterController& character, const fb::BoxCollider& zone) {
  const fb::Vec2 at = floorOf(character.transform().position());
  if (ZonePrint(zone).contains(at, kStopMargin)) {
    stop();
    return true;
  }
  // The test for an empty way must come before offCourse, which reads way_[next_]. Zones are
  // compared by address, so another collider starts a new plan.
  if (zone_ != &zone || way_.empty() || offCourse(at) || stalledFrames_ > kStallFrames) {
    // The first plan counts too: 20 plans are allowed, and needing a 21st ends the walk.
    if (++replans_ > kMostReplans) {
      trouble_ = fmt::format("walked off its way {} times short of {}", kMostReplans, zone.gameObject().path());
      stop();
      return false;
    }
    if (!plan(character, zone)) return false;
  }
  while (next_ + 1 < way_.size() && glm::distance(at, way_[next_]) < kReached) segmentStart_ = way_[next_++];
  // The last turning point is not advanced past, so next_ stays a valid index and the character
  // keeps heading there until the arrival test succeeds.
  hold(keysToward(way_[next_] - at));
  // Progress is measured from the last place that counted, not from the last frame, so a slow
  // creep adds up and still resets the count.
  if (glm::distance(at, lastProgressAt_) > 0.01f) {
    lastProgressAt_ = at;
    stalledFrames_ = 0;
  } else {
    ++stalledFrames_;
  }
  return false;
}

std::optional<std::vector<fb::Vec2>> planWalkInto(const fb::CharacterController& character, fb::Vec2 from,
                                                  const fb::BoxCollider& zone) {
  const ZonePrint print(zone);
  const std::vector<fb::SolidBox> boxes = character.solidBoxes();
  const float y = character.transform().position().y;
  // Points are tested at the character's present height. The test refers to the local boxes, so
  // the planner must not outlive this function.
  auto blocked = [&](fb::Vec2 p) { return character.overlapsAt(boxes, fb::Vec3(p.x, y, p.y)); };
  PathPlanner planner(floorAround(boxes, from, print.centre()), kCellSize, blocked);
  return planner.plan(from, print.centre(), print.radius(), [&](fb::Vec2 p) { return print.contains(p, kGoalMargin); });
}

bool Walker::plan(fb::CharacterController& character, const fb::BoxCollider& zone) {
  const fb::Vec2 from = floorOf(character.transform().position());
  std::optional<std::vector<fb::Vec2>> way = planWalkInto(character, from, zone);
  zone_ = &zone;
  if (!way) {
    trouble_ = fmt::format("no way on the floor from ({:.2f}, {:.2f}) into {}", from.x, from.y, zone.gameObject().path());
    stop();
    way_.clear();
    return false;
  }
  way_ = std::move(*way);
  next_ = 0;
  segmentStart_ = from;
  stalledFrames_ = 0;
  lastProgressAt_ = from;
  trouble_.clear();
  return true;
}

bool Walker::offCourse(fb::Vec2 at) const { return distanceToSegment(at, segmentStart_, way_[next_]) > kOffCourse; }

std::vector<std::string> Walker::keysToward(fb::Vec2 direction) const {
  if (glm::length(direction) < 1e-6f) return {};
  fb::Vec2 forward, right;
  keyAxes(forward, right);
  const fb::Vec2 wanted = glm::normalize(direction);
  const KeyCombo* best = &kCombos[0];
  // Lies below any dot product of unit vectors, so the first combination is always taken. A later
  // one must lead by more than rounding, so ties stay with the earlier. With forward (0, 1), a
  // wish of (0.6, 0.8) scores 0.8 for w and about 0.99 for w with d, which wins.
  float bestFit = -2;
  for (const KeyCombo& combo : kCombos) {
    const float fit = glm::dot(wanted, glm::normalize(right * combo.horizontal + forward * combo.vertical));
    if (fit > bestFit + 1e-6f) best = &combo, bestFit = fit;
  }
  return best->keys;
}

void Walker::hold(const std::vector<std::string>& keys) {
  // Plays only the changes, releases first: from w to w with d, just d goes down.
  for (const std::string& key : held_)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) input_.play("key " + key + " up");
  for (const std::string& key : keys)
    if (std::find(held_.begin(), held_.end(), key) == held_.end()) input_.play("key " + key + " down");
  held_ = keys;
}

void Walker::stop() {
  hold({});
  way_.clear();
  zone_ = nullptr;
  replans_ = 0;
}

}  // namespace app
