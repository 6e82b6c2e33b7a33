// The walkable grid of a location: coordinates, temporary obstacles, free
// cells near a rectangle, the node array and its replacement, and the faults
// of authored data that are mended on load.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/log.h"
#include "game/world/interactive_object.h"
#include "game/world/navigation.h"
#include "tests/world/world_test_support.h"

namespace mc::test {
namespace {

class Navigation : public WorldTest {
 protected:
  // A grid of sizeX x sizeY tiles; rows of '.' (walkable) and '#' (blocked), one char a cell.
  NavigationComponent* Make(int sizeX, int sizeY, int divider, std::vector<std::string> rows = {}) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (!rows.empty()) {
      bytes.emplace();
      for (auto& r : rows)
        for (char c : r) bytes->push_back(c == '#' ? 0 : 1);
    }
    GameObject* o = GameObject::Create("navigation");
    auto* nav = o->AddComponent<NavigationComponent>();
    nav->SetNavigationData(std::make_shared<NavigationData>(sizeX, sizeY, divider, true, bytes));
    return nav;
  }
  static std::string Cells(const std::vector<PathNodeData>& nodes) {
    std::string s;
    for (auto& n : nodes) s += "(" + std::to_string(n.x()) + "," + std::to_string(n.y()) + ")";
    return s;
  }
};

TEST_F(Navigation, CoordinateRules) {
  struct Row {
    int divider;
    Vec3 ground;
    CellPos cell;
    bool inside;
  };
  // A 4 x 3 tile grid.
  const Row rows[] = {
      {2, {1.2f, 0.4f, 0}, {2, 0}, true},     // the written example
      {1, {0, 0, 0}, {0, 0}, true},
      {1, {3.99f, 2.99f, 0}, {3, 2}, true},
      {1, {4, 1, 0}, {4, 1}, false},          // x equal to sizeX is the far edge: outside
      {1, {1, 3, 0}, {1, 3}, false},
      {1, {-0.01f, 1, 0}, {-1, 1}, false},     // any negative coordinate is outside
      {3, {1.0f, 2.0f, 0}, {3, 6}, true},
      {5, {3.9f, 0.19f, 0}, {19, 0}, true},
      {5, {0.2f, 0.2f, 0}, {1, 1}, true},
  };
  for (const Row& r : rows) {
    NavigationComponent* nav = Make(4, 3, r.divider);
    nav->_data->grid();
    const CellPos c = nav->GetNodePosition(r.ground);
    EXPECT_EQ(c, r.cell) << r.ground.x << "," << r.ground.y << " at divider " << r.divider;
    EXPECT_EQ(nav->PositionInGrid(c), r.inside) << r.ground.x << "," << r.ground.y << " at divider " << r.divider;
  }
  // A cell's ground position is its corner with the smallest coordinates.
  NavigationComponent* nav = Make(4, 3, 2);
  EXPECT_EQ(nav->GetIsoPosition(CellPos{2, 0}), (Vec3{1, 0, 0}));
  EXPECT_EQ(nav->GetIsoPosition(CellPos{3, 5}), (Vec3{1.5f, 2.5f, 0}));
  // Rectangles: floor of the corner, ceiling of the extent.
  EXPECT_EQ(nav->GetNavigationRect({0.3f, 0.6f, 1.0f, 0.2f}), (CellRect{0, 1, 2, 1}));
  EXPECT_EQ(Make(4, 3, 1)->GetNavigationRect({1, 0, 1, 0}), (CellRect{1, 0, 1, 0}));
  // No node array: nothing is inside.
  GameObject* o = GameObject::Create("bare");
  auto* bare = o->AddComponent<NavigationComponent>();
  EXPECT_FALSE(bare->PositionInGrid({0, 0}));
  EXPECT_FALSE(bare->GetPath({0, 0, 0}, {1, 1, 0}).has_value());
}

TEST_F(Navigation, PathsRunFromTheStartCellToTheTargetCell) {
  NavigationComponent* nav = Make(3, 3, 1, {"...", ".#.", "..."});
  auto p = nav->GetPath({0.5f, 0.5f, 0}, {2.9f, 2.9f, 0});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->front(), (PathNodeData(0, 0, true)));
  EXPECT_EQ(p->back(), (PathNodeData(2, 2, true)));
  EXPECT_EQ(p->size(), 4u);
  auto one = nav->GetPath({1.2f, 0.1f, 0}, {1.9f, 0.9f, 0});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->size(), 1u) << "start and target in one cell";
  EXPECT_FALSE(nav->GetPath({0, 0, 0}, {1.5f, 1.5f, 0})) << "a blocked target gives nothing even with free neighbours";
  EXPECT_FALSE(nav->GetPath({0, 0, 0}, {3, 0, 0})) << "a target outside the grid";
}

