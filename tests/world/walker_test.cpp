// Walking characters and interactive objects: facing angles, the skeleton
// provider's quadrants, walks along paths and in two legs, turning, states,
// and the walks that cannot start or must stop.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "game/world/interactive_object.h"
#include "game/world/navigation.h"
#include "game/world/scene_registry.h"
#include "game/world/skeleton_provider.h"
#include "tests/game/link_stand_ins.h"
#include "tests/world/world_test_support.h"

namespace mc::test {
namespace {

TEST(Facing, TheEightDirectionsAndTheWrapAround) {
  struct Row {
    Vec3 dir;
    float facing;
    int quadrant;
  };
  // Quadrants: 0 back, 1 front mirrored, 2 front, 3 back mirrored.
  const Row rows[] = {
      {{-1, 0, 0}, 0, 0},    {{-1, 1, 0}, 45, 0},    {{0, 1, 0}, 90, 1},    {{1, 1, 0}, 135, 1},
      {{1, 0, 0}, 180, 2},   {{1, -1, 0}, -135, 2},  {{0, -1, 0}, -90, 3},  {{-1, -1, 0}, -45, 3},
      {{0, 0, 0}, 0, 0},     // a zero walk vector faces 0 instead of NaN
      {{0, 0, 1}, 90, 1},    // straight up: 90 degrees from the left axis
  };
  for (const Row& r : rows) {
    const float f = InteractiveObjectComponent::FacingOf(r.dir);
    EXPECT_NEAR(f, r.facing, 1e-3f) << r.dir.x << "," << r.dir.y << "," << r.dir.z;
    EXPECT_EQ(SkeletonProviderBase::QuadrantOf(static_cast<int>(f)), r.quadrant) << r.dir.x << "," << r.dir.y;
  }
  // Turning compares wrapped angles.
  EXPECT_NEAR(InteractiveObjectComponent::DeltaAngle(0, 270), -90, 1e-4f);
  EXPECT_NEAR(InteractiveObjectComponent::DeltaAngle(350, 10), 20, 1e-4f);
  EXPECT_NEAR(InteractiveObjectComponent::DeltaAngle(-90, 270), 0, 1e-4f);
  EXPECT_NEAR(InteractiveObjectComponent::DeltaAngle(10, 190), 180, 1e-4f);
}

TEST(Facing, Quadrants) {
  struct Row {
    int angle, quadrant;
  };
  const Row rows[] = {{95, 1}, {-265, 1}, {-5, 0}, {-10, 3}, {360, 0}, {0, 0}, {89, 0}, {90, 1},
                      {180, 2}, {270, 3}, {-90, 3}, {725, 0}, {-360, 0}, {359, 3}};
  for (const Row& r : rows) EXPECT_EQ(SkeletonProviderBase::QuadrantOf(r.angle), r.quadrant) << r.angle;
}

class Walker : public WorldTest {
 protected:
  // A location of 8 x 4 tiles at divider 1 with a wall of blocked cells at x = 3, y 0..2.
  std::string Location(const std::string& objects, const std::string& nav = "") {
    const std::string grid = nav.empty() ? R"("navigation": {"sizeX": 8, "sizeY": 4, "divider": 1,
        "rows": ["...#....", "...#....", "...#....", "........"]},)"
                                         : nav;
    return R"({"name": "yard", "world": {"tileSize": 0.5, "tileHeight": 0.5}, )" + grid +
           R"( "objects": [)" + objects + "]}";
  }
  static std::string Point(const std::string& name, Vec3 p, float facing) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(p.x) + "," + std::to_string(p.y) +
           R"(], "movePoint": {"facing": )" + std::to_string(facing) + "}}";
  }
  static std::string Animated(const std::string& name, Vec3 p, float angle) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(p.x) + "," + std::to_string(p.y) +
           R"(], "size": [0.5, 0.5, 2], "interactive": {"angle": )" + std::to_string(angle) +
           R"(}, "children": [{"name": ")" + name + R"(Iso", "animator": {
              "parameters": [{"name": "Walk"}], "default": "Idle",
              "states": [{"name": "Idle", "loop": true}, {"name": "Walk", "loop": true}]}}]})";
  }
  static std::string Skeletal(const std::string& name, Vec3 p) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(p.x) + "," + std::to_string(p.y) +
           R"(], "size": [0.5, 0.5, 2], "interactive": {}, "children": [{"name": ")" + name +
           R"(View", "provider": {
              "front": {"name": ")" + name + R"(_f", "animations": [{"name": "Idle_f"}, {"name": "walk_f"}]},
              "back": {"name": ")" + name + R"(_b", "animations": [{"name": "Idle_b"}, {"name": "Walk_b"}]}}}]})";
  }
  void Load(const std::string& json) {
    auto r = Build(json);
    ASSERT_TRUE(r.ok()) << r.error;
    registry_.Rebuild();
    Step();
  }
  // Walks and steps frames until the walk calls back, recording the ground positions on the way.
  double WalkTo(const std::string& who, const std::string& point, float speed = 1, double limit = 30) {
    InteractiveObjectComponent* obj = registry_.Find(who);
    MovePoint* p = registry_.FindMovePoint(point);
    EXPECT_TRUE(obj && p);
    if (!obj || !p) return -1;
    arrived_ = 0;
    trail_.clear();
    obj->Walk(speed, p, [this] { ++arrived_; });
    return RunUntil(
        [&] {
          trail_.push_back(obj->isoObject->position());
          return arrived_ > 0;
        },
        limit);
  }
  // Passed by: frames see the walk every 1/60 s, and a corner may be turned
  // between two of them, so within one frame's walk of the corner.
  bool Visited(Vec3 at) const {
    for (const Vec3& v : trail_)
      if (Vec3::Distance(v, at) < 0.07f) return true;
    return false;
  }

  SceneRegistry registry_{nullptr};
  int arrived_ = 0;
  std::vector<Vec3> trail_;
};

