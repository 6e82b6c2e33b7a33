// The location camera: panning inside its bounds, zooming between its
// limits, scripted glides with their callbacks, and the stored view.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "engine/core/input.h"
#include "game/board/game_field.h"
#include "game/world/location_camera.h"
#include "tests/game/link_stand_ins.h"
#include "tests/world/world_test_support.h"

namespace mc::test {
namespace {

// Counts the writes of each key.
class CountingPrefs : public MemoryPrefs {
 public:
  void SetString(const std::string& key, const std::string& value) override {
    ++stringWrites[key];
    MemoryPrefs::SetString(key, value);
  }
  std::map<std::string, int> stringWrites;
};

class Camera : public WorldTest {
 protected:
  Camera() {
    auto p = std::make_unique<CountingPrefs>();
    prefs_ = p.get();
    platform_.prefs = std::move(p);
  }
  // The story runner, while a test plays one.
  std::optional<StoryStandIn> story_;

  LocationCameraBehaviour* Load(const std::string& camera = R"("camera": {"position": [0, 0], "size": 5,
      "bounds": [-2, 2, -1, 1], "zoom": [4.5, 6]})") {
    // One location at a time, as the game loads them.
    if (root_) GameObject::DestroyImmediate(root_.get());
    auto r = Build(R"({"name": "yard", "floor": {"sizeX": 4, "sizeY": 4, "sprites": ["x"]}, )" + camera + "}");
    EXPECT_TRUE(r.ok()) << r.error;
    root_ = r.root;
    Step();
    return r.location->camera.get();
  }
  // The board screen in location mode with a story running.
  GameField* BoardAndStory(int mode = 1) {
    Backend::SetInt("Tutorial", -1);
    GameObject* o = GameObject::Create("GameField");
    auto* f = o->AddComponent<GameField>();
    f->enabled = false;
    f->mode = mode;
    story_.emplace().chapter = "chapter00";
    return f;
  }
  void Pointer(Vec3 p, bool held) {
    engine_->input().SetPointer(p, held);
    Step();
  }
  void Drag(Vec3 from, Vec3 to, int frames) {
    Pointer(from, false);
    Pointer(from, true);
    for (int i = 1; i <= frames; ++i) Pointer(from + (to - from) * (static_cast<float>(i) / frames), true);
    Pointer(to, false);
  }
  int Writes() { return prefs_->stringWrites["chapter00_0_camera"]; }

  CountingPrefs* prefs_;
  Ref<GameObject> root_;
};

TEST_F(Camera, PanningStopsAtTheBounds) {
  LocationCameraBehaviour* cam = Load();
  // Dragging the finger right moves the view left, down to minX and no further.
  Drag({200, 900, 0}, {1000, 900, 0}, 40);
  EXPECT_FLOAT_EQ(cam->target.x, -2);
  EXPECT_FLOAT_EQ(cam->target.y, 0);
  Drag({540, 200, 0}, {540, 1800, 0}, 40);
  EXPECT_FLOAT_EQ(cam->target.y, -1);
  // A small pan moves by pixels x size x 100 / screen height x frame time.
  Drag({540, 900, 0}, {540 - 96, 900, 0}, 1);
  EXPECT_NEAR(cam->target.x, -2 + 96 * 5 * 100 / 1920.f / 60.f, 1e-3f);
  // The camera follows its target.
  Run(2);
  EXPECT_NEAR(cam->gameObject()->localPosition.x, cam->target.x, 1e-3f);
  EXPECT_EQ(cam->gameObject()->localPosition.z, -10);
}

