// Jump point search over precomputed jump distances.
//
// Moves: all eight from any cell into any walkable cell (a diagonal step may
// pass between two blocked cells). Under these moves a node reached by a
// straight step d has a forced neighbour diagonal(d, p) when the cell beside
// it, p, is blocked; a node reached by a diagonal step with components h and
// v has a forced neighbour diagonal(v, -h) when the cell at -h is blocked
// (and diagonal(h, -v) when the cell at -v is). A jump point is a cell with a
// forced neighbour, and, for diagonal travel, also a cell from which a
// straight jump along either component reaches a jump point.
//
// Cells are kept in a grid with a blocked border one cell wide, so every
// neighbour of an inner cell has an index and no bounds are tested.
#include "engine/nav/grid_path_finder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mc::nav {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// Directions N, NE, E, SE, S, SW, W, NW with y growing downwards (rows).
constexpr int kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

constexpr int Wrap(int d) { return d & 7; }
constexpr bool Diagonal(int d) { return (d & 1) != 0; }

int DirOf(int dx, int dy) {
  for (int d = 0; d < 8; ++d)
    if (kDX[d] == dx && kDY[d] == dy) return d;
  return -1;
}

int Sign(int v) { return (v > 0) - (v < 0); }

double Octile(int dx, int dy) {
  dx = std::abs(dx);
  dy = std::abs(dy);
  return dx > dy ? dx + (kSqrt2 - 1) * dy : dy + (kSqrt2 - 1) * dx;
}

}  // namespace

// ------------------------------------------------------------ grid

namespace {
std::atomic<std::uint64_t> nextGridId{1};
}  // namespace

WalkGrid::WalkGrid() : id_(nextGridId.fetch_add(1)) {}

WalkGrid::WalkGrid(int width, int height, bool walkable) { Resize(width, height, walkable); }

WalkGrid::WalkGrid(const WalkGrid& other)
    : width_(other.width_), height_(other.height_), cells_(other.cells_), version_(other.version_ + 1),
      id_(nextGridId.fetch_add(1)), journalFrom_(version_) {}

WalkGrid& WalkGrid::operator=(const WalkGrid& other) {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  cells_ = other.cells_;
  version_ = std::max(version_, other.version_) + 1;
  id_ = nextGridId.fetch_add(1);
  journalFrom_ = version_;
  journal_.clear();
  return *this;
}

void WalkGrid::Resize(int width, int height, bool walkable) {
  width_ = std::clamp(width, 0, kMaxSide);
  height_ = std::clamp(height, 0, kMaxSide);
  cells_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), walkable ? 1 : 0);
  ++version_;
  journalFrom_ = version_;
  id_ = nextGridId.fetch_add(1);
}

void WalkGrid::StartJournal() { journal_.assign(kJournal, 0); }

// ------------------------------------------------------------ finder

struct GridPathFinder::Impl {
  const WalkGrid* grid = nullptr;
  std::uint64_t gridId = 0;
  std::uint64_t version = 0;
  int w = 0, h = 0, pw = 0;  // inner size and padded row length
  int off[8] = {};
  std::vector<std::uint8_t> walk;   // padded; the grid as it is now
  std::vector<std::int16_t> jump;   // 8 per padded cell
  // The grid the tables were built for, and the cells that differ from it
  // now (changed since the build). The tables stay as built; around the
  // changed cells lie zones, and a jump whose ray meets one is evaluated
  // there while searching (JS, JD).
  std::vector<std::uint8_t> baseWalk;
  std::vector<std::uint8_t> changed;  // per padded cell: differs from baseWalk
  struct Change { std::int32_t p; int x, y; };
  std::vector<Change> changes;  // those cells
  bool overlay = false;  // some cell differs
  bool opened = false;   // some cell blocked in the build is walkable now
  int unchangedSearches = 0;  // searches in a row with the same changed cells
  // A zone: a rectangle of inner cells holding every cell within one step of
  // some changed cells. Outside all zones a cell's walkability and forced
  // neighbours are as built, so a straight entry there differs from the
  // built one only when its ray reaches a zone, and then by what lies from
  // the zone on: the entry of the cell just before the zone on that line,
  // kept per zone, row or column, and direction (worked out when first asked
  // for, and kept while the changed cells stay).
  struct Zone {
    int x0, y0, x1, y1;  // inclusive
    // Its chains (see Chain): E, W per row, then S, N per column; the first
    // one's flag in chainKnown and the first value in chainValues.
    int chains, values;
  };
  // More zones than this cost the search more than building the tables anew.
  static constexpr std::size_t kMaxZones = 32;
  std::vector<Zone> zones;
  // Per row and per column: whether some zone spans it (most straight jumps
  // pass every zone by).
  std::vector<std::uint8_t> rowZoned, colZoned;
  mutable std::vector<std::uint8_t> chainKnown;
  mutable std::vector<std::int32_t> chainValues;

