// The registries of named scene objects: rebuilt after every scene load
// (before the subscribers hear of it), and the lookups over them.
#include <gtest/gtest.h>

#include "game/world/scene_registry.h"
#include "tests/world/world_test_support.h"

namespace mc::test {
namespace {

const char* kScene = R"({"name": "hall", "objects": [
  {"name": "Door", "position": [1, 1], "movePoint": {"facing": 0}},
  {"name": "Lamp", "position": [2, 1], "view": true},
  {"name": "clock", "position": [3, 1], "isoView": true, "children": [
     {"name": "clockIso", "animator": {"states": [{"name": "Tick", "length": 1}]}}]},
  {"name": "vesperin", "position": [4, 1], "interactive": {}, "children": [
     {"name": "detective", "animator": {"states": [{"name": "Idle"}]}}]},
  {"name": "anna", "position": [5, 1], "interactive": {}, "children": [{"name": "annaView", "provider": {
     "front": {"name": "anna_f", "animations": [{"name": "Idle_f"}]},
     "back": {"name": "anna_b", "animations": [{"name": "Idle_b"}]}}}]},
  {"name": "statueIso", "position": [6, 1], "view": true, "animator": {"states": [{"name": "Still"}]}},
  {"name": "hidden", "position": [7, 1], "active": false, "view": true}
]})";

class Registry : public WorldTest {
 protected:
  Registry() {
    engine_->scenes().Register("hall", [](Scene&) { LocationLoader::Build("hall.json", kScene); });
  }
  void LoadHall() {
    engine_->scenes().LoadSceneAsync("hall");
    Step();
  }
};

TEST_F(Registry, RebuiltAfterEveryLoadBeforeTheSubscribersHear) {
  SceneRegistry r(engine_.get());
  std::vector<std::string> heard;
  const int id = r.Subscribe([&](Scene& s) {
    heard.push_back(s.name + ":" + std::to_string(r.views.size()));
  });
  LoadHall();
  ASSERT_EQ(heard, (std::vector<std::string>{"hall:3"})) << "Lamp, statueIso and the inactive hidden";
  EXPECT_EQ(r.movePoints.size(), 1u);
  EXPECT_EQ(r.isoViews.size(), 1u);
  EXPECT_EQ(r.interactiveObjectComponents.size(), 2u);
  EXPECT_EQ(r.skeletonAnimations.size(), 2u);
  // Loading again rebuilds: nothing of the old scene is left.
  LoadHall();
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(r.views.size(), 3u);
  for (auto& v : r.views) EXPECT_TRUE(static_cast<bool>(v));
  r.Unsubscribe(id);
  LoadHall();
  EXPECT_EQ(heard.size(), 2u);
  r.ClearScene();
  EXPECT_TRUE(r.views.empty() && r.movePoints.empty() && r.isoViews.empty());
}

TEST_F(Registry, LookupsIgnoreLetterCase) {
  SceneRegistry r(engine_.get());
  LoadHall();
  EXPECT_EQ(r.FindMovePoint("door")->gameObject()->name, "Door");
  EXPECT_EQ(r.FindView("LAMP")->gameObject()->name, "Lamp");
  EXPECT_EQ(r.FindView("Hidden")->gameObject()->name, "hidden") << "inactive objects are registered too";
  EXPECT_EQ(r.FindIsoView("Clock")->gameObject()->name, "clock");
  EXPECT_EQ(r.FindSkeletonAnimation("ANNA_B")->gameObject()->name, "anna_b");
  EXPECT_EQ(r.FindMovePoint("Lamp"), nullptr);
  // Interactive objects by their own name or their state machine's object's name.
  EXPECT_EQ(r.Find("Vesperin")->gameObject()->name, "vesperin");
  EXPECT_EQ(r.Find("DETECTIVE")->gameObject()->name, "vesperin");
  EXPECT_EQ(r.Find("annaView"), nullptr);
  // State machines: the iso views first, then the interactive objects.
  EXPECT_EQ(r.FindAnimator("clockiso")->gameObject()->name, "clockIso");
  EXPECT_EQ(r.FindAnimator("detective")->gameObject()->name, "detective");
  EXPECT_EQ(r.FindAnimator("vesperin"), nullptr) << "by the state machine's own object only";
  EXPECT_EQ(r.FindAnimatorEx("vesperin"), nullptr) << "the interactive object's own object has none";
  EXPECT_EQ(r.FindAnimatorEx("statueIso")->gameObject()->name, "statueIso") << "on the object FindEntity finds";
}

TEST_F(Registry, EntitiesInOrderAndTheIsoFallback) {
  SceneRegistry r(engine_.get());
  LoadHall();
  // Move point, state machine, interactive object, view, iso view, skeleton: in this order.
  EXPECT_EQ(r.FindEntityEx("detective")->name, "detective");
  EXPECT_EQ(r.FindEntityEx("vesperin")->name, "vesperin");
  EXPECT_EQ(r.FindEntityEx("anna_f")->name, "anna_f");
  EXPECT_EQ(r.FindEntityEx("clock")->name, "clock");
  EXPECT_EQ(r.FindEntityEx("nobody"), nullptr);
  // "statue" only through the Iso fallback.
  EXPECT_EQ(r.FindEntityEx("statue"), nullptr);
  ASSERT_NE(r.FindEntity("Statue"), nullptr);
  EXPECT_EQ(r.FindEntity("Statue")->name, "statueIso");
  // Positions are flat scene positions; a miss is the zero vector.
  GameObject* lamp = r.FindEntity("lamp");
  EXPECT_EQ(r.FindEntityPos("lamp"), lamp->position());
  EXPECT_NE(r.FindEntityPos("lamp"), Vec3{});
  EXPECT_EQ(r.FindEntityPos("nobody"), Vec3{});
}

TEST_F(Registry, ObjectsMadeLaterAreAddedOnce) {
  SceneRegistry r(engine_.get());
  LoadHall();
  GameObject* o = GameObject::Create("postman");
  o->AddComponent<IsoObject>();
  auto* io = o->AddComponent<InteractiveObjectComponent>();
  EXPECT_EQ(r.Find("postman"), nullptr);
  r.Add(io);
  r.Add(io);
  EXPECT_EQ(r.Find("postman"), io);
  EXPECT_EQ(r.interactiveObjectComponents.size(), 3u);
  // A registry that has gone hears nothing more.
  {
    SceneRegistry gone(engine_.get());
    gone.Subscribe([](Scene&) { FAIL() << "heard after it went"; });
  }
  LoadHall();
}

}  // namespace
}  // namespace mc::test