TEST_F(Walker, AStateMachineCharacterWalksAlongThePathAroundTheWallAndFacesThePoint) {
  Load(Location(Animated("vesperin", {1, 1, 0}, 180) + "," + Point("door", {6.2f, 1.3f, 0}, 90)));
  InteractiveObjectComponent* v = registry_.Find("vesperin");
  NavigationComponent* nav = NavigationComponent::Find(v->gameObject());
  ASSERT_NE(nav, nullptr);
  auto path = nav->GetPath({1, 1, 0}, {6.2f, 1.3f, 0});
  ASSERT_TRUE(path);
  const double t = WalkTo("vesperin", "door");
  ASSERT_EQ(arrived_, 1);
  EXPECT_GT(t, 1);
  // Every node corner was passed, around the wall through the gap at y = 3.
  for (const PathNodeData& n : *path) EXPECT_TRUE(Visited(nav->GetIsoPosition(n))) << n.x() << "," << n.y();
  EXPECT_TRUE(Visited({3, 3, 0}));
  // It ends on the last node's corner, not on the point's exact position.
  EXPECT_EQ(v->isoObject->position(), (Vec3{6, 1, 0}));
  // Facing the point's direction.
  EXPECT_NEAR(InteractiveObjectComponent::DeltaAngle(v->targetAngle, 90), 0, 1e-3f);
  Run(1);
  EXPECT_TRUE(v->FinishedRotation());
  EXPECT_EQ(v->walking(), 0);
}

TEST_F(Walker, ASkeletalCharacterWalksTheLongerAxisFirst) {
  // No grid: straight legs. 3 tiles away along x and 1 along y.
  Load(Location(Skeletal("anna", {1, 1, 0}) + "," + Point("bench", {4, 2, 0}, 180), R"("floor": {"sizeX": 8, "sizeY": 4, "sprites": ["x"]},)"));
  WalkTo("anna", "bench");
  ASSERT_EQ(arrived_, 1);
  EXPECT_TRUE(Visited({4, 1, 0})) << "first to (point x, own y)";
  EXPECT_EQ(registry_.Find("anna")->isoObject->position(), (Vec3{4, 2, 0}));
  // 1 along x and 3 along y: y first.
  Load(Location(Skeletal("eve", {1, 1, 0}) + "," + Point("shop", {2, 0.5f, 0}, 180) + "," +
                Point("far", {2, 3.9f, 0}, 180), R"("floor": {"sizeX": 8, "sizeY": 4, "sprites": ["x"]},)"));
  WalkTo("eve", "far");
  EXPECT_TRUE(Visited({1, 3.9f, 0}));
}