  // Forced-neighbour rules per arrival direction: when the cell at
  // `blocked` is blocked, `forced` is examined as well.
  struct Rule { int blocked, forced; };
  Rule rules[8][2] = {};

  // Blocks: the walkable cells split into biconnected blocks, joined at the
  // cells whose removal would cut the grid (cut cells). A shortest path
  // never leaves the blocks on the way between its ends in the tree of
  // blocks and cut cells, so a search only enters those.
  // Tree nodes: blocks 0..blocks-1, then one node per cut cell.
  int blocks = 0;
  std::vector<std::int32_t> treeNode;   // per padded cell; -1 when blocked
  std::vector<std::int32_t> treeParent, treeDepth, treeComp;
  std::vector<std::uint32_t> treeStamp;
  std::vector<std::int32_t> cutFirst, cutBlocks;  // blocks of each cut cell (CSR)
  bool pruning = false;

  // Search state, stamped per search.
  std::vector<double> g, f;
  std::vector<std::int32_t> parent, heapPos;
  std::vector<std::uint32_t> stamp;
  std::vector<std::uint8_t> arrival;  // direction a node was reached by; 8 = the start
  std::vector<std::int32_t> heap;
  std::vector<std::int32_t> chain;
  std::uint32_t search = 0;

  Impl() {
    for (int d = 0; d < 8; ++d) {
      if (!Diagonal(d)) {
        // Straight: the two cells beside the node.
        rules[d][0] = {Wrap(d + 2), Wrap(d + 1)};
        rules[d][1] = {Wrap(d - 2), Wrap(d - 1)};
      } else {
        // Diagonal with components a = d - 1 and b = d + 1: a blocked cell
        // behind one component forces the diagonal of the other and that side.
        const int a = Wrap(d - 1), b = Wrap(d + 1);
        rules[d][0] = {Wrap(b + 4), DirOf(kDX[a] + kDX[Wrap(b + 4)], kDY[a] + kDY[Wrap(b + 4)])};
        rules[d][1] = {Wrap(a + 4), DirOf(kDX[b] + kDX[Wrap(a + 4)], kDY[b] + kDY[Wrap(a + 4)])};
      }
    }
  }

  int Pad(int x, int y) const { return (x + 1) + (y + 1) * pw; }
  int X(int p) const { return p % pw - 1; }
  int Y(int p) const { return p / pw - 1; }

  bool Forced(int n, int d) const {
    for (const Rule& r : rules[d])
      if (!walk[static_cast<std::size_t>(n + off[r.blocked])] && walk[static_cast<std::size_t>(n + off[r.forced])])
        return true;
    return false;
  }

  std::int16_t& J(int p, int d) { return jump[static_cast<std::size_t>(p) * 8 + static_cast<std::size_t>(d)]; }
  std::int16_t J(int p, int d) const { return jump[static_cast<std::size_t>(p) * 8 + static_cast<std::size_t>(d)]; }

  int builds = 0;

