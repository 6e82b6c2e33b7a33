// The locations drawn off screen beneath the board screen's bars: the floor,
// the props in depth order, the characters, and the developer overlay over
// the grid; the board's own backdrop gives way in location mode.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/desktop/offscreen_renderer.h"
#include "engine/desktop/renderer.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"
#include "game/world/location.h"
#include "game/world/location_overlay.h"
#include "tests/world/location_game.h"

namespace mc::testing {
namespace {

class LocationPicture : public LocationGame {
 protected:
  LocationPicture() : LocationGame("pic_", 3) {}
  // The canvas point (y up) of a ground point of the current location.
  static Vec3 ScreenOf(Vec3 ground) {
    Location* loc = Location::Current();
    return loc->world->camera->WorldToScreenPoint(loc->world->ToFlat(ground) + loc->world->gameObject()->position());
  }
  std::array<std::uint8_t, 4> Pixel(OffscreenRenderer& r, Vec3 ground) {
    r.Render(app_->engine());
    return r.PixelAt(ScreenOf(ground));
  }
};

int Redness(std::array<std::uint8_t, 4> p) { return static_cast<int>(p[0]) - (p[1] + p[2]) / 2; }

TEST_F(LocationPicture, TheOfficeIsDrawnBeneathTheBoardScreen) {
  ASSERT_EQ(Run("location office"), "ok");
  OffscreenRenderer::Settings st;
  st.scale = 0.5f;
  OffscreenRenderer r(st);
  ASSERT_TRUE(r.ok());
  // The board's backdrop has given way: the wooden floor shows in the middle.
  const auto floor = Pixel(r, {3, 6.5f, 0});
  EXPECT_GT(floor[0], floor[2] + 30) << "brown planks, not the board's dark blue";
  // The cabinet stands on its footprint: its grey is drawn over the floor there.
  const auto cabinet = Pixel(r, {9.3f, 6.3f, 0.8f});
  EXPECT_NEAR(cabinet[0], cabinet[2], 30) << "grey steel";
  // A character stands where it is placed.
  const auto coat = Pixel(r, {2.25f, 6.75f, 1.2f});
  EXPECT_GT(coat[0], 120) << "the detective's coat";
  // Back in board mode the board covers the location again.
  ASSERT_EQ(Run("board"), "ok");
  const auto board = Pixel(r, {3, 6.5f, 0});
  EXPECT_NE(board, floor);
  EXPECT_FALSE(Location::Current()->world->visible);
}

TEST_F(LocationPicture, TheOverlayShowsBlockedCellsAndTheLastPath) {
  ASSERT_EQ(Run("location office"), "ok");
  OffscreenRenderer::Settings st;
  st.scale = 0.5f;
  OffscreenRenderer r(st);
  ASSERT_TRUE(r.ok());
  // A blocked cell (the desk's footprint) and a free one, without and with the overlay.
  const Vec3 blocked{4.25f, 2.25f, 0}, free{2.25f, 4.25f, 0};
  const auto blockedOff = Pixel(r, blocked), freeOff = Pixel(r, free);
  ASSERT_EQ(Run("overlay on"), "ok");
  Run("wait 0.05");
  const auto blockedOn = Pixel(r, blocked), freeOn = Pixel(r, free);
  EXPECT_GT(Redness(blockedOn), Redness(blockedOff) + 15) << "blocked cells are tinted red";
  EXPECT_LT(std::abs(Redness(freeOn) - Redness(freeOff)), 15) << "free cells are not";
  // The last path found is drawn in yellow through its cells.
  const std::string path = Run("path 3.1 6.1 5.6 6.1");
  ASSERT_EQ(path, "[[6,12],[7,12],[8,12],[9,12],[10,12],[11,12]]");
  const auto onPath = Pixel(r, {4.25f, 6.25f, 0});
  EXPECT_GT(onPath[0], 180);
  EXPECT_GT(onPath[1], 150);
  EXPECT_LT(onPath[2], 120) << "yellow";
  ASSERT_EQ(Run("overlay off"), "ok");
  Run("wait 0.05");
  EXPECT_EQ(Pixel(r, blocked), blockedOff);
}

TEST_F(LocationPicture, TheShotCommandDrawsTheLocationToo) {
  ASSERT_EQ(Run("location street"), "ok");
  const std::string file = dir_ + "/street.png";
  ASSERT_EQ(Run("shot " + file), "ok");
  EXPECT_GT(std::filesystem::file_size(file), 20000u);
}

}  // namespace
}  // namespace mc::testing