TEST_F(Camera, ZoomStaysBetweenItsLimits) {
  LocationCameraBehaviour* cam = Load();
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 5);
  // Two fingers moving apart zoom in by the change of their distance.
  auto pinch = [&](float from, float to, int frames) {
    for (int i = 0; i <= frames; ++i) {
      const float d = from + (to - from) * i / frames;
      engine_->input().SetFingers({{0, {540 - d / 2, 900, 0}}, {1, {540 + d / 2, 900, 0}}});
      engine_->input().SetPointer({540 - d / 2, 900, 0}, true);
      Step();
    }
  };
  pinch(200, 300, 10);
  EXPECT_NEAR(cam->orthographicSize(), 5 - 100 * LocationCameraBehaviour::ZoomSpeedTouch, 1e-4f);
  pinch(300, 1000, 10);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 4.5f);
  // A pinch that ends with one finger lifted goes on as a pan from that finger, without a jump.
  const Vec3 before = cam->target;
  engine_->input().SetPointer({40, 900, 0}, true);  // the remaining finger, where it was
  Step();
  EXPECT_EQ(cam->target.x, before.x);
  Pointer({140, 900, 0}, true);
  EXPECT_LT(cam->target.x, before.x);
  Pointer({140, 900, 0}, false);
  // The mouse wheel zooms too, within the limits.
  engine_->input().AddScroll(-20);
  Step();
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 6);
  engine_->input().AddScroll(2);
  Step();
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 6 - 2 * LocationCameraBehaviour::ZoomSpeedWheel);
}

TEST_F(Camera, AGlideReachesPointsOutsideTheBoundsAndCallsBack) {
  LocationCameraBehaviour* cam = Load();
  int calls = 0;
  cam->MoveCamera({6, 4, 0}, 2, 3, 1, true, [&] { ++calls; });
  EXPECT_TRUE(cam->cameraMoving);
  // Touches are ignored while it glides.
  Drag({200, 900, 0}, {600, 900, 0}, 5);
  const double t = RunUntil([&] { return calls > 0; }, 5);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(t, 2 - 5 * 1.0 / 60 - 2.0 / 60, 0.05);
  EXPECT_FALSE(cam->cameraMoving);
  // It stops where the camera has got to, a little short of the point.
  EXPECT_GT(cam->target.x, 5.5f);
  EXPECT_LE(cam->target.x, 6);
  EXPECT_EQ(cam->target.x, cam->gameObject()->localPosition.x);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 5) << "scripted moves never zoom";
  // CameraTo takes 3 x speedMultiply seconds.
  calls = 0;
  cam->CameraTo({0, 0, 0}, 0.5f, 0, false, [&] { ++calls; });
  EXPECT_NEAR(RunUntil([&] { return calls > 0; }, 5), 1.5, 0.05);
  // A new glide ends the one still running: its waiter goes on.
  int first = 0, second = 0;
  cam->MoveCamera({1, 0, 0}, 2, 0, 0, false, [&] { ++first; });
  Run(0.5);
  cam->MoveCamera({-1, 0, 0}, 1, 0, 0, false, [&] { ++second; });
  EXPECT_EQ(first, 1);
  RunUntil([&] { return second > 0; }, 3);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 1);
  // A waiter that starts the next glide as the last one calls back (a story task after another).
  int chained = 0;
  cam->MoveCamera({2, 0, 0}, 0.5f, 0, 0, false, [&] {
    cam->MoveCamera({3, 0, 0}, 0.5f, 0, 0, false, [&] { ++chained; });
  });
  RunUntil([&] { return chained > 0; }, 3);
  EXPECT_EQ(chained, 1);
  EXPECT_FALSE(cam->cameraMoving);
}

