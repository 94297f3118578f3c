#pragma once
// The bot's walk planner: a shortest way over the floor around what blocks the character.
#include <functional>
#include <optional>
#include <vector>

#include "platform/math.hpp"

namespace app {

/// A rectangle of the floor, in world x and z.
struct FloorArea {
  fb::Vec2 min{0, 0}, max{0, 0};
  void include(fb::Vec2 point);
};

/// A* over square cells of the floor, each cell free or blocked by where its centre stands
/// (asked only of the cells the search reaches): eight neighbours, diagonals only past two free
/// sides, so the way never cuts a corner.
class PathPlanner {
 public:
  using PointTest = std::function<bool(fb::Vec2)>;
  /// The cells cover `area`; `blocked` says where the character cannot stand.
  PathPlanner(FloorArea area, float cellSize, const PointTest& blocked);

  /// The turning points of a shortest way from `from` to the nearest free cell whose centre
  /// passes `inGoal`, searched towards `aim`, which lies within `aimRadius` of every goal point
  /// (so the search's estimate stays a lower bound). The start cell counts as free, so a
  /// character pressed against a wall can still leave it. Nothing when no goal cell is reachable.
  std::optional<std::vector<fb::Vec2>> plan(fb::Vec2 from, fb::Vec2 aim, float aimRadius, const PointTest& inGoal);

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  int cellOf(fb::Vec2 point) const;
  bool blockedCell(int cell);
  fb::Vec2 centreOf(int cell) const;
  std::vector<fb::Vec2> turningPoints(const std::vector<int>& cells, fb::Vec2 from) const;

  FloorArea area_;
  float cell_;
  int columns_ = 0, rows_ = 0;
  PointTest blocked_;
  std::vector<signed char> known_;  // per cell: -1 not asked yet, else whether it is blocked
};

}  // namespace app
