// Tile walls: the mesh on one edge of the footprint, the repeated picture,
// the wall shader's parameters and the walls that build nothing.
#include <gtest/gtest.h>

#include "game/world/tile_wall.h"
#include "tests/world/world_test_support.h"

namespace mc::test {
namespace {

class Walls : public WorldTest {
 protected:
  Walls() {
    // A 100 x 200 picture; at 100 pixels a unit and tiles of 0.5, s = 50 pixels a tile.
    Sprites::SetSize("wall_paper", 100, 200);
    root_ = GameObject::Create("world");
    world_ = root_->AddComponent<IsoWorld>();
    world_->projection = {0.5f, 0.5f};
    world_->pixelsPerUnit = 100;
  }
  TileWall* Wall(Vec3 size, const std::string& sprite = "wall_paper", HoleRect hole = {}) {
    GameObject* o = GameObject::Create("wall", root_);
    auto* iso = o->AddComponent<IsoObject>();
    iso->size = size;
    auto w = std::make_unique<TileWall>();
    w->_sprite = sprite;
    w->_holeRect = hole;
    TileWall* raw = w.get();
    o->AttachComponent(std::move(w));
    Step();
    return raw;
  }
  static float P(const IsoMesh& m, const char* name, std::size_t i = 0) { return m.parameters.at(name).at(i); }

  GameObject* root_;
  IsoWorld* world_;
};

TEST_F(Walls, SizeInTiles) {
  TileWall* w = Wall({2, 1, 3});
  const Vec3 s = w->GetSize();
  EXPECT_FLOAT_EQ(s.x, 2);
  EXPECT_FLOAT_EQ(s.y, 4);
  EXPECT_NEAR(s.z, 4 - 2 * kIsoSlope, 1e-5f) << "the height left once the slanted lower edge is taken off";
}

TEST_F(Walls, AFootprintLongerInYBuildsAForwardWall) {
  TileWall* w = Wall({1, 3, 2});
  const IsoMesh* m = w->GetComponent<IsoMesh>();
  ASSERT_NE(m, nullptr);
  const float H = w->GetSize().z;
  // P0 (0, L, H), P1 (0, 0, H), P2 (0, L, 0), P3 (0, 0, 0), converted to flat.
  const Vec3 want[4] = {world_->ToFlat({0, 3, H}), world_->ToFlat({0, 0, H}), world_->ToFlat({0, 3, 0}),
                        world_->ToFlat({0, 0, 0})};
  ASSERT_EQ(m->vertices.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(m->vertices[static_cast<std::size_t>(i)].x, want[i].x, 1e-5f) << i;
    EXPECT_NEAR(m->vertices[static_cast<std::size_t>(i)].y, want[i].y, 1e-5f) << i;
  }
  EXPECT_EQ(m->triangles, (std::vector<int>{0, 1, 2, 3, 2, 1}));
  // The picture repeats once per picture width: 3 / (100 / 50) times.
  EXPECT_FLOAT_EQ(m->uv[1].x, 1.5f);
  EXPECT_FLOAT_EQ(m->uv[3].x, 1.5f);
  EXPECT_NEAR(m->uv[0].y, 1 - 100 * kIsoSlope / 200, 1e-6f);
  EXPECT_EQ(m->uv[2].y, 0);
  EXPECT_EQ(m->shader, "Vesperin/TileWall");
  EXPECT_EQ(m->texture, "wall_paper");
  EXPECT_EQ(P(*m, "_IsForward"), 1);
  EXPECT_NEAR(P(*m, "_OffsetY"), 100 * kIsoSlope / 200, 1e-5f);
  EXPECT_EQ(P(*m, "_IsoAngle"), 26.5f);
  EXPECT_EQ(m->parameters.at("_Fragment"), (std::vector<float>{1, 1, 0, 0}));
  EXPECT_EQ(m->parameters.at("_Hole"), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(Walls, ASquareFootprintCountsAsAWallAlongX) {
  TileWall* w = Wall({2, 2, 2}, "wall_paper", {0.5f, 0.2f, 1, 1.5f});
  const IsoMesh* m = w->GetComponent<IsoMesh>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(P(*m, "_IsForward"), 0);
  EXPECT_NEAR(P(*m, "_OffsetY"), -100 * kIsoSlope / 200, 1e-5f);
  EXPECT_NEAR(m->vertices[1].x, world_->ToFlat({2, 0, 0}).x, 1e-5f) << "P1 at (L, 0, H)";
  // The hole in pixels: x and width by tiles along the wall, y and height by the tile height.
  EXPECT_EQ(m->parameters.at("_Hole"), (std::vector<float>{25, 10, 50, 75}));
  // Its drawing order follows the wall's plane.
  EXPECT_EQ(w->GetComponent<IsoObject>()->sortSize, (Vec3{2, 0, 2}));
}

TEST_F(Walls, WallsWithoutAPictureOrAWorldBuildNothing) {
  TileWall* bare = Wall({1, 3, 2}, "");
  EXPECT_EQ(bare->GetComponent<IsoMesh>(), nullptr);
  GameObject::DestroyImmediate(root_);  // no world left in the scene
  GameObject* o = GameObject::Create("outside");
  o->AddComponent<IsoObject>()->size = {1, 3, 2};
  auto* w = o->AddComponent<TileWall>();
  w->_sprite = "wall_paper";
  Step();
  EXPECT_EQ(o->GetComponent<IsoMesh>(), nullptr);
  EXPECT_EQ(w->GetSize(), Vec3{});
  EXPECT_TRUE(TileWall::_worldIsReady);
}

}  // namespace
}  // namespace mc::test
