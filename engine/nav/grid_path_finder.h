// The grid path finder: 8-connected, a straight step costs 1 and a diagonal
// step sqrt(2), a diagonal step is allowed even between two blocked cells,
// and the start cell's own walkability is not consulted. The result is the
// cells from the start to the target, both included (one cell when they are
// the same), or nothing when the target is blocked or cannot be reached.
// The paths are as short as A*'s.
//
// The search is jump point search over jump distances precomputed per grid
// (for every cell and each of the eight directions, how far the next jump
// point or the last cell before a wall lies), so it expands only jump
// points. Its buffers live with the finder and are reused, so a search
// allocates nothing once the finder has seen a grid of that size.
//
// The finder always sees the grid as it is: every change bumps the grid's
// version, and the next search brings the finder's tables up to date. A few
// changed cells (characters standing in the way for one search) are not
// built into the tables: the grid keeps a journal of its last changes, the
// finder reads the cells that differ from the grid it built its tables for,
// keeps rectangles (zones) around them, and as it searches works out only
// the jumps whose rays meet a zone or a straight jump into one that now ends
// otherwise. Once those cells are as before, the tables are as before too.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace mc::nav {

struct GridPoint {
  int x = 0, y = 0;
  bool operator==(const GridPoint&) const = default;
};

// Walkability of W x H cells, row-major (x + y * width).
class WalkGrid {
 public:
  // The largest side a grid may have (jump distances are 16-bit).
  static constexpr int kMaxSide = 32000;

  WalkGrid();
  WalkGrid(int width, int height, bool walkable = true);
  // A copy is a grid of its own: its changes are journalled apart.
  WalkGrid(const WalkGrid& other);
  WalkGrid& operator=(const WalkGrid& other);
  int width() const { return width_; }
  int height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Cells outside count as blocked.
  bool Walkable(int x, int y) const { return Inside(x, y) && cells_[Index(x, y)] != 0; }
  // Inline: characters block and free cells around every search.
  void Set(int x, int y, bool walkable) {
    if (!Inside(x, y)) return;
    std::uint8_t& c = cells_[Index(x, y)];
    const std::uint8_t v = walkable ? 1 : 0;
    if (c == v) return;
    c = v;
    ++version_;
    if (journal_.empty()) StartJournal();
    journal_[version_ % kJournal] = static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16;
  }
  void Resize(int width, int height, bool walkable);
  std::uint64_t version() const { return version_; }
  // Tells this grid (since its last Resize) from every other one, even one
  // made later at the same address.
  std::uint64_t id() const { return id_; }
  // The last kJournal changes since the last Resize are journalled.
  static constexpr std::uint64_t kJournal = 4096;
  // Calls f(x, y) for the cells whose changes made the versions after
  // `since` up to this one, in order; false without a call when some of
  // them are not journalled.
  template <class F>
  bool ForChangesSince(std::uint64_t since, F&& f) const {
    if (since >= version_) return since == version_;
    if (since < journalFrom_ || version_ - since > kJournal || journal_.empty()) return false;
    for (std::uint64_t v = since + 1; v <= version_; ++v) {
      const std::uint32_t at = journal_[v % kJournal];
      f(static_cast<int>(at & 0xFFFF), static_cast<int>(at >> 16));
    }
    return true;
  }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  const std::vector<std::uint8_t>& cells() const { return cells_; }
  std::size_t MemoryBytes() const { return cells_.capacity(); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> cells_;
  std::uint64_t version_ = 1;
  std::uint64_t id_ = 0;
  void StartJournal();
  std::vector<std::uint32_t> journal_;  // by version % kJournal: x, and y in the high half
  std::uint64_t journalFrom_ = 1;       // versions after this one are journalled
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
  GridPathFinder();
  ~GridPathFinder();
  GridPathFinder(const GridPathFinder&) = delete;
  GridPathFinder& operator=(const GridPathFinder&) = delete;

  // Finds a path on `grid`; the finder may be used with any number of grids
  // (it rebuilds its tables when it meets another one or a changed one).
  // Returns out.found.
  bool Search(const WalkGrid& grid, GridPoint start, GridPoint target, PathResult& out);
  // Builds the tables for `grid` now (a search does it when needed).
  void Prepare(const WalkGrid& grid);
  // Bytes held by the finder's tables and buffers.
  std::size_t MemoryBytes() const;
  // How often the whole tables were built (a few changed cells are not).
  int Builds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mc::nav
