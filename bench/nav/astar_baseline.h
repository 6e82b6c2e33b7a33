// The baseline the fast path finder is measured against: textbook A* with a
// binary heap (std::priority_queue, stale entries skipped when popped), the
// straight-line estimate, 8-connected moves of cost 1 and sqrt(2), diagonal
// steps allowed between two blocked cells, the start's walkability not
// consulted. Its per-cell arrays are kept between searches and stamped per
// search, so it pays no set-up per search either.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/nav/grid_path_finder.h"

namespace mc::bench {

class AStarBaseline {
 public:
  bool Search(const nav::WalkGrid& grid, nav::GridPoint start, nav::GridPoint target, nav::PathResult& out);

 private:
  std::vector<double> g_;
  std::vector<std::int32_t> parent_;
  std::vector<std::uint32_t> seen_, closed_;
  std::uint32_t search_ = 0;
};

}  // namespace mc::bench