TEST_F(Camera, AGlideOfNoTimeJumps) {
  BoardAndStory();
  LocationCameraBehaviour* cam = Load();
  int calls = 0;
  cam->MoveCamera({1.25f, -3.07f, 0}, 0, 0, 0, false, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cam->target.x, 1.25f);
  EXPECT_EQ(cam->gameObject()->localPosition.y, -3.07f);
  cam->SetOrthographicSize(5.5f);
  Step();
  EXPECT_EQ(Backend::GetString("chapter00_0_camera", ""), "12,-30,55");
  // Not a number anywhere: a glide of NaN seconds jumps as well.
  cam->MoveCamera({0, 0, 0}, std::nanf(""), 0, 0, false, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  Step();
  EXPECT_EQ(Backend::GetString("chapter00_0_camera", ""), "0,0,55");
}

TEST_F(Camera, TheSimpleControlCallsBackWhenItsMoveEnds) {
  GameObject* o = GameObject::Create("camera");
  auto* c = o->AddComponent<CameraController>();
  Step();
  int calls = 0;
  c->MoveCamera({3, 1, 0}, 1, 0, 0, false, [&] { ++calls; });
  EXPECT_NEAR(RunUntil([&] { return calls > 0; }, 3), 1, 0.05);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(c->target.x, 3);
  c->MoveCamera({0, 0, 0}, 0, 0, 0, false, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
}

TEST_F(Camera, TheViewIsStoredOncePerMoveNotPerFrame) {
  BoardAndStory();
  LocationCameraBehaviour* cam = Load();
  Run(1);
  EXPECT_EQ(Writes(), 1) << "the first view";
  Run(1);
  EXPECT_EQ(Writes(), 1) << "nothing moved, nothing written";
  // A glide over two seconds writes once, when it ends.
  bool done = false;
  cam->MoveCamera({4, 2, 0}, 2, 0, 0, false, [&] { done = true; });
  Run(1);
  EXPECT_EQ(Writes(), 1);
  RunUntil([&] { return done; }, 3);
  Step();
  EXPECT_EQ(Writes(), 2);
  EXPECT_EQ(Backend::GetString("chapter00_0_camera", ""), LocationCameraBehaviour::FormatView(cam->target, 5));
  // A pan of many frames writes once, after the finger is lifted.
  Drag({600, 900, 0}, {300, 700, 0}, 30);
  Step();
  EXPECT_EQ(Writes(), 3);
  // A pan that ends where the stored view is writes nothing new.
  const Vec3 stored = cam->target;
  Drag({600, 900, 0}, {600, 900, 0}, 3);
  EXPECT_EQ(cam->target.x, stored.x);
  EXPECT_EQ(Writes(), 3);
}

TEST_F(Camera, AStoredViewIsRestoredOnlyOnceTheTutorialIsDone) {
  BoardAndStory();
  Backend::SetString("chapter00_0_camera", "12,-30,55");
  Backend::SetInt("Tutorial", 3);
  LocationCameraBehaviour* a = Load();
  EXPECT_EQ(a->target.x, 0) << "the tutorial runs: the start position";
  // (That camera stored its own view over the old one.)
  EXPECT_EQ(Backend::GetString("chapter00_0_camera", ""), "0,0,50");
  Backend::SetString("chapter00_0_camera", "12,-30,55");
  Backend::SetInt("Tutorial", -1);
  LocationCameraBehaviour* b = Load();
  EXPECT_FLOAT_EQ(b->target.x, 1.2f);
  EXPECT_FLOAT_EQ(b->target.y, -3.0f);
  EXPECT_FLOAT_EQ(b->orthographicSize(), 5.5f);
  // A stored text that is not a view is ignored.
  Backend::SetString("chapter00_0_camera", "12;-30");
  LocationCameraBehaviour* c = Load();
  EXPECT_EQ(c->target.x, 0);
  // Without a story nothing is restored or stored.
  story_.reset();
  Backend::SetString("chapter00_0_camera", "12,-30,55");
  LocationCameraBehaviour* d = Load();
  EXPECT_EQ(d->target.x, 0);
}

TEST_F(Camera, APressThatBeganOnTheBoardDoesNotPan) {
  GameField* f = BoardAndStory(0);
  LocationCameraBehaviour* cam = Load();
  Pointer({600, 900, 0}, false);
  Pointer({600, 900, 0}, true);
  EXPECT_TRUE(cam->waitForMouseUp);
  f->mode = 1;  // the board gives way to the location while the finger is down
  for (int i = 1; i <= 10; ++i) Pointer({600 - 30.f * i, 900, 0}, true);
  EXPECT_EQ(cam->target.x, 0);
  Pointer({300, 900, 0}, false);
  EXPECT_FALSE(cam->waitForMouseUp);
  Drag({600, 900, 0}, {300, 900, 0}, 10);
  EXPECT_GT(cam->target.x, 0) << "a fresh press pans";
}

TEST_F(Camera, AnEmptyScreenDoesNotDivideByZero) {
  LocationCameraBehaviour* cam = Load();
  cam->camera->pixelHeight = 0;
  Drag({200, 900, 0}, {1000, 900, 0}, 10);
  EXPECT_TRUE(std::isfinite(cam->target.x));
  EXPECT_EQ(cam->target.x, 0);
}

}  // namespace
}  // namespace mc::test
