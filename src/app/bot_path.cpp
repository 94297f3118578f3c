/*
 * Finds a walkable way across a rectangle of floor laid out as a grid: A* runs from the
 * character's cell until it closes a cell that passes the goal test, then the chain of cells is
 * thinned to the points where the way bends. The constructor fixes the grid, and plan may be
 * called again on the same planner, since costs and parents are local to each call. What carries
 * over is known_, the remembered answers of the blocked test, so a planner holds good only while
 * the obstacles stand still.
 */
#include "app/bot_path.hpp"

#include <algorithm>
#include <cmath>
#include <queue>

namespace app {

namespace {
// More cells than this and the cells grow, so one plan stays a few milliseconds.
constexpr int kMostCells = 250'000;
constexpr float kDiagonal = 1.41421356f;
}  // namespace

void FloorArea::include(fb::Vec2 point) {
  min = glm::min(min, point);
  max = glm::max(max, point);
}

PathPlanner::PathPlanner(FloorArea area, float cellSize, const PointTest& blocked)
    : area_(area), cell_(cellSize), blocked_(blocked) {
  // An area thinner than one cell is widened to a cell, so there is at least one column and row
  // and the clamps in cellOf have a valid range. A floor of 60 by 60 at 0.1 would need about
  // 360000 cells, so the cell doubles once to 0.2, leaving about 90000.
  const fb::Vec2 size = glm::max(area.max - area.min, fb::Vec2(cellSize));
  while ((size.x / cell_) * (size.y / cell_) > kMostCells) cell_ *= 2;
  columns_ = static_cast<int>(std::ceil(size.x / cell_));
  rows_ = static_cast<int>(std::ceil(size.y / cell_));
  known_.assign(static_cast<std::size_t>(columns_ * rows_), -1);
}

bool PathPlanner::blockedCell(int cell) {
  signed char& known = known_[static_cast<std::size_t>(cell)];
  if (known < 0) known = blocked_(centreOf(cell)) ? 1 : 0;
  return known == 1;
}

int PathPlanner::cellOf(fb::Vec2 point) const {
  const int column = std::clamp(static_cast<int>(std::floor((point.x - area_.min.x) / cell_)), 0, columns_ - 1);
  const int row = std::clamp(static_cast<int>(std::floor((point.y - area_.min.y) / cell_)), 0, rows_ - 1);
  return row * columns_ + column;
}

fb::Vec2 PathPlanner::centreOf(int cell) const {
  return area_.min + fb::Vec2((static_cast<float>(cell % columns_) + 0.5f) * cell_,
                              (static_cast<float>(cell / columns_) + 0.5f) * cell_);
}

std::optional<std::vector<fb::Vec2>> PathPlanner::plan(fb::Vec2 from, fb::Vec2 aim, float aimRadius,
                                                       const PointTest& inGoal) {
  const int start = cellOf(from);
  const auto count = static_cast<std::size_t>(columns_ * rows_);
  std::vector<float> cost(count, INFINITY);
  std::vector<int> cameFrom(count, -1);
  std::vector<char> closed(count, 0);
  auto estimate = [&](int cell) { return std::max(0.f, glm::distance(centreOf(cell), aim) - aimRadius); };
  // Ties go to the cell queued first, so the same floor gives the same way everywhere.
  using Entry = std::tuple<float, long, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  long order = 0;
  cost[static_cast<std::size_t>(start)] = 0;
  open.emplace(estimate(start), order++, start);
  auto free = [&](int column, int row) {
    return column >= 0 && row >= 0 && column < columns_ && row < rows_ && !blockedCell(row * columns_ + column);
  };
  while (!open.empty()) {
    const int cell = std::get<2>(open.top());
    open.pop();
    // A cheaper way to a cell queues it again instead of changing its old entry; the dearer entry
    // surfaces later and is dropped here.
    if (closed[static_cast<std::size_t>(cell)]) continue;
    closed[static_cast<std::size_t>(cell)] = 1;
    // A blocked start may be walked out of, but it does not count as a goal.
    if ((cell != start || !blockedCell(cell)) && inGoal(centreOf(cell))) {
      std::vector<int> cells;
      for (int c = cell; c != -1; c = cameFrom[static_cast<std::size_t>(c)]) cells.push_back(c);
      std::reverse(cells.begin(), cells.end());
      return turningPoints(cells, from);
    }
    const int column = cell % columns_, row = cell / columns_;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dz == 0) || !free(column + dx, row + dz)) continue;
        if (dx != 0 && dz != 0 && (!free(column + dx, row) || !free(column, row + dz))) continue;
        const int next = (row + dz) * columns_ + column + dx;
        const float step = (dx != 0 && dz != 0 ? kDiagonal : 1.f) * cell_;
        const float reached = cost[static_cast<std::size_t>(cell)] + step;
        if (reached >= cost[static_cast<std::size_t>(next)]) continue;
        cost[static_cast<std::size_t>(next)] = reached;
        cameFrom[static_cast<std::size_t>(next)] = cell;
        open.emplace(reached + estimate(next), order++, next);
      }
  }
  return std::nullopt;
}

// Keeps the cells where the way turns, and the last: the character walks straight between them.
std::vector<fb::Vec2> PathPlanner::turningPoints(const std::vector<int>& cells, fb::Vec2 from) const {
  std::vector<fb::Vec2> points;
  for (std::size_t i = 1; i < cells.size(); ++i) {
    const bool last = i + 1 == cells.size();
    const int step = cells[i] - cells[i - 1];
    // With 100 columns, one column over is +1, one row over +100 and the diagonal between them
    // +101, so an equal difference means straight on. Testing last first keeps cells[i + 1] in
    // range.
    if (last || cells[i + 1] - cells[i] != step) points.push_back(centreOf(cells[i]));
  }
  if (points.empty()) points.push_back(cells.size() == 1 ? centreOf(cells[0]) : from);
  return points;
}

}  // namespace app