  void Build(const WalkGrid& gr) {
    ++builds;
    grid = &gr;
    gridId = gr.id();
    version = gr.version();
    w = gr.width();
    h = gr.height();
    pw = w + 2;
    const std::size_t n = static_cast<std::size_t>(pw) * static_cast<std::size_t>(h + 2);
    for (int d = 0; d < 8; ++d) off[d] = kDX[d] + kDY[d] * pw;
    walk.assign(n, 0);
    const auto& cells = gr.cells();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) walk[static_cast<std::size_t>(Pad(x, y))] = cells[gr.Index(x, y)] ? 1 : 0;
    jump.assign(n * 8, 0);
    if (g.size() != n) {
      g.assign(n, 0);
      f.assign(n, 0);
      parent.assign(n, -1);
      heapPos.assign(n, -1);
      stamp.assign(n, 0);
      arrival.assign(n, 8);
      search = 0;
    }
    // Straight directions first: the diagonal tables read them.
    for (int d : {0, 2, 4, 6, 1, 3, 5, 7}) BuildDirection(d);
    BuildBlocks();
    baseWalk = walk;
    changed.assign(n, 0);
    changes.clear();
    overlay = opened = false;
    unchangedSearches = 0;
    zones.clear();
    rowZoned.assign(static_cast<std::size_t>(h), 0);
    colZoned.assign(static_cast<std::size_t>(w), 0);
  }

  // Brings the tables to the grid's current cells through its journal;
  // false when that cannot be done locally (then the caller rebuilds).
  bool CatchUp(const WalkGrid& gr) {
    const auto& cells = gr.cells();
    // Without branches on the cells' states: characters come and go in
    // no order a predictor learns.
    std::size_t count = changes.size();
    changes.resize(count + static_cast<std::size_t>(gr.version() - std::min(version, gr.version())));
    const bool journalled = gr.ForChangesSince(version, [&](int x, int y) {
      const std::size_t p = static_cast<std::size_t>(Pad(x, y));
      const std::uint8_t now = cells[gr.Index(x, y)] ? 1 : 0;
      const std::uint8_t differs = now ^ baseWalk[p], was = changed[p];
      walk[p] = now;
      changed[p] = differs;
      changes[count] = {static_cast<std::int32_t>(p), x, y};
      count += differs & (was ^ 1);
    });
    if (!journalled) return false;
    version = gr.version();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Change c = changes[i];
      changes[kept] = c;
      kept += changed[static_cast<std::size_t>(c.p)];
    }
    changes.resize(kept);
    // Past this many the whole build is cheaper than the zones around them.
    if (changes.size() > 64 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) / 256) return false;
    return MakeZones();
  }

  // The zones around the changed cells: each cell's 3 x 3 block joins a zone
  // it overlaps or touches (zones may come to overlap: that costs a little
  // time, never a wrong entry). False past kMaxZones.
  bool MakeZones() {
    for (const Zone& o : zones) {
      std::fill(rowZoned.begin() + o.y0, rowZoned.begin() + o.y1 + 1, 0);
      std::fill(colZoned.begin() + o.x0, colZoned.begin() + o.x1 + 1, 0);
    }
    zones.clear();
    overlay = !changes.empty();
    opened = false;
    if (!overlay) return true;
    // The zone being grown is kept apart from the list: a character's cells
    // come one after another and nearly all join it.
    Zone z{w, h, -1, -1, 0, 0};
    std::size_t at = 0;
    std::uint8_t open = 0;
    for (const Change& c : changes) {
      open |= walk[static_cast<std::size_t>(c.p)];
      const int x0 = std::max(0, c.x - 1), x1 = std::min(w - 1, c.x + 1);
      const int y0 = std::max(0, c.y - 1), y1 = std::min(h - 1, c.y + 1);
      auto touches = [&](const Zone& o) { return x0 <= o.x1 + 1 && x1 >= o.x0 - 1 && y0 <= o.y1 + 1 && y1 >= o.y0 - 1; };
      if (z.x1 < 0 || !touches(z)) {
        if (z.x1 >= 0) zones[at] = z;
        at = zones.size();
        for (std::size_t i = 0; i < zones.size(); ++i)
          if (touches(zones[i])) {
            at = i;
            break;
          }
        if (at == zones.size()) {
          if (zones.size() == kMaxZones) return false;
          zones.push_back({x0, y0, x1, y1, 0, 0});
        }
        z = zones[at];
      }
      z.x0 = std::min(z.x0, x0);
      z.x1 = std::max(z.x1, x1);
      z.y0 = std::min(z.y0, y0);
      z.y1 = std::max(z.y1, y1);
    }
    zones[at] = z;
    opened = open != 0;
    std::size_t chains = 0, values = 0;
    for (Zone& o : zones) {
      const std::size_t rows = static_cast<std::size_t>(o.y1 - o.y0 + 1), cols = static_cast<std::size_t>(o.x1 - o.x0 + 1);
      o.chains = static_cast<int>(chains);
      o.values = static_cast<int>(values);
      chains += 2 * (rows + cols);
      values += 2 * rows * (cols + 1) + 2 * cols * (rows + 1);
    }
    chainKnown.assign(chains, 0);
    for (const Zone& o : zones) {
      std::fill(rowZoned.begin() + o.y0, rowZoned.begin() + o.y1 + 1, 1);
      std::fill(colZoned.begin() + o.x0, colZoned.begin() + o.x1 + 1, 1);
    }
    if (chainValues.size() < values) chainValues.resize(values);
    return true;
  }

  static int Compose(int total, int e) { return e > 0 ? total + e : e - total; }

  // Zone z's chain for direction d (straight) on the row or column `line`
  // through it: the current grid's entries from the cell just before the
  // zone to its last cell, worked out from the far end the first time it is
  // asked for (a chain stays while the changed cells stay).
  const std::int32_t* Chain(const Zone& z, int line, int d) const {
    const int rows = z.y1 - z.y0 + 1, cols = z.x1 - z.x0 + 1;
    const bool horizontal = kDX[d] != 0;
    const int id = horizontal ? 2 * (line - z.y0) + (d == 6 ? 1 : 0) : 2 * rows + 2 * (line - z.x0) + (d == 0 ? 1 : 0);
    const int len = (horizontal ? cols : rows) + 1;
    std::int32_t* v = &chainValues[static_cast<std::size_t>(z.values) +
                                   (horizontal ? static_cast<std::size_t>(id) * static_cast<std::size_t>(len)
                                               : static_cast<std::size_t>(2 * rows) * static_cast<std::size_t>(cols + 1) +
                                                     static_cast<std::size_t>(id - 2 * rows) * static_cast<std::size_t>(len))];
    std::uint8_t& known = chainKnown[static_cast<std::size_t>(z.chains + id)];
    if (known) return v;
    known = 1;
    // The entry cell, then the cells along d.
    int x = 0, y = 0;
    switch (d) {
      case 2: x = z.x0 - 1; y = line; break;
      case 6: x = z.x1 + 1; y = line; break;
      case 4: x = line; y = z.y0 - 1; break;
      default: x = line; y = z.y1 + 1; break;
    }
    const int p0 = Pad(x, y);
    const int fx = x + kDX[d] * (len - 1), fy = y + kDY[d] * (len - 1);
    int next = p0 + off[d] * (len - 1);
    v[len - 1] = JS(next, fx, fy, d);  // past this zone
    for (int i = len - 2; i >= 0; --i) {
      const int e = v[i + 1];
      v[i] = !walk[static_cast<std::size_t>(next)] ? 0 : Forced(next, d) ? 1 : e > 0 ? e + 1 : e - 1;
      next -= off[d];
    }
    return v;
  }
  // Whether the cells before zone z on `line`, whose built rays in
  // direction d reach the zone, now see a jump point where the build saw
  // none or the other way round (a diagonal jump stops at them or passes).
  bool Turned(const Zone& z, int line, int d) const {
    int x = 0, y = 0;
    switch (d) {
      case 2: x = z.x0 - 1; y = line; break;
      case 6: x = z.x1 + 1; y = line; break;
      case 4: x = line; y = z.y0 - 1; break;
      default: x = line; y = z.y1 + 1; break;
    }
    return (Chain(z, line, d)[0] > 0) != (J(Pad(x, y), d) > 0);
  }

  // The straight entry J(p, d) of the current grid, (x, y) being the cell
  // p: the built entry where its ray ends before the nearest zone on its
  // line, else taken from the zone's chain.
  int JS(int p, int x, int y, int d) const {
    const bool horizontal = kDX[d] != 0;
    const int step = horizontal ? kDX[d] : kDY[d];
    const int line = horizontal ? y : x, along = horizontal ? x : y;
    if (!(horizontal ? rowZoned : colZoned)[static_cast<std::size_t>(line)]) return J(p, d);
    // The nearest zone on this line with cells ahead, and its distance.
    const Zone* nearest = nullptr;
    int dist = 0;
    for (const Zone& z : zones) {
      int lo, hi;
      if (horizontal) {
        if (line < z.y0 || line > z.y1) continue;
        lo = z.x0;
        hi = z.x1;
      } else {
        if (line < z.x0 || line > z.x1) continue;
        lo = z.y0;
        hi = z.y1;
      }
      if (((step > 0 ? hi : lo) - along) * step < 1) continue;  // all of it behind
      const int near = ((step > 0 ? lo : hi) - along) * step;
      if (!nearest || near < dist) {
        nearest = &z;
        dist = near;
      }
    }
    if (!nearest) return J(p, d);
    // In the zone or just before it: its chain holds the entry.
    if (dist <= 1) return Chain(*nearest, line, d)[1 - dist];
    const int e = J(p, d);
    if ((e > 0 ? e : 1 - e) < dist) return e;
    return Compose(dist - 1, Chain(*nearest, line, d)[0]);
  }

  // The diagonal entry J(p, d) of the current grid. Outside the zones a
  // cell on the built ray can differ from the build only where a straight
  // component's entry there turned (Turned); inside one it is evaluated.
  // Up to the nearest such cell the built entry holds; there the ray is
  // evaluated and goes on.
  int JD(int p, int px, int py, int d) const {
    const int dx = kDX[d], dy = kDY[d];
    const int a = Wrap(d - 1), b = Wrap(d + 1);
    const int across = dx > 0 ? 2 : 6, upDown = dy > 0 ? 4 : 0;  // the components
    int x = px, y = py, cur = p, total = 0;
    for (;;) {
      const int e = J(cur, d);
      const int end = e > 0 ? e : 1 - e;  // the jump point, or the blocked cell
      int k = end + 1;                     // the nearest cell to evaluate
      for (const Zone& z : zones) {
        // The steps along the ray at which it is in the zone's columns, and
        // in its rows.
        const int c0 = dx > 0 ? z.x0 - x : x - z.x1, c1 = dx > 0 ? z.x1 - x : x - z.x0;
        const int r0 = dy > 0 ? z.y0 - y : y - z.y1, r1 = dy > 0 ? z.y1 - y : y - z.y0;
        if (c1 < 1 || r1 < 1 || (c0 >= k && r0 >= k)) continue;
        const int in = std::max({c0, r0, 1});
        if (in <= std::min({c1, r1, k - 1})) k = in;
        // In its rows before its columns: the horizontal component's rays
        // head for the zone; in its columns before its rows, the vertical's.
        for (int i = std::max(r0, 1), stop = std::min({r1, c0 - 1, k - 1}); i <= stop; ++i) {
          const int je = J(cur + off[d] * i, across);
          if ((je > 0 ? je : 1 - je) >= c0 - i && Turned(z, y + dy * i, across)) {
            k = i;
            break;
          }
        }
        for (int i = std::max(c0, 1), stop = std::min({c1, r0 - 1, k - 1}); i <= stop; ++i) {
          const int je = J(cur + off[d] * i, upDown);
          if ((je > 0 ? je : 1 - je) >= r0 - i && Turned(z, x + dx * i, upDown)) {
            k = i;
            break;
          }
        }
      }
      if (k > end) return Compose(total, e);
      cur += off[d] * k;
      x += dx * k;
      y += dy * k;
      total += k;
      if (!walk[static_cast<std::size_t>(cur)]) return -(total - 1);
      if (Forced(cur, d) || JS(cur, x, y, a) > 0 || JS(cur, x, y, b) > 0) return total;
    }
  }

  // Biconnected blocks by Tarjan's depth-first search, made iterative: a
  // cell's `low` is the earliest discovery reachable from its subtree by one
  // back edge; a child whose low does not reach above its parent closes a
  // block (the cells on the stack down to the child, and the parent).
  void BuildBlocks() {
    const std::size_t n = walk.size();
    std::vector<std::int32_t> disc(n, 0), low(n, 0), up(n, -1), home(n, -1);
    std::vector<std::pair<std::int32_t, std::int32_t>> joins;  // (cut candidate, block)
    std::vector<std::int32_t> cellStack;
    struct Frame { std::int32_t v; int next; };
    std::vector<Frame> frames;
    std::int32_t time = 0;
    blocks = 0;
    for (std::size_t r = 0; r < n; ++r) {
      if (!walk[r] || disc[r]) continue;
      const auto root = static_cast<std::int32_t>(r);
      disc[r] = low[r] = ++time;
      cellStack.push_back(root);
      frames.push_back({root, 0});
      while (!frames.empty()) {
        Frame& fr = frames.back();
        const std::int32_t v = fr.v;
        if (fr.next < 8) {
          const std::int32_t nb = v + off[fr.next++];
          const std::size_t nbi = static_cast<std::size_t>(nb);
          if (!walk[nbi]) continue;
          if (!disc[nbi]) {
            up[nbi] = v;
            disc[nbi] = low[nbi] = ++time;
            cellStack.push_back(nb);
            frames.push_back({nb, 0});
          } else if (nb != up[static_cast<std::size_t>(v)]) {
            low[static_cast<std::size_t>(v)] = std::min(low[static_cast<std::size_t>(v)], disc[nbi]);
          }
          continue;
        }
        frames.pop_back();
        if (frames.empty()) break;
        const std::int32_t u = frames.back().v;
        const std::size_t ui = static_cast<std::size_t>(u), vi = static_cast<std::size_t>(v);
        low[ui] = std::min(low[ui], low[vi]);
        if (low[vi] >= disc[ui]) {
          const std::int32_t b = blocks++;
          for (;;) {
            const std::int32_t c = cellStack.back();
            cellStack.pop_back();
            home[static_cast<std::size_t>(c)] = b;
            if (c == v) break;
          }
          joins.push_back({u, b});
        }
      }
      // The root is left on the stack: alone it is a block of its own.
      cellStack.pop_back();
      if (home[r] < 0 && (joins.empty() || joins.back().first != root)) home[r] = blocks++;
    }
    // Every cell's blocks: the one it closed with, and those it joined.
    std::vector<std::int32_t> count(n, 0);
    for (std::size_t c = 0; c < n; ++c)
      if (walk[c] && home[c] >= 0) ++count[c];
    for (auto& [c, b] : joins) ++count[static_cast<std::size_t>(c)];
    treeNode.assign(n, -1);
    cutFirst.assign(1, 0);
    cutBlocks.clear();
    std::vector<std::vector<std::int32_t>> cutOf;  // per cut cell, while building
    std::vector<std::int32_t> cutIndex(n, -1);
    for (std::size_t c = 0; c < n; ++c) {
      if (!walk[c]) continue;
      if (count[c] == 1 && home[c] >= 0) {
        treeNode[c] = home[c];
      } else {
        cutIndex[c] = static_cast<std::int32_t>(cutOf.size());
        cutOf.emplace_back();
        if (home[c] >= 0) cutOf.back().push_back(home[c]);
      }
    }
    for (auto& [c, b] : joins) {
      const std::int32_t k = cutIndex[static_cast<std::size_t>(c)];
      if (k >= 0) cutOf[static_cast<std::size_t>(k)].push_back(b);
      else treeNode[static_cast<std::size_t>(c)] = b;  // joined its only block as the root
    }
    const int cuts = static_cast<int>(cutOf.size());
    for (std::size_t c = 0; c < n; ++c)
      if (cutIndex[c] >= 0) treeNode[c] = blocks + cutIndex[c];
    for (auto& list : cutOf) {
      cutBlocks.insert(cutBlocks.end(), list.begin(), list.end());
      cutFirst.push_back(static_cast<std::int32_t>(cutBlocks.size()));
    }
    // The tree: cut cells joined to their blocks; rooted per component.
    const int nodes = blocks + cuts;
    std::vector<std::int32_t> adjFirst(static_cast<std::size_t>(nodes) + 1, 0), adj;
    for (int k = 0; k < cuts; ++k)
      for (int i = cutFirst[static_cast<std::size_t>(k)]; i < cutFirst[static_cast<std::size_t>(k) + 1]; ++i) {
        ++adjFirst[static_cast<std::size_t>(cutBlocks[static_cast<std::size_t>(i)]) + 1];
        ++adjFirst[static_cast<std::size_t>(blocks + k) + 1];
      }
    for (int i = 0; i < nodes; ++i) adjFirst[static_cast<std::size_t>(i) + 1] += adjFirst[static_cast<std::size_t>(i)];
    adj.assign(static_cast<std::size_t>(adjFirst.back()), 0);
    std::vector<std::int32_t> fill(adjFirst.begin(), adjFirst.end() - 1);
    for (int k = 0; k < cuts; ++k)
      for (int i = cutFirst[static_cast<std::size_t>(k)]; i < cutFirst[static_cast<std::size_t>(k) + 1]; ++i) {
        const std::int32_t b = cutBlocks[static_cast<std::size_t>(i)];
        adj[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = blocks + k;
        adj[static_cast<std::size_t>(fill[static_cast<std::size_t>(blocks + k)]++)] = b;
      }
    treeParent.assign(static_cast<std::size_t>(nodes), -1);
    treeDepth.assign(static_cast<std::size_t>(nodes), -1);
    treeComp.assign(static_cast<std::size_t>(nodes), -1);
    treeStamp.assign(static_cast<std::size_t>(nodes), 0);
    std::vector<std::int32_t> queue;
    int comps = 0;
    for (int r = 0; r < nodes; ++r) {
      if (treeDepth[static_cast<std::size_t>(r)] >= 0) continue;
      treeDepth[static_cast<std::size_t>(r)] = 0;
      treeComp[static_cast<std::size_t>(r)] = comps;
      queue.assign(1, r);
      for (std::size_t q = 0; q < queue.size(); ++q) {
        const std::int32_t a = queue[q];
        for (int i = adjFirst[static_cast<std::size_t>(a)]; i < adjFirst[static_cast<std::size_t>(a) + 1]; ++i) {
          const std::int32_t b = adj[static_cast<std::size_t>(i)];
          if (treeDepth[static_cast<std::size_t>(b)] >= 0) continue;
          treeDepth[static_cast<std::size_t>(b)] = treeDepth[static_cast<std::size_t>(a)] + 1;
          treeParent[static_cast<std::size_t>(b)] = a;
          treeComp[static_cast<std::size_t>(b)] = comps;
          queue.push_back(b);
        }
      }
      ++comps;
    }
  }

  // Marks the tree path between the nodes of two cells; false when they lie
  // in different components (no path at all).
  bool MarkWay(int s, int t) {
    std::int32_t a = treeNode[static_cast<std::size_t>(s)], b = treeNode[static_cast<std::size_t>(t)];
    if (treeComp[static_cast<std::size_t>(a)] != treeComp[static_cast<std::size_t>(b)]) return false;
    auto mark = [&](std::int32_t x) { treeStamp[static_cast<std::size_t>(x)] = search; };
    while (treeDepth[static_cast<std::size_t>(a)] > treeDepth[static_cast<std::size_t>(b)]) { mark(a); a = treeParent[static_cast<std::size_t>(a)]; }
    while (treeDepth[static_cast<std::size_t>(b)] > treeDepth[static_cast<std::size_t>(a)]) { mark(b); b = treeParent[static_cast<std::size_t>(b)]; }
    while (a != b) {
      mark(a);
      mark(b);
      a = treeParent[static_cast<std::size_t>(a)];
      b = treeParent[static_cast<std::size_t>(b)];
    }
    mark(a);
    return true;
  }

  // A cell the search may enter.
  bool Allowed(int c) const {
    const std::int32_t node = treeNode[static_cast<std::size_t>(c)];
    if (treeStamp[static_cast<std::size_t>(node)] == search) return true;
    if (node < blocks) return false;
    const std::size_t k = static_cast<std::size_t>(node - blocks);
    for (std::int32_t i = cutFirst[k]; i < cutFirst[k + 1]; ++i)
      if (treeStamp[static_cast<std::size_t>(cutBlocks[static_cast<std::size_t>(i)])] == search) return true;
    return false;
  }

  // Each cell's entry is made from the entry of the cell one step along d,
  // so cells are visited against d.
  void BuildDirection(int d) {
    const int dx = kDX[d], dy = kDY[d];
    const int y0 = dy > 0 ? h - 1 : 0, y1 = dy > 0 ? -1 : h, ys = dy > 0 ? -1 : 1;
    const int x0 = dx > 0 ? w - 1 : 0, x1 = dx > 0 ? -1 : w, xs = dx > 0 ? -1 : 1;
    const bool diag = Diagonal(d);
    const int a = Wrap(d - 1), b = Wrap(d + 1);
    for (int y = y0; y != y1; y += ys) {
      for (int x = x0; x != x1; x += xs) {
        const int p = Pad(x, y);
        const int next = p + off[d];
        std::int16_t e;
        if (!walk[static_cast<std::size_t>(next)]) {
          e = 0;
        } else if (Forced(next, d) || (diag && (J(next, a) > 0 || J(next, b) > 0))) {
          e = 1;
        } else {
          const std::int16_t ne = J(next, d);
          e = static_cast<std::int16_t>(ne > 0 ? ne + 1 : ne - 1);
        }
        J(p, d) = e;
      }
    }
  }

  // ---- open list: a binary heap of node indices on (f, larger g first)

  bool Less(int a, int b) const {
    const double fa = f[static_cast<std::size_t>(a)], fb = f[static_cast<std::size_t>(b)];
    if (fa != fb) return fa < fb;
    return g[static_cast<std::size_t>(a)] > g[static_cast<std::size_t>(b)];
  }
  void Place(int i, int node) {
    heap[static_cast<std::size_t>(i)] = node;
    heapPos[static_cast<std::size_t>(node)] = i;
  }
  void SiftUp(int i) {
    const int node = heap[static_cast<std::size_t>(i)];
    while (i > 0) {
      const int up = (i - 1) / 2;
      const int other = heap[static_cast<std::size_t>(up)];
      if (!Less(node, other)) break;
      Place(i, other);
      i = up;
    }
    Place(i, node);
  }
  void SiftDown(int i) {
    const int size = static_cast<int>(heap.size());
    const int node = heap[static_cast<std::size_t>(i)];
    for (;;) {
      int c = 2 * i + 1;
      if (c >= size) break;
      if (c + 1 < size && Less(heap[static_cast<std::size_t>(c + 1)], heap[static_cast<std::size_t>(c)])) ++c;
      if (!Less(heap[static_cast<std::size_t>(c)], node)) break;
      Place(i, heap[static_cast<std::size_t>(c)]);
      i = c;
    }
    Place(i, node);
  }
  void Push(int node) {
    heap.push_back(node);
    SiftUp(static_cast<int>(heap.size()) - 1);
  }
  int Pop() {
    const int top = heap.front();
    const int last = heap.back();
    heap.pop_back();
    heapPos[static_cast<std::size_t>(top)] = -1;  // closed
    if (!heap.empty()) {
      heap.front() = last;
      SiftDown(0);
    }
    return top;
  }

  // ---- the search

  void Relax(int from, int to, int dir, double cost, int tx, int ty) {
    const std::size_t t = static_cast<std::size_t>(to);
    const double ng = g[static_cast<std::size_t>(from)] + cost;
    if (stamp[t] != search) {
      if (pruning && !Allowed(to)) return;
      stamp[t] = search;
      g[t] = ng;
      f[t] = ng + Octile(tx - X(to), ty - Y(to));
      parent[t] = from;
      arrival[t] = static_cast<std::uint8_t>(dir);
      Push(to);
      return;
    }
    if (heapPos[t] < 0 || ng >= g[t]) return;  // closed, or no better
    f[t] -= g[t] - ng;
    g[t] = ng;
    parent[t] = from;
    arrival[t] = static_cast<std::uint8_t>(dir);
    SiftUp(heapPos[t]);
  }

  void Expand(int c, int tx, int ty) {
    const int cx = X(c), cy = Y(c);
    const int came = arrival[static_cast<std::size_t>(c)];
    unsigned mask;
    if (came == 8) {
      mask = 0xFF;
    } else if (!Diagonal(came)) {
      mask = 1u << came;
    } else {
      mask = (1u << came) | (1u << Wrap(came - 1)) | (1u << Wrap(came + 1));
    }
    if (came != 8)
      for (const Rule& r : rules[came])
        if (!walk[static_cast<std::size_t>(c + off[r.blocked])]) mask |= 1u << r.forced;

    for (int d = 0; d < 8; ++d) {
      if (!(mask & (1u << d))) continue;
      int e;
      if (!overlay) e = J(c, d);
      else if (Diagonal(d)) e = JD(c, cx, cy, d);
      else if ((kDX[d] != 0 ? rowZoned[static_cast<std::size_t>(cy)] : colZoned[static_cast<std::size_t>(cx)]) == 0) e = J(c, d);
      else e = JS(c, cx, cy, d);
      const int run = e > 0 ? e : -e;
      if (run == 0) continue;
      const int dx = kDX[d], dy = kDY[d];
      if (!Diagonal(d)) {
        // The target on this line within reach ends the jump there.
        const int along = dx != 0 ? (tx - cx) * dx : (ty - cy) * dy;
        const bool inLine = dx != 0 ? ty == cy : tx == cx;
        if (inLine && along > 0 && along <= run) {
          Relax(c, Pad(tx, ty), d, along, tx, ty);
        } else if (e > 0) {
          Relax(c, c + off[d] * e, d, e, tx, ty);
        }
      } else {
        const int ax = (tx - cx) * dx, ay = (ty - cy) * dy;
        if (ax > 0 && ay > 0) {
          const int k = std::min(ax, ay);
          if (k <= run) {
            // The cell on the diagonal that shares the target's row or column.
            Relax(c, c + off[d] * k, d, k * kSqrt2, tx, ty);
            continue;
          }
        }
        if (e > 0) Relax(c, c + off[d] * e, d, e * kSqrt2, tx, ty);
      }
    }
  }

  bool Run(GridPoint start, GridPoint target, PathResult& out) {
    if (++search == 0) {  // the stamps wrapped: start them afresh
      std::fill(stamp.begin(), stamp.end(), 0);
      std::fill(treeStamp.begin(), treeStamp.end(), 0);
      search = 1;
    }
    heap.clear();
    const int s = Pad(start.x, start.y), t = Pad(target.x, target.y);
    // A blocked start belongs to no block: search without the restriction.
    // The blocks are those of the built grid: cells blocked since only take
    // paths away, so a shortest path still keeps to the blocks between its
    // ends; a cell opened since may join blocks, so then there is none.
    pruning = baseWalk[static_cast<std::size_t>(s)] != 0 && !opened;
    if (pruning && !MarkWay(s, t)) return false;
    stamp[static_cast<std::size_t>(s)] = search;
    g[static_cast<std::size_t>(s)] = 0;
    f[static_cast<std::size_t>(s)] = Octile(target.x - start.x, target.y - start.y);
    parent[static_cast<std::size_t>(s)] = -1;
    arrival[static_cast<std::size_t>(s)] = 8;
    Push(s);
    while (!heap.empty()) {
      const int c = Pop();
      ++out.expanded;
      if (c == t) {
        Reconstruct(t, out);
        return true;
      }
      Expand(c, target.x, target.y);
    }
    return false;
  }

  void Reconstruct(int t, PathResult& out) {
    chain.clear();
    for (int n = t; n >= 0; n = parent[static_cast<std::size_t>(n)]) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    out.cells.push_back({X(chain.front()), Y(chain.front())});
    for (std::size_t i = 1; i < chain.size(); ++i) {
      int x = X(chain[i - 1]), y = Y(chain[i - 1]);
      const int bx = X(chain[i]), by = Y(chain[i]);
      const int sx = Sign(bx - x), sy = Sign(by - y);
      const bool diag = sx != 0 && sy != 0;
      while (x != bx || y != by) {
        x += sx;
        y += sy;
        out.cells.push_back({x, y});
        if (diag) ++out.diagonalSteps; else ++out.straightSteps;
      }
    }
    out.found = true;
    out.cost = out.straightSteps + out.diagonalSteps * kSqrt2;
  }
};

