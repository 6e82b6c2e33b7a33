// Textbook A*.
#include "bench/nav/astar_baseline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

namespace mc::bench {

// Returns false with an empty path when either end is outside the grid, the target is blocked or
// it cannot be reached. The start's own cell is not tested, except that it must be inside the
// grid.
bool AStarBaseline::Search(const nav::WalkGrid& grid, nav::GridPoint start, nav::GridPoint target,
                           nav::PathResult& out) {
  out = nav::PathResult{};
  if (!grid.Inside(start.x, start.y) || !grid.Inside(target.x, target.y)) return false;
  // Tested before the target's walkability, so a blocked cell still has a one-cell path to itself,
  // with cost 0 and nothing expanded.
  if (start == target) {
    out.found = true;
    out.cells.push_back(start);
    return true;
  }
  if (!grid.Walkable(target.x, target.y)) return false;
  const int w = grid.width();
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(grid.height());
  // Only a change in the cell count resets the arrays. A 100x50 grid after a 50x100 one reuses
  // them, which works because entries count only when stamped with the current search number.
  if (g_.size() != n) {
    g_.assign(n, 0);
    parent_.assign(n, -1);
    seen_.assign(n, 0);
    closed_.assign(n, 0);
    search_ = 0;
  }
  ++search_;
  auto estimate = [&](int x, int y) {
    const double dx = x - target.x, dy = y - target.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  using Entry = std::pair<double, std::int32_t>;  // f, cell
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  const auto s = static_cast<std::int32_t>(grid.Index(start.x, start.y));
  const auto t = static_cast<std::int32_t>(grid.Index(target.x, target.y));
  g_[static_cast<std::size_t>(s)] = 0;
  parent_[static_cast<std::size_t>(s)] = -1;
  seen_[static_cast<std::size_t>(s)] = search_;
  open.push({estimate(start.x, start.y), s});
  // The directions go round in a circle, so odd indices are the diagonals; the step cost below
  // relies on this through d & 1.
  static constexpr int kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const double sqrt2 = std::sqrt(2.0);
  while (!open.empty()) {
    const std::int32_t c = open.top().second;
    open.pop();
    // A cell is pushed again each time its cost improves, so later copies of a closed cell are
    // dropped here.
    if (closed_[static_cast<std::size_t>(c)] == search_) continue;
    closed_[static_cast<std::size_t>(c)] = search_;
    ++out.expanded;
    // The search stops when the target is popped, not when it is first reached, because a cheaper
    // way to it may still be queued until then.
    if (c == t) break;
    const int cx = c % w, cy = c / w;
    for (int d = 0; d < 8; ++d) {
      const int nx = cx + kDX[d], ny = cy + kDY[d];
      if (!grid.Walkable(nx, ny)) continue;
      const auto nb = static_cast<std::int32_t>(grid.Index(nx, ny));
      if (closed_[static_cast<std::size_t>(nb)] == search_) continue;
      const double ng = g_[static_cast<std::size_t>(c)] + ((d & 1) ? sqrt2 : 1.0);
      if (seen_[static_cast<std::size_t>(nb)] == search_ && ng >= g_[static_cast<std::size_t>(nb)]) continue;
      seen_[static_cast<std::size_t>(nb)] = search_;
      g_[static_cast<std::size_t>(nb)] = ng;
      parent_[static_cast<std::size_t>(nb)] = c;
      open.push({ng + estimate(nx, ny), nb});
    }
  }
  if (closed_[static_cast<std::size_t>(t)] != search_) return false;
  for (std::int32_t c = t; c >= 0; c = parent_[static_cast<std::size_t>(c)]) out.cells.push_back({c % w, c / w});
  std::reverse(out.cells.begin(), out.cells.end());
  for (std::size_t i = 1; i < out.cells.size(); ++i) {
    const bool diag = out.cells[i].x != out.cells[i - 1].x && out.cells[i].y != out.cells[i - 1].y;
    if (diag) ++out.diagonalSteps; else ++out.straightSteps;
  }
  out.found = true;
  // Computed from the step counts instead of the running sum: 3 straight and 2 diagonal steps give
  // 3 + 2 * 1.41421 = 5.82843.
  out.cost = out.straightSteps + out.diagonalSteps * sqrt2;
  return true;
}

}  // namespace mc::bench
