// The locations in the whole game, headless, through the automation
// commands: a character walks between move points around the furniture, a
// prop changes state, the camera glides and pans, and its view is stored
// once a move, not once a frame.
#include <cmath>

#include <gtest/gtest.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/device/headless.h"
#include "game/services/backend.h"
#include "tests/world/location_game.h"

namespace mc::testing {
namespace {

class LocationScenario : public LocationGame {
 protected:
  LocationScenario() : LocationGame("loc_", 5) {}
  // The tree node of a location object, by its name.
  nlohmann::json Node(const std::string& location, const std::string& name) {
    auto t = nlohmann::json::parse(Run("tree " + location));
    for (auto& c : t["children"])
      if (c["name"] == name) return c;
    return nullptr;
  }
  static Vec3 Ground(const nlohmann::json& n) {
    return {n["ground"][0].get<float>(), n["ground"][1].get<float>(), n["ground"][2].get<float>()};
  }
};

TEST_F(LocationScenario, TheDetectiveWalksAroundTheDeskAndFacesThePoint) {
  ASSERT_EQ(Run("location office"), "ok");
  ASSERT_EQ(Run("walk vesperin office_door 2"), "ok");
  Run("wait 6");
  EXPECT_EQ(Ground(Node("office", "vesperinIso")), (Vec3{0.5f, 5.5f, 0}));
  // From the door to the window the straight line crosses the desk (x 4..6, y 2..3).
  ASSERT_EQ(Run("walk vesperin office_window"), "ok");
  Run("wait 0.3");
  EXPECT_EQ(Node("office", "vesperinIso")["children"][0]["state"], "Walk");
  bool arrived = false;
  for (int i = 0; i < 120 && !arrived; ++i) {
    Run("wait 0.1");
    auto n = Node("office", "vesperinIso");
    const Vec3 g = Ground(n);
    // The footprint's middle (0.25 from the corner) never enters the desk.
    const float cx = g.x + 0.25f, cy = g.y + 0.25f;
    const bool inDesk = cx > 4.01f && cx < 5.99f && cy > 2.01f && cy < 2.99f;
    ASSERT_FALSE(inDesk) << "at " << g.x << "," << g.y;
    arrived = g == Vec3{5.5f, 0.5f, 0} && n["children"][0]["state"] == "Idle";
  }
  ASSERT_TRUE(arrived);
  Run("wait 2");
  // The window point faces 270 (towards -y, the back wall): turned the short way.
  const float facing = Node("office", "vesperinIso")["facing"].get<float>();
  EXPECT_NEAR(std::fmod(facing + 720, 360), 270, 1.5f);
  // The skeletal character walks too, and its clip on track 0 is shown.
  ASSERT_EQ(Run("walk anna office_center"), "ok");
  Run("wait 0.2");
  const auto anna = Node("office", "anna");
  const auto view = anna["children"][0];
  bool walking = false;
  for (auto& skel : view["children"])
    if (skel["shown"] && skel["clip"].is_string() && text::StartsWith(skel["clip"].get<std::string>(), "Walk")) walking = true;
  EXPECT_TRUE(walking) << view.dump();
  Run("wait 8");
  EXPECT_EQ(Ground(Node("office", "anna")), (Vec3{3, 6, 0}));
}

TEST_F(LocationScenario, APropChangesState) {
  ASSERT_EQ(Run("location office"), "ok");
  EXPECT_EQ(Node("office", "lamp")["objectState"], "off");
  EXPECT_EQ(Node("office", "lamp")["sprite"], nullptr);
  EXPECT_EQ(Run("setstate lamp on"), "ok");
  Run("wait 0.1");
  EXPECT_EQ(Node("office", "lamp")["objectState"], "on");
  EXPECT_EQ(Run("setstate cabinet open"), "ok");
  EXPECT_EQ(Node("office", "cabinet")["objectState"], "open");
  EXPECT_EQ(Run("setstate nobody on"), "error: no interactive object nobody");
}

TEST_F(LocationScenario, TheCameraGlidesAndCallsBackAndThePlayerPans) {
  ASSERT_EQ(Run("location street"), "ok");
  auto answer = Run("camera car 1.5");
  ASSERT_TRUE(text::StartsWith(answer, "ok ")) << answer;
  EXPECT_NEAR(std::stod(answer.substr(3)), 1.5, 0.05);
  const auto before = Node("street", "Camera")["position"];
  // Dragging the ground to the right pans the view: the camera goes the other way.
  EXPECT_EQ(Run("wdrag 6 4 9 4"), "ok");
  Run("wait 1");
  const auto after = Node("street", "Camera")["position"];
  EXPECT_LT(after[0].get<float>(), before[0].get<float>());
  EXPECT_EQ(Run("camera nobody"), "error: no object nobody");
}

TEST_F(LocationScenario, TheStoredViewIsWrittenOnceAMoveNotOnceAFrame) {
  ASSERT_EQ(Run("location street"), "ok");
  Run("wait 1");
  const std::string key = "chapter00_3_camera";  // street is the scene with build index 3
  EXPECT_FALSE(Run("get " + key).empty());
  auto* prefs = dynamic_cast<MemoryPrefs*>(&app_->store());
  ASSERT_NE(prefs, nullptr);
  // During a glide of two seconds nothing is written; at its end, the view once.
  const std::size_t start = prefs->writes;
  app_->automation().Run("camera car 2");
  const std::size_t afterGlide = prefs->writes;
  EXPECT_LE(afterGlide - start, 2u) << "the key (and the mirror at most once)";
  EXPECT_GE(afterGlide - start, 1u);
  const std::string stored = Run("get " + key);
  Run("wait 2");
  EXPECT_EQ(prefs->writes, afterGlide) << "the view stands still: nothing more";
  // A pan over many frames: one write, after the finger is lifted.
  Run("wdrag 5 5 8 5");
  Run("wait 0.5");
  EXPECT_LE(prefs->writes - afterGlide, 2u);
  EXPECT_NE(Run("get " + key), stored);
}

TEST_F(LocationScenario, TheTreeShowsWhatTheLocationObjectsAreDoing) {
  ASSERT_EQ(Run("location office"), "ok");
  const auto v = Node("office", "vesperinIso");
  EXPECT_EQ(v["active"], true);
  EXPECT_EQ(v["ground"], (nlohmann::json{2, 6.5, 0}));
  EXPECT_EQ(v["children"][0]["state"], "Idle");
  EXPECT_EQ(v["facing"], 180);
  const auto anna = Node("office", "anna");
  int shown = 0;
  for (auto& skel : anna["children"][0]["children"]) {
    EXPECT_TRUE(skel.contains("clip"));
    if (skel["active"] == true) ++shown;
  }
  EXPECT_EQ(shown, 1) << "one of the two skeletons shows";
  EXPECT_EQ(Node("office", "office_desk")["ground"], (nlohmann::json{5, 3.5, 0}));
  EXPECT_EQ(Run("location nowhere"), "error: no location nowhere");
  EXPECT_EQ(Run("walk vesperin nowhere"), "error: no move point nowhere");
  EXPECT_EQ(Run("board"), "ok");
  EXPECT_EQ(Run("get Tutorial"), "-1");
}

}  // namespace
}  // namespace mc::testing
