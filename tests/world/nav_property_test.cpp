// The fast grid search against the textbook A* baseline: on random grids of
// several densities and dividers both agree on reachability and on cost,
// every step is a legal move, and paths run from the start to the target.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "bench/nav/astar_baseline.h"
#include "engine/nav/grid_path_finder.h"
#include "tests/world/world_test_support.h"
#include "game/world/navigation.h"

namespace mc::test {
namespace {

using nav::GridPoint;
using nav::PathResult;
using nav::WalkGrid;

// Every step moves to one of the eight neighbours, onto a walkable cell.
::testing::AssertionResult Legal(const WalkGrid& g, const std::vector<GridPoint>& cells, GridPoint s, GridPoint t) {
  // This check comes first because front() and back() on an empty vector are undefined behaviour.
  if (cells.empty()) return ::testing::AssertionFailure() << "empty path";
  if (!(cells.front() == s)) return ::testing::AssertionFailure() << "does not start at the start";
  if (!(cells.back() == t)) return ::testing::AssertionFailure() << "does not end at the target";
  // The loop starts at 1, so the start cell's own walkability is not tested: a search may legally
  // begin on a blocked cell.
  for (std::size_t i = 1; i < cells.size(); ++i) {
    const int dx = std::abs(cells[i].x - cells[i - 1].x), dy = std::abs(cells[i].y - cells[i - 1].y);
    // A repeated cell fails here as well as a jump. A diagonal between two blocked cells passes,
    // since only the cell entered has to be walkable.
    if (dx > 1 || dy > 1 || (dx == 0 && dy == 0))
      return ::testing::AssertionFailure() << "step " << i << " is not a move to a neighbour";
    if (!g.Walkable(cells[i].x, cells[i].y)) return ::testing::AssertionFailure() << "step " << i << " enters a blocked cell";
  }
  return ::testing::AssertionSuccess();
}

// Recomputes the cost from the cells alone, so it can check the cost a finder reports. A step
// counts as diagonal when both coordinates change: (0,0), (1,1), (2,1) gives 1.414 + 1 = 2.414. A
// path of one cell costs 0.
double CostOf(const std::vector<GridPoint>& cells) {
  double c = 0;
  for (std::size_t i = 1; i < cells.size(); ++i)
    c += (cells[i].x != cells[i - 1].x && cells[i].y != cells[i - 1].y) ? std::sqrt(2.0) : 1.0;
  return c;
}

TEST(GridPathFinder, AgreesWithTheBaselineOnRandomGrids) {
  // The fixed seed makes the engine give the same numbers on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(2024);
  // One finder serves grids of changing size and content, so anything wrongly kept from an earlier
  // search would show up as a disagreement.
  nav::GridPathFinder fast;
  bench::AStarBaseline base;
  int found = 0, none = 0;
  for (float density : {0.0f, 0.1f, 0.25f, 0.4f, 0.55f}) {
    for (int round = 0; round < 300; ++round) {
      // Sides run from 1 to 24, which includes single rows, single columns and a grid of one cell.
      const int w = 1 + static_cast<int>(rng() % 24), h = 1 + static_cast<int>(rng() % 24);
      WalkGrid g(w, h, true);
      std::bernoulli_distribution blocked(density);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.Set(x, y, !blocked(rng));
      for (int q = 0; q < 4; ++q) {
        // Start and target are drawn without regard to the walls, so either may be blocked and
        // both may be the same cell.
        const GridPoint s{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
        const GridPoint t{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
        PathResult a, b;
        const bool fa = fast.Search(g, s, t, a), fb = base.Search(g, s, t, b);
        ASSERT_EQ(fa, fb) << "density " << density << " round " << round << " (" << s.x << "," << s.y << ") to ("
                          << t.x << "," << t.y << ")";
        if (!fa) {
          ++none;
          continue;
        }
        ++found;
        ASSERT_TRUE(Legal(g, a.cells, s, t));
        // Costs are compared, not cells: several shortest paths can exist, and the two searches
        // may pick different ones.
        ASSERT_NEAR(a.cost, b.cost, 1e-9);
        ASSERT_NEAR(CostOf(a.cells), a.cost, 1e-9);
        // Costs a + b*sqrt(2) with whole a and b are equal only when both counts are.
        ASSERT_EQ(a.straightSteps, b.straightSteps);
        ASSERT_EQ(a.diagonalSteps, b.diagonalSteps);
      }
    }
  }
  // Both kinds of answer were exercised.
  EXPECT_GT(found, 1000);
  // Without these lower bounds the test could pass while hardly ever comparing a path or a
  // refusal; 5 densities x 300 rounds x 4 queries make 6000 searches.
  EXPECT_GT(none, 200);
}

// The same through a location's navigation: ground positions at every
// divider, cells converted on the way in and out.
using NavigationSearch = WorldTest;

TEST_F(NavigationSearch, AgreesWithTheBaselineThroughTheNavigationAtEveryDivider) {
  std::mt19937 rng(77);
  bench::AStarBaseline base;
  for (int divider = 1; divider <= 5; ++divider) {
    for (float density : {0.05f, 0.3f}) {
      for (int round = 0; round < 25; ++round) {
        const int sx = 2 + static_cast<int>(rng() % 6), sy = 2 + static_cast<int>(rng() % 6);
        const int w = sx * divider, h = sy * divider;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w * h));
        std::bernoulli_distribution blocked(density);
        for (auto& b : bytes) b = blocked(rng) ? 0 : 1;
        GameObject* o = GameObject::Create("nav");
        auto* nav = o->AddComponent<NavigationComponent>();
        nav->SetNavigationData(std::make_shared<NavigationData>(sx, sy, divider, true, bytes));
        // The baseline searches this second grid, filled from the same bytes: row by row, index x
        // + y * w, with 1 as walkable.
        WalkGrid g(w, h, true);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) g.Set(x, y, bytes[static_cast<std::size_t>(x + y * w)] == 1);
        // The margin keeps positions off the far edge, which is outside the grid. With sx = 2 and
        // divider 5 the largest x is about 1.999, and 1.999 * 5 = 9.995 falls in cell 9, the last
        // of 10.
        std::uniform_real_distribution<float> gx(0, static_cast<float>(sx) - 0.001f), gy(0, static_cast<float>(sy) - 0.001f);
        for (int q = 0; q < 6; ++q) {
          const Vec3 from{gx(rng), gy(rng), 0}, to{gx(rng), gy(rng), 0};
          // This must match the navigation's own conversion, or the two searches would answer
          // different questions. At divider 3, x = 1.3 gives 3.9 and so cell 3.
          const GridPoint s{static_cast<int>(std::floor(from.x * divider)), static_cast<int>(std::floor(from.y * divider))};
          const GridPoint t{static_cast<int>(std::floor(to.x * divider)), static_cast<int>(std::floor(to.y * divider))};
          PathResult b;
          const bool fb = base.Search(g, s, t, b);
          auto path = nav->GetPath(from, to);
          ASSERT_EQ(path.has_value(), fb) << "divider " << divider;
          if (!path) continue;
          std::vector<GridPoint> cells;
          for (auto& n : *path) cells.push_back({n.x(), n.y()});
          ASSERT_TRUE(Legal(g, cells, s, t));
          // GetPath returns nodes without a cost, so the cost is recomputed from the cells.
          ASSERT_NEAR(CostOf(cells), b.cost, 1e-6);
        }
        GameObject::DestroyImmediate(o);
      }
    }
  }
}

// Finder-level rules, each a row.
TEST(GridPathFinder, ResultRules) {
  struct Case {
    const char* what;
    std::vector<const char*> rows;  // '#' blocked
    GridPoint s, t;
    bool found;
    int cells;  // path length in cells when found
  };
  // In the last row one shortest path is (0,1), (0,2), (1,3), (2,3), (3,2): five cells, two
  // straight and two diagonal steps. Rows that are not found give 0 cells, which is never read.
  const Case cases[] = {
      {"start and target in one cell", {"..", ".."}, {1, 1}, {1, 1}, true, 1},
      {"blocked target, free neighbour", {"..#", "..."}, {0, 0}, {2, 0}, false, 0},
      {"the start's own walkability is not consulted", {"#..", "..."}, {0, 0}, {2, 0}, true, 3},
      {"a diagonal passes between two blocked cells", {".#", "#."}, {0, 0}, {1, 1}, true, 2},
      {"walled off", {".#.", ".#.", ".#."}, {0, 0}, {2, 2}, false, 0},
      {"outside the grid", {"..", ".."}, {0, 0}, {2, 0}, false, 0},
      {"around a wall", {"....", ".##.", ".##.", "...."}, {0, 1}, {3, 2}, true, 5},
  };
  nav::GridPathFinder fast;
  for (const Case& c : cases) {
    // The width comes from the first row, so the rows of a case must be equally long.
    WalkGrid g(static_cast<int>(std::string(c.rows[0]).size()), static_cast<int>(c.rows.size()), true);
    for (int y = 0; y < g.height(); ++y)
      for (int x = 0; x < g.width(); ++x) g.Set(x, y, c.rows[static_cast<std::size_t>(y)][x] != '#');
    PathResult r;
    EXPECT_EQ(fast.Search(g, c.s, c.t, r), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(static_cast<int>(r.cells.size()), c.cells) << c.what;
      EXPECT_TRUE(r.cells.front() == c.s && r.cells.back() == c.t) << c.what;
    }
  }
}

// Characters standing in the way: cells blocked for one search and opened
// again, as the navigation's temporary obstacles do. The finder searches the
// changed grid without building its tables again, and its paths are as short
// as the baseline's on that grid, before, during and after.
TEST(GridPathFinder, AgreesWithTheBaselineAroundTemporaryObstacles) {
  std::mt19937 rng(4242);
  nav::GridPathFinder fast;
  bench::AStarBaseline base;
  int searches = 0, differ = 0;
  for (float density : {0.0f, 0.1f, 0.3f, 0.45f}) {
    for (int round = 0; round < 60; ++round) {
      const int w = 2 + static_cast<int>(rng() % 40), h = 2 + static_cast<int>(rng() % 40);
      WalkGrid g(w, h, true);
      std::bernoulli_distribution blocked(density);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.Set(x, y, !blocked(rng));
      fast.Prepare(g);
      const int builds = fast.Builds();
      for (int q = 0; q < 12; ++q) {
        // One to three rectangles of up to 3 x 3 cells; now and then a
        // blocked cell opened instead.
        std::vector<std::pair<GridPoint, bool>> marked;
        const int rects = 1 + static_cast<int>(rng() % 3);
        for (int r = 0; r < rects; ++r) {
          const int rx = static_cast<int>(rng() % w), ry = static_cast<int>(rng() % h);
          const int rw = 1 + static_cast<int>(rng() % 3), rh = 1 + static_cast<int>(rng() % 3);
          for (int x = rx; x < std::min(w, rx + rw); ++x)
            for (int y = ry; y < std::min(h, ry + rh); ++y)
              if (g.Walkable(x, y)) {
                g.Set(x, y, false);
                marked.push_back({{x, y}, true});
              }
        }
        if (q % 4 == 3) {
          const GridPoint o{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
          if (!g.Walkable(o.x, o.y)) {
            g.Set(o.x, o.y, true);
            marked.push_back({o, false});
          }
        }
        for (int k = 0; k < 3; ++k) {
          const GridPoint s{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
          const GridPoint t{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
          PathResult a, b;
          const bool fa = fast.Search(g, s, t, a), fb = base.Search(g, s, t, b);
          ++searches;
          ASSERT_EQ(fa, fb) << "density " << density << " round " << round << " query " << q << " (" << s.x << ","
                            << s.y << ") to (" << t.x << "," << t.y << ")";
          if (!fa) continue;
          ASSERT_TRUE(Legal(g, a.cells, s, t));
          ASSERT_NEAR(a.cost, b.cost, 1e-9) << "density " << density << " round " << round << " query " << q;
          ASSERT_EQ(a.straightSteps, b.straightSteps);
          ASSERT_EQ(a.diagonalSteps, b.diagonalSteps);
          if (!marked.empty()) ++differ;
        }
        for (auto it = marked.rbegin(); it != marked.rend(); ++it) g.Set(it->first.x, it->first.y, it->second);
        PathResult after, expected;
        const bool fa = fast.Search(g, {0, 0}, {w - 1, h - 1}, after);
        ASSERT_EQ(fa, base.Search(g, {0, 0}, {w - 1, h - 1}, expected)) << "after the obstacles went";
        if (fa) {
          ASSERT_NEAR(after.cost, expected.cost, 1e-9);
        }
      }
      EXPECT_EQ(fast.Builds(), builds) << "temporary obstacles rebuilt the tables";
    }
  }
  EXPECT_GT(differ, 1000);
  EXPECT_GT(searches, 2000);
}

// Obstacles where the changed-cell handling has its edges: on the start or
// the target, in a corner, several on one row or column (side by side,
// touching, overlapping), an opened wall cell, and one removed again; each
// against the baseline from every walkable cell to a few targets.
TEST(GridPathFinder, AgreesWithTheBaselineAtTheEdgesOfObstacles) {
  struct Case {
    const char* what;
    std::vector<std::pair<GridPoint, bool>> cells;  // set to walkable or not, in order
  };
  auto block = [](int x0, int y0, int x1, int y1) {
    std::vector<std::pair<GridPoint, bool>> v;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) v.push_back({{x, y}, false});
    return v;
  };
  auto join = [](std::vector<std::pair<GridPoint, bool>> a, const std::vector<std::pair<GridPoint, bool>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"on the start", block(0, 0, 2, 2)},
      {"on the target", block(17, 13, 19, 15)},
      {"in the far corner", block(18, 14, 19, 15)},
      {"on a corner of the wall", block(8, 3, 10, 5)},
      {"three on one row", join(join(block(2, 7, 4, 9), block(9, 7, 11, 9)), block(15, 7, 17, 9))},
      {"two touching on one row", join(block(5, 10, 7, 12), block(8, 10, 10, 12))},
      {"two a cell apart on one column", join(block(12, 1, 14, 3), block(12, 5, 14, 7))},
      {"overlapping", join(block(3, 3, 6, 6), block(5, 5, 8, 8))},
      {"a wall cell opened", {{{9, 6}, true}, {{9, 7}, true}}},
      {"opened beside blocked", join({{{9, 8}, true}}, block(10, 9, 11, 10))},
      {"blocked and removed again", join(block(6, 6, 8, 8), {{{6, 6}, true}, {{7, 7}, true}, {{8, 8}, true}})},
  };
  // 20 x 16 with an L-shaped wall and a few pillars.
  WalkGrid g(20, 16, true);
  for (int y = 4; y < 12; ++y) g.Set(9, y, false);
  for (int x = 9; x < 16; ++x) g.Set(x, 4, false);
  for (const GridPoint p : {GridPoint{3, 12}, GridPoint{16, 9}, GridPoint{13, 13}}) g.Set(p.x, p.y, false);
  nav::GridPathFinder fast;
  bench::AStarBaseline base;
  fast.Prepare(g);
  const int builds = fast.Builds();
  const GridPoint targets[] = {{19, 15}, {0, 0}, {12, 6}, {1, 8}, {16, 2}};
  // As the navigation does: the obstacle marked, one search, the obstacle
  // cleared. (A search that ends before looking at the tables, as on a
  // blocked target, leaves its changes to the next one, so now and then the
  // journal runs past and the tables are built again.)
  for (const Case& c : cases)
    for (const GridPoint t : targets)
      for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
          std::vector<std::pair<GridPoint, bool>> undo;
          for (const auto& [p, walkable] : c.cells) {
            undo.push_back({p, g.Walkable(p.x, p.y)});
            g.Set(p.x, p.y, walkable);
          }
          PathResult a, b;
          const bool fa = fast.Search(g, {x, y}, t, a), fb = base.Search(g, {x, y}, t, b);
          ASSERT_EQ(fa, fb) << c.what << ": (" << x << "," << y << ") to (" << t.x << "," << t.y << ")";
          if (fa) {
            ASSERT_TRUE(Legal(g, a.cells, {x, y}, t)) << c.what;
            ASSERT_NEAR(a.cost, b.cost, 1e-9) << c.what << ": (" << x << "," << y << ") to (" << t.x << "," << t.y << ")";
          }
          for (auto it = undo.rbegin(); it != undo.rend(); ++it) g.Set(it->first.x, it->first.y, it->second);
        }
  PathResult a, b;
  ASSERT_EQ(fast.Search(g, {0, 0}, {19, 15}, a), base.Search(g, {0, 0}, {19, 15}, b));
  EXPECT_NEAR(a.cost, b.cost, 1e-9) << "after every obstacle went";
  EXPECT_LT(fast.Builds(), builds + 10) << "obstacles for one search each rebuilt the tables";
}

// The grid is one cell high, so blocking its middle leaves no way round, and a finder still using
// the old cells would wrongly report a path.
TEST(GridPathFinder, SeesEveryChangeOfTheGrid) {
  WalkGrid g(5, 1, true);
  nav::GridPathFinder fast;
  PathResult r;
  ASSERT_TRUE(fast.Search(g, {0, 0}, {4, 0}, r));
  g.Set(2, 0, false);
  EXPECT_FALSE(fast.Search(g, {0, 0}, {4, 0}, r)) << "a cell blocked after the first search";
  g.Set(2, 0, true);
  EXPECT_TRUE(fast.Search(g, {0, 0}, {4, 0}, r));
  g.Resize(3, 1, true);
  EXPECT_FALSE(fast.Search(g, {0, 0}, {4, 0}, r)) << "the target lies outside the smaller grid";
  EXPECT_TRUE(fast.Search(g, {0, 0}, {2, 0}, r));
}

}  // namespace
}  // namespace mc::test
