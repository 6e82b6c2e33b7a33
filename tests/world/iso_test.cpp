// The isometric layer: projection both ways, the placement's transform, the
// draw order of footprints, the camera's screen mapping and rotations.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/iso/iso_world.h"
#include "engine/iso/quat.h"
#include "tests/world/world_test_support.h"

namespace mc::test {
namespace {

void ExpectNear(Vec3 a, Vec3 b, const std::string& what, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

TEST(IsoProjection, GroundToFlatAndBack) {
  const IsoProjection p{0.5f, 0.25f};
  struct Row {
    Vec3 iso, flat;
  };
  const Row rows[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{1, 0, 0}, {0.5f, -0.5f * kIsoSlope, 0}},   // +x runs down to the right
      {{0, 1, 0}, {-0.5f, -0.5f * kIsoSlope, 0}},  // +y down to the left
      {{1, 1, 0}, {0, -kIsoSlope, 0}},
      {{0, 0, 2}, {0, 0.5f, 0}},                   // height lifts straight up
      {{3, -2, 1}, {2.5f, -0.5f * kIsoSlope + 0.25f, 0}},
  };
  for (const Row& r : rows) {
    ExpectNear(p.ToFlat(r.iso), r.flat, "to flat");
    ExpectNear(p.ToIso(r.flat, r.iso.z), r.iso, "back to the ground", 1e-3f);
  }
  EXPECT_NEAR(kIsoSlope, std::tan(26.5 * 3.14159265358979 / 180), 1e-6);
}

using IsoWorldTest = WorldTest;

TEST_F(IsoWorldTest, APlacementKeepsItsObjectOnItsFlatPoint) {
  GameObject* root = GameObject::Create("world");
  auto* w = root->AddComponent<IsoWorld>();
  w->projection = {0.5f, 0.5f};
  root->localPosition = {10, 20, 0};
  GameObject* o = GameObject::Create("box", root);
  auto* iso = o->AddComponent<IsoObject>();
  iso->SetPosition({2, 1, 1});
  EXPECT_EQ(iso->world(), w);
  ExpectNear(o->position(), Vec3{10, 20, 0} + w->ToFlat({2, 1, 1}), "world position");
  ExpectNear(iso->flatPosition(), w->ToFlat({2, 1, 1}), "flat position");
  EXPECT_EQ(IsoWorld::Of(o), w);
  EXPECT_EQ(IsoWorld::Any(), w);
}

TEST(IsoDrawOrder, BackToFront) {
  struct Case {
    const char* what;
    std::vector<IsoBox> boxes;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"farther along x first", {{{2, 0, 0}, {3, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}}, {1, 0}},
      {"farther along y first", {{{0, 3, 0}, {1, 4, 1}}, {{0, 0, 0}, {1, 1, 1}}}, {1, 0}},
      // A long shelf against the back wall and a box in front of its far end.
      {"a long footprint behind a small one", {{{3, 1, 0}, {4, 2, 1}}, {{0, 0, 0}, {5, 1, 2}}}, {1, 0}},
      // A thin wall along y at x = 0 and a character standing inside the room.
      {"a wall before what stands in front of it", {{{0.5f, 6, 0}, {1, 6.5f, 2}}, {{0, 0, 0}, {0, 8, 3}}}, {1, 0}},
      // On one footprint the lower box first (a cup on a table).
      {"stacked", {{{0.2f, 0.2f, 1}, {0.4f, 0.4f, 1.2f}}, {{0, 0, 0}, {1, 1, 1}}}, {1, 0}},
      {"overlapping: by centre", {{{1, 1, 0}, {2, 2, 1}}, {{0.5f, 0.5f, 0}, {1.5f, 1.5f, 1}}}, {1, 0}},
      {"one", {{{0, 0, 0}, {1, 1, 1}}}, {0}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoDrawOrder(c.boxes), c.order) << c.what;
}

TEST(IsoDrawOrder, ARowOfTilesComesOutByDepth) {
  std::vector<IsoBox> boxes;
  for (int y = 3; y >= 0; --y)
    for (int x = 3; x >= 0; --x)
      boxes.push_back({{static_cast<float>(x), static_cast<float>(y), 0}, {x + 1.f, y + 1.f, 1}});
  auto order = IsoDrawOrder(boxes);
  ASSERT_EQ(order.size(), boxes.size());
  // Every box comes after every box entirely behind it.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      const IsoBox& later = boxes[static_cast<std::size_t>(order[i])];
      const IsoBox& earlier = boxes[static_cast<std::size_t>(order[j])];
      const bool earlierIsBehind = earlier.max.x <= later.min.x && earlier.max.y <= later.min.y;
      EXPECT_FALSE(earlierIsBehind) << "box " << order[j] << " drawn after " << order[i];
    }
}

TEST_F(IsoWorldTest, TheCameraMapsTheScreen) {
  GameObject* o = GameObject::Create("camera");
  auto* cam = o->AddComponent<IsoCamera>();
  o->localPosition = {2, 3, -10};
  cam->orthographicSize = 5;  // 10 units over 1920 pixels
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 192);
  ExpectNear(cam->WorldToScreenPoint({2, 3, 0}), {540, 960, 0}, "the centre");
  ExpectNear(cam->WorldToScreenPoint({3, 2, 0}), {732, 768, 0}, "a unit right and down");
  ExpectNear(cam->ScreenToWorldPoint({732, 768, 0}), {3, 2, 0}, "and back");
  // An empty screen maps everything onto the camera's point instead of dividing by zero.
  cam->pixelHeight = 0;
  EXPECT_EQ(cam->PixelsPerUnit(), 0);
  const Vec3 p = cam->ScreenToWorldPoint({100, 100, 0});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  ExpectNear(p, {2, 3, 0}, "an empty screen");
}

TEST(Quat, EulerAnglesRoundTrip) {
  for (float y : {0.f, 45.f, 90.f, 135.f, 180.f, 225.f, 270.f, 359.f})
    EXPECT_NEAR(Quat::Euler(0, y, 0).eulerAngles().y, y, 1e-3f) << y;
  EXPECT_NEAR(Quat::Euler(0, -45, 0).eulerAngles().y, 315, 1e-3f);
  const Vec3 e = Quat::Euler(20, 30, 40).eulerAngles();
  EXPECT_NEAR(e.x, 20, 1e-3f);
  EXPECT_NEAR(e.y, 30, 1e-3f);
  EXPECT_NEAR(e.z, 40, 1e-3f);
  ExpectNear(Quat::AngleAxis(90, {0, 0, 1}).Rotate({1, 0, 0}), {0, 1, 0}, "a quarter turn");
}

}  // namespace
}  // namespace mc::test