GridPathFinder::GridPathFinder() : impl_(std::make_unique<Impl>()) {}
GridPathFinder::~GridPathFinder() = default;

void GridPathFinder::Prepare(const WalkGrid& grid) {
  Impl& i = *impl_;
  if (i.grid != &grid || i.gridId != grid.id() || i.w != grid.width() || i.h != grid.height() ||
      i.version > grid.version()) {
    i.Build(grid);
    return;
  }
  if (i.version == grid.version()) {
    // Cells that stay changed search after search are the grid as it now is:
    // build them in.
    if (i.overlay && ++i.unchangedSearches >= 4) i.Build(grid);
    return;
  }
  i.unchangedSearches = 0;
  if (!i.CatchUp(grid)) i.Build(grid);
}

bool GridPathFinder::Search(const WalkGrid& grid, GridPoint start, GridPoint target, PathResult& out) {
  out.found = false;
  out.cells.clear();
  out.cost = 0;
  out.straightSteps = out.diagonalSteps = 0;
  out.expanded = 0;
  if (!grid.Inside(start.x, start.y) || !grid.Inside(target.x, target.y)) return false;
  if (start == target) {
    out.found = true;
    out.cells.push_back(start);
    return true;
  }
  if (!grid.Walkable(target.x, target.y)) return false;
  Prepare(grid);
  return impl_->Run(start, target, out);
}

int GridPathFinder::Builds() const { return impl_->builds; }

std::size_t GridPathFinder::MemoryBytes() const {
  const Impl& i = *impl_;
  return i.walk.capacity() + i.baseWalk.capacity() + i.changed.capacity() + i.jump.capacity() * sizeof(std::int16_t) +
         (i.g.capacity() + i.f.capacity()) * sizeof(double) +
         (i.parent.capacity() + i.heapPos.capacity() + i.heap.capacity() + i.chain.capacity()) * sizeof(std::int32_t) +
         i.stamp.capacity() * sizeof(std::uint32_t) + i.arrival.capacity() +
         (i.treeNode.capacity() + i.treeParent.capacity() + i.treeDepth.capacity() + i.treeComp.capacity() +
          i.cutFirst.capacity() + i.cutBlocks.capacity()) * sizeof(std::int32_t) +
         i.treeStamp.capacity() * sizeof(std::uint32_t);
}

}  // namespace mc::nav