TEST_F(Walker, TheProviderShowsTheSkeletonOfTheFacing) {
  Load(Location(Skeletal("anna", {1, 1, 0})));
  auto* p = registry_.Find("anna")->provider();
  ASSERT_NE(p, nullptr);
  GameObject* view = p->gameObject();
  GameObject* front = view->FindChild("anna_f");
  GameObject* back = view->FindChild("anna_b");
  ASSERT_TRUE(front && back);
  ASSERT_EQ(p->animations.size(), 2u);
  struct Row {
    int angle;
    bool frontShown;
    float scale;
  };
  const Row rows[] = {{0, false, 1}, {95, true, -1}, {180, true, 1}, {-90, false, -1}};
  for (const Row& r : rows) {
    p->SetAngle(r.angle);
    EXPECT_EQ(front->activeSelf(), r.frontShown) << r.angle;
    EXPECT_EQ(back->activeSelf(), !r.frontShown) << r.angle;
    EXPECT_EQ(view->localScale.x, r.scale) << r.angle;
  }
  // Walk plays walk_f on the front (names match ignoring case) and Walk_b on the back.
  p->Play("Walk", true);
  auto* fs = front->GetComponent<SkeletonAnimation>();
  auto* bs = back->GetComponent<SkeletonAnimation>();
  EXPECT_EQ(fs->CurrentAnimationName(), "walk_f");
  EXPECT_EQ(bs->CurrentAnimationName(), "Walk_b");
  // The same quadrant again does not replay; a new one does.
  fs->SetAnimation(0, "Idle_f", true);
  p->SetAngle(-95);  // still quadrant 3
  EXPECT_EQ(fs->CurrentAnimationName(), "Idle_f");
  p->SetAngle(180);
  EXPECT_EQ(fs->CurrentAnimationName(), "walk_f");
  EXPECT_TRUE(p->currentLoop);
}

TEST_F(Walker, AProviderWithOneSkeletonOnlyPlays) {
  GameObject* root = GameObject::Create("ghost");
  root->AddComponent<IsoObject>();
  GameObject* view = GameObject::Create("ghostView", root);
  GameObject* only = GameObject::Create("ghost_f", view);
  auto* sk = only->AddComponent<SkeletonAnimation>();
  sk->skeletonData = std::make_shared<SkeletonData>(SkeletonData{"g", {{"Float_f", 1, {}}}});
  auto* p = view->AddComponent<SkeletonProvider>();
  Step();
  p->SetAngle(180);
  EXPECT_EQ(p->currentDir, -1);
  EXPECT_EQ(view->localScale.x, 1);
  p->Play("Float", false);
  EXPECT_EQ(sk->CurrentAnimationName(), "Float_f");
  EXPECT_EQ(root->GetComponent<InteractiveObjectComponent>(), nullptr) << "one skeleton: no interactive object added";
}

TEST_F(Walker, ATwoSkeletonCharacterWithoutAnInteractiveObjectGetsOne) {
  GameObject* root = GameObject::Create("tourist");
  root->AddComponent<IsoObject>();
  GameObject* view = GameObject::Create("touristView", root);
  for (const char* n : {"tourist_f", "tourist_b"}) GameObject::Create(n, view)->AddComponent<SkeletonAnimation>();
  view->AddComponent<SkeletonProvider>();
  Step();
  EXPECT_NE(root->GetComponent<InteractiveObjectComponent>(), nullptr);
  EXPECT_TRUE(Log::Contains("SkeletonProvider on tourist/touristView: no interactive object on its parent; adding one"));
}

TEST_F(Walker, TurningTakesItsTimeAndSlowsTheWalk) {
  Load(Location(Animated("vesperin", {0, 3, 0}, 0)));
  InteractiveObjectComponent* v = registry_.Find("vesperin");
  // 170 degrees at 200 degrees a second: about 0.85 s.
  v->targetAngle = 170;
  const double t = RunUntil([&] { return std::fabs(v->angle - 170) <= 1; }, 5);
  EXPECT_NEAR(t, 0.85, 0.03);
  // From 0 towards 270 the short way ends at -90: the turn counts as finished.
  v->angle = 0;
  v->SetState("RIGHT");
  EXPECT_EQ(v->targetAngle, 270);
  EXPECT_FALSE(v->FinishedRotation());
  const double quarter = RunUntil([&] { return v->FinishedRotation(); }, 5);
  EXPECT_NEAR(quarter, (90 - 5) / 200.0, 0.03);
  EXPECT_LT(v->angle, 0) << "turned the short way";
  v->SetState("Idle");
  EXPECT_EQ(v->targetAngle, 0);
  v->SetState("left");
  EXPECT_EQ(v->targetAngle, 0) << "any other name changes nothing";
}

TEST_F(Walker, WhileTurningAStateMachineCharacterWalksSlowly) {
  // Facing away from the walk: it eases towards 0.4 x its speed until it faces the way.
  Load(Location(Animated("vesperin", {0, 3, 0}, 0) + "," + Animated("twin", {0, 3, 0}, 180) + "," +
                Point("east", {7, 3, 0}, 180)));
  auto* a = registry_.Find("vesperin");
  auto* b = registry_.Find("twin");
  int done = 0;
  a->Walk(1, registry_.FindMovePoint("east"), [&] { ++done; });
  b->Walk(1, registry_.FindMovePoint("east"), [&] { ++done; });
  Run(0.4);
  EXPECT_LT(a->isoObject->position().x, b->isoObject->position().x * 0.5f);
  RunUntil([&] { return done == 2; }, 20);
  EXPECT_EQ(done, 2);
}

