// The grid path finder: 8-connected, a straight step costs 1 and a diagonal
// step sqrt(2), a diagonal step is allowed even between two blocked cells,
// and the start cell's own walkability is not consulted. The result is the
// cells from the start to the target, both included (one cell when they are
// the same), or nothing when the target is blocked or cannot be reached.
// The paths are as short as A*'s.
//
// The search is jump point search over jump distances precomputed per grid:
// for every cell and each of the eight directions, how far the next jump
// point (or the last cell before a wall) lies. A search expands only jump
// points, and its buffers live with the finder and are reused, so a search
// allocates nothing once the finder has seen a grid of that size.
//
// The finder always sees the grid as it is: every change bumps the grid's
// version, and the next search brings the jump distances up to date
// (rebuilding the rows, columns and diagonals the changed cells lie on).
#pragma once
#include <cstdint>
#include <vector>

namespace mc::nav {

struct GridPoint {
  int x = 0, y = 0;
  bool operator==(const GridPoint&) const = default;
};

// Walkability of W x H cells, row-major (x + y * width).
class WalkGrid {
 public:
  WalkGrid() = default;
  WalkGrid(int width, int height, bool walkable = true);
  int width() const { return width_; }
  int height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Cells outside count as blocked.
  bool Walkable(int x, int y) const { return Inside(x, y) && cells_[Index(x, y)] != 0; }
  void Set(int x, int y, bool walkable);
  void Resize(int width, int height, bool walkable);
  std::uint64_t version() const { return version_; }
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_; }
  const std::vector<std::uint8_t>& cells() const { return cells_; }
  // Cells changed since `version` (all of them after a resize), for finders
  // that keep derived data; false when the log no longer reaches that far.
  bool ChangesSince(std::uint64_t version, std::vector<std::uint32_t>& out) const;
  std::size_t MemoryBytes() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> cells_;
  std::uint64_t version_ = 1;
  std::uint64_t resizedAt_ = 1;
  // Recent single-cell changes: (version after the change, cell index).
  std::vector<std::pair<std::uint64_t, std::uint32_t>> log_;
};

struct PathResult {
  bool found = false;
  std::vector<GridPoint> cells;  // start to target inclusive
  double cost = 0;
  int straightSteps = 0, diagonalSteps = 0;
  int expanded = 0;  // nodes taken from the open list
};

class GridPathFinder {
 public:
  GridPathFinder() = default;
  // Finds a path on `grid`; the finder may be used with any number of grids
  // (it rebuilds its tables when it meets another one or a changed one).
  bool Search(const WalkGrid& grid, GridPoint start, GridPoint target, PathResult& out);
  // Bytes held by the finder's tables and buffers.
  std::size_t MemoryBytes() const;
  // Builds the tables for `grid` now (a search does it when needed).
  void Prepare(const WalkGrid& grid);

 private:
  struct Node;
  void Rebuild(const WalkGrid& grid);
  void Patch(const WalkGrid& grid, const std::vector<std::uint32_t>& changed);
  void ScanLine(const WalkGrid& grid, int x0, int y0, int dir);
  void ScanDiagonal(const WalkGrid& grid, int x0, int y0, int dir);
  bool Run(const WalkGrid& grid, GridPoint start, GridPoint target, PathResult& out);

  const WalkGrid* grid_ = nullptr;
  std::uint64_t version_ = 0;
  int width_ = 0, height_ = 0;
  // Jump distances, 8 per cell (directions N, NE, E, SE, S, SW, W, NW):
  // d > 0 is the distance to a jump point, d <= 0 minus the free run to a wall.
  std::vector<std::int16_t> jump_;
  // Search buffers, stamped per search instead of cleared.
  std::vector<double> g_;
  std::vector<std::int32_t> parent_;
  std::vector<std::int32_t> heapIndex_;
  std::vector<std::uint32_t> stamp_;
  std::vector<std::uint8_t> closed_;
  std::uint32_t search_ = 0;
  std::vector<std::int32_t> heap_;
  std::vector<double> heapKey_;
  std::vector<std::uint32_t> changed_;
};

}  // namespace mc::nav