TEST_F(Navigation, TemporaryObstaclesBlockOneSearchAndAreRestored) {
  // 4 x 2 cells, the cell (3, 1) blocked from the start.
  NavigationComponent* nav = Make(4, 2, 1, {"....", "...#"});
  // A rectangle of width 1 at divider 1 covers two columns (1 and 2), both rows.
  const std::vector<GroundRect> wall{{1, 0, 1, 1}};
  EXPECT_FALSE(nav->GetPath({0, 0, 0}, {3, 0, 0}, &wall));
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y)
      EXPECT_EQ(nav->_data->IsWalkable(x, y), !(x == 3 && y == 1)) << x << "," << y;
  // The search with the obstacle gone sees the grid as it was.
  EXPECT_TRUE(nav->GetPath({0, 0, 0}, {3, 0, 0}));
  // Cells outside the grid are skipped; an obstacle over the blocked cell leaves it blocked.
  const std::vector<GroundRect> edge{{2.5f, 0.5f, 3, 3}};
  EXPECT_FALSE(nav->GetPath({0, 0, 0}, {3, 0, 0}, &edge));
  EXPECT_FALSE(nav->_data->IsWalkable(3, 1));
  EXPECT_TRUE(nav->_data->IsWalkable(2, 1));
  EXPECT_TRUE(nav->_data->IsWalkable(3, 0));
}

TEST_F(Navigation, FreeCellsInAndNearARectangle) {
  NavigationComponent* nav = Make(6, 6, 1, {"......", "......", "...#..", "......", "......", "......"});
  // The rectangle (2, 2, 0, 0) covers its cell; grown by one: columns 1..3, rows 1..3.
  auto near = nav->GetFreeNodesInAndNearRect({2, 2, 0, 0});
  EXPECT_EQ(Cells(near), "(1,1)(1,2)(1,3)(2,1)(2,2)(2,3)(3,1)(3,3)") << "column by column, rows ascending, blocked left out";
  // Clamped to the grid at a corner.
  EXPECT_EQ(Cells(nav->GetFreeNodesInAndNearRect({0, 0, 0, 0})), "(0,0)(0,1)(1,0)(1,1)");
  // Nothing free around: only the border two cells out, rows first then the sides.
  const std::vector<GroundRect> cover{{1, 1, 2, 2}};
  auto far = nav->GetFreeNodesInAndNearRect({2, 2, 0, 0}, &cover);
  EXPECT_EQ(Cells(far), "(0,0)(0,4)(1,0)(1,4)(2,0)(2,4)(3,0)(3,4)(4,0)(4,4)(0,1)(4,1)(0,2)(4,2)(0,3)(4,3)");
  // The temporary obstacles are gone again.
  EXPECT_TRUE(nav->_data->IsWalkable(1, 1));
  EXPECT_FALSE(nav->_data->IsWalkable(3, 2));
}

TEST_F(Navigation, AuthoredFaultsAreMendedWithALogLine) {
  // A divider outside 1..5 is clamped.
  NavigationData big(2, 2, 9, true, std::nullopt, "office.json: navigation");
  EXPECT_EQ(big.divider(), 5);
  EXPECT_TRUE(Log::Contains("office.json: navigation: divider 9 is outside 1..5; using 5"));
  NavigationData zero(2, 2, 0, true, std::nullopt);
  EXPECT_EQ(zero.divider(), 1);
  // A byte array shorter than the grid: the missing cells take defaultWalkable.
  Log::ClearCaptured();
  NavigationData shortOpen(3, 1, 1, true, std::vector<std::uint8_t>{0});
  EXPECT_TRUE(Log::Contains("1 cell bytes for a grid of 3"));
  EXPECT_FALSE(shortOpen.IsWalkable(0, 0));
  EXPECT_TRUE(shortOpen.IsWalkable(1, 0));
  EXPECT_TRUE(shortOpen.IsWalkable(2, 0));
  NavigationData shortClosed(3, 1, 1, false, std::vector<std::uint8_t>{1});
  EXPECT_TRUE(shortClosed.IsWalkable(0, 0));
  EXPECT_FALSE(shortClosed.IsWalkable(2, 0));
  // Without bytes every cell is defaultWalkable; any byte but 1 blocks.
  NavigationData none(2, 1, 1, false, std::nullopt);
  EXPECT_FALSE(none.IsWalkable(1, 0));
  NavigationData twos(2, 1, 1, true, std::vector<std::uint8_t>{2, 1});
  EXPECT_FALSE(twos.IsWalkable(0, 0));
}