TEST_F(Walker, WalksThatCannotStartCallBackAtOnce) {
  Load(Location(Animated("vesperin", {0, 3, 0}, 0) + "," + Point("east", {7, 3, 0}, 180) +
                R"(, {"name": "ghost", "view": true})"));
  InteractiveObjectComponent* v = registry_.Find("vesperin");
  int calls = 0;
  v->Walk(1, nullptr, [&] { ++calls; });
  EXPECT_EQ(calls, 1) << "no point";
  // A point without a placement.
  GameObject* bare = GameObject::Create("bare");
  auto* mp = bare->AddComponent<MovePoint>();
  v->Walk(1, mp, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  v->Move(mp, [&] { ++calls; });
  EXPECT_EQ(calls, 3) << "Move calls back without a placement too";
  // An inactive object.
  v->gameObject()->SetActive(false);
  v->Walk(1, registry_.FindMovePoint("east"), [&] { ++calls; });
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(v->isoObject->position(), (Vec3{0, 3, 0}));
  // Move stands on the point at once.
  v->gameObject()->SetActive(true);
  v->Move(registry_.FindMovePoint("east"), [&] { ++calls; });
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(v->isoObject->position(), (Vec3{7, 3, 0}));
}

TEST_F(Walker, AWalkStopsWhenTheRunnerIsDestroyingOrAfterTenSeconds) {
  Load(Location(Animated("vesperin", {0, 3, 0}, 180) + "," + Point("east", {7, 3, 0}, 180)));
  InteractiveObjectComponent* v = registry_.Find("vesperin");
  std::optional<StoryStandIn> story;
  story.emplace();
  int calls = 0;
  v->Walk(1, registry_.FindMovePoint("east"), [&] { ++calls; });
  Run(0.5);
  EXPECT_EQ(calls, 0);
  story->destroying = true;
  Step();
  EXPECT_EQ(calls, 1) << "ends at its next step";
  EXPECT_LT(v->isoObject->position().x, 7);
  story.reset();
  // A walk longer than 10 s stops easing: the rest of the nodes go in one step, then it jumps.
  v->MoveTo({0, 3, 0});
  const double t = WalkTo("vesperin", "east", 0.01f, 30);
  EXPECT_EQ(arrived_, 1);
  EXPECT_NEAR(t, 10, 0.1);
  EXPECT_EQ(v->isoObject->position(), (Vec3{7, 3, 0}));
}

TEST(StateObjectTest, WritesAnnounceOnlyChanges) {
  Engine engine;
  engine.scenes().Register("s", [](Scene&) {});
  engine.scenes().LoadScene("s");
  auto* s = GameObject::Create("door")->AddComponent<StateObject>();
  std::vector<std::string> heard;
  s->AddCurrentStateChanged([&](const std::string& v) { heard.push_back(v); });
  s->SetCurrentState("open");
  EXPECT_TRUE(heard.empty()) << "no states set: ignored";
  s->_states = std::vector<std::string>{"closed", "open"};
  s->_currentState = "closed";
  s->SetCurrentState("closed");
  EXPECT_TRUE(heard.empty()) << "its current value raises no event";
  s->SetCurrentState("open");
  EXPECT_EQ(heard, (std::vector<std::string>{"open"}));
  EXPECT_EQ(s->currentIndex(), 1);
  s->SetCurrentState("broken");
  EXPECT_EQ(s->currentIndex(), -1) << "a value outside the list is stored but has no index";
}

TEST_F(Walker, SetStateSwitchesTheStateOfAPropWithStates) {
  Load(Location(R"({"name": "lamp", "position": [2, 3], "interactive": {},
      "states": {"states": ["off", "on"], "pictures": ["lamp_off", "lamp_on"]}})"));
  InteractiveObjectComponent* lamp = registry_.Find("lamp");
  auto* so = lamp->GetComponent<StateObject>();
  auto* sprite = lamp->GetComponent<IsoSprite>();
  EXPECT_EQ(so->currentState(), "off");
  EXPECT_EQ(sprite->sprite, "lamp_off");
  lamp->SetState("on");
  EXPECT_EQ(so->currentState(), "on");
  EXPECT_EQ(sprite->sprite, "lamp_on");
  lamp->SetState("dimmed");
  EXPECT_EQ(so->currentState(), "on");
}

}  // namespace
}  // namespace mc::test