TEST_F(Navigation, AReplacedNodeArrayIsSeenByTheExistingFinder) {
  NavigationComponent* nav = Make(3, 1, 1);
  ASSERT_TRUE(nav->GetPath({0, 0, 0}, {2, 0, 0}));  // the finder exists now
  PathNodeArray nodes(3, 1);
  nodes.At(0, 0) = PathNodeData(0, 0, true);
  nodes.At(1, 0) = PathNodeData(1, 0, false);
  // The slot (2, 0) stays empty: logged, and it takes defaultWalkable.
  Log::ClearCaptured();
  nav->_data->SetGrid(nodes);
  EXPECT_TRUE(Log::Contains("Node in (2,0) is null"));
  EXPECT_FALSE(nav->GetPath({0, 0, 0}, {2, 0, 0})) << "the blocked middle of the new array";
  EXPECT_EQ(nav->_data->gridArray()->at(1), 0);
  // SetData changes the byte, the node and what the finder sees.
  nav->_data->SetData(1, 0, true);
  EXPECT_TRUE(nav->_data->Node(1, 0)->IsWalkable());
  EXPECT_TRUE(nav->GetPath({0, 0, 0}, {2, 0, 0}));
  // New navigation data replaces the finder's grid too.
  nav->SetNavigationData(std::make_shared<NavigationData>(3, 1, 1, true, std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_FALSE(nav->GetPath({0, 0, 0}, {2, 0, 0}));
}

TEST_F(Navigation, TheFinderRefusesAnAbsentGrid) {
  NavigationData empty;
  try {
    AStarPathFinder f(&empty);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "inGrid");
  }
  EXPECT_THROW(AStarPathFinder(nullptr), std::invalid_argument);
}

TEST_F(Navigation, ObjectsOnTheGrid) {
  GameObject* o = GameObject::Create("chair");
  auto* iso = o->AddComponent<IsoObject>();
  iso->size = {1, 2, 1};
  iso->SetPosition({3, 4, 0.5f});
  const GroundRect r = NavigationUtil::GetObstacle(*iso);
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.width, 1);
  EXPECT_EQ(r.height, 2);
  EXPECT_EQ(NavigationUtil::GetViewPosition(*iso), (Vec3{3.5f, 5, 0.5f}));
  NavigationComponent* nav = Make(8, 8, 2);
  nav->_data->grid();
  // The footprint's centre on the node's centre.
  EXPECT_EQ(NavigationUtil::GetPositionByNode(*nav, *nav->_data->Node(5, 9), *iso), (Vec3{2.25f, 3.75f, 0}));
  // Characters active in the scene become obstacles, but not the ignored ones.
  GameObject* a = GameObject::Create("a");
  a->AddComponent<IsoObject>()->SetPosition({1, 1, 0});
  auto* ia = a->AddComponent<InteractiveObjectComponent>();
  GameObject* b = GameObject::Create("b");
  b->AddComponent<IsoObject>()->SetPosition({2, 2, 0});
  auto* ib = b->AddComponent<InteractiveObjectComponent>();
  GameObject* c = GameObject::Create("c");
  c->AddComponent<IsoObject>();
  auto* ic = c->AddComponent<InteractiveObjectComponent>();
  c->SetActive(false);
  EXPECT_EQ(NavigationUtil::GetCharacterObstacles({ia, ib, ic}).size(), 2u);
  auto left = NavigationUtil::GetCharacterObstacles({ia, ib, ic}, {ib});
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].x, 1);
}

}  // namespace
}  // namespace mc::test
