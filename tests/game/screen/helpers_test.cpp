// Decorative movers, tooltips and the developer capture tools.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/input.h"
#include "game/board/ambient_object_spawner.h"
#include "game/ui/delay_animation.h"
#include "game/ui/export_sprites.h"
#include "game/ui/float_object.h"
#include "game/ui/floodlight.h"
#include "game/board/move_ambient_object.h"
#include "game/ui/scale_object.h"
#include "game/ui/scale_tooltip.h"
#include "game/ui/screenshot_recorder.h"
#include "game/ui/show_hide_group_objects.h"
#include "game/ui/split_choose.h"
#include "game/ui/take_screenshot.h"
#include "screen_test_support.h"

namespace mc {
namespace {

// Covers small components that move, scale, show or capture things, each on an object made for its
// test. Most tests add a component, set its public fields, let the engine run with Run, and
// compare the result with a value worked out by hand. Check times are placed a little before or
// after an expected change, so the length of a frame does not decide the outcome. Screenshot
// capture and the export folders are set through static functions and therefore outlive a single
// object.
class HelpersTest : public testing::ScreenTest {
 protected:
  GameObject* Obj(const char* name) { return GameObject::Create(name); }
  void Run(double seconds, double frame = 0.05) { engine_.Advance(seconds, frame); }
};

TEST_F(HelpersTest, TooltipGrowsInAfterItsDelayAndFadesWithItsScale) {
  GameObject* o = Obj("tip");
  // The scale set before the component runs is its target: the tooltip starts from 0 and grows
  // back to 2, not to 1.
  o->localScale = {2, 2, 1};
  auto* img = o->AddComponent<Image>();
  auto* tip = o->AddComponent<ScaleTooltip>();
  tip->delay = 0.5f;
  tip->animateAlpha = true;
  Run(0.1);
  EXPECT_FLOAT_EQ(o->localScale.x, 0);
  Run(0.3);  // the clock passed 0.7: the easing is at rest
  EXPECT_FLOAT_EQ(o->localScale.x, 2);
  EXPECT_FLOAT_EQ(img->color.a, 1);
  // A reset puts the clock at minus the delay, with scale and alpha at 0, so the whole wait is
  // served again.
  tip->ResetTooltip();
  EXPECT_FLOAT_EQ(o->localScale.x, 0);
  EXPECT_FLOAT_EQ(img->color.a, 0);
  EXPECT_FLOAT_EQ(tip->clock(), -0.5f);
}

TEST_F(HelpersTest, BreathingBobbingAndSweeping) {
  GameObject* breathe = Obj("breathe");
  breathe->AddComponent<ScaleObject>();
  GameObject* swing = Obj("swing");
  swing->AddComponent<ScaleObject>()->negative = true;
  GameObject* bob = Obj("bob");
  bob->localPosition = {10, 20, 0};
  auto* fl = bob->AddComponent<FloatObject>();
  fl->delta = 10;
  fl->speed = 2;
  GameObject* light = Obj("light");
  light->AddComponent<Floodlight>()->offset = 1;
  // Four seconds are enough to make the sine negative, about -0.757. That separates the two
  // scalers: the default one takes the absolute value and grows to about 1.076, while the one with
  // negative set shrinks to about 0.924.
  Run(4);
  EXPECT_NEAR(breathe->localScale.x, 1 + 0.1 * std::fabs(std::sin(4.0)), 1e-4);
  EXPECT_NEAR(swing->localScale.x, 1 + 0.1 * std::sin(4.0), 1e-4);
  EXPECT_LT(swing->localScale.x, 1);
  EXPECT_NEAR(bob->localPosition.y, 20 + 10 * std::sin(2 * 4.0), 1e-3);
  EXPECT_FLOAT_EQ(bob->localPosition.x, 10);
  // The offset is added inside the sine: 10 × sin(1 + 2) is about 1.41.
  EXPECT_NEAR(light->localRotation, 10 * std::sin(1 + 0.5 * 4), 1e-3);
}

TEST_F(HelpersTest, GroupObjectsAppearOneAfterAnother) {
  GameObject* group = Obj("group");
  auto* show = group->AddComponent<ShowHideGroupObjects>();
  show->delay = 0.2f;
  for (int i = 0; i < 3; ++i) show->list.emplace_back(GameObject::Create("o" + std::to_string(i), group));
  Run(0.05);
  for (auto& o : show->list) EXPECT_FALSE(o->activeSelf());
  Run(0.25);  // 0.3 s: the first
  EXPECT_EQ(show->handled(), 1u);
  EXPECT_TRUE(show->list[0]->activeSelf());
  EXPECT_FALSE(show->list[1]->activeSelf());
  Run(0.45);  // 0.75 s: all three (0.3, 0.5, 0.7)
  for (auto& o : show->list) EXPECT_TRUE(o->activeSelf());
}

TEST_F(HelpersTest, AnimationWaitsForItsDelay) {
  GameObject* o = Obj("anim");
  auto* img = o->AddComponent<Image>();
  // The delay is in milliseconds: 500 keeps the image off at 0.45 s and has it on at 0.55 s. The
  // image is already off before the first frame runs.
  o->AddComponent<DelayAnimation>()->delay = 500;
  EXPECT_FALSE(img->enabled);
  Run(0.45);
  EXPECT_FALSE(img->enabled);
  Run(0.1);
  EXPECT_TRUE(img->enabled);
}

TEST_F(HelpersTest, PasserByWalksFlipsFramesAndGoes) {
  GameObject* o = Obj("walker");
  auto* img = o->AddComponent<Image>();
  auto* walk = o->AddComponent<MoveAmbientObject>();
  walk->to = {100, 0, 0};
  walk->time = 2;
  walk->frames = {"a", "b", "c"};
  walk->fps = 2;
  walk->image = img;
  // The walker destroys its object at the end of the walk, so the raw pointer must not be used
  // after that; the Ref turns false instead.
  Ref<GameObject> alive(o);
  Run(1.0);
  // Halfway through a walk of 2 s over 100 units gives 50, and two frames a second make index 2
  // after 1 s.
  EXPECT_NEAR(o->localPosition.x, 50, 0.01);
  EXPECT_EQ(img->sprite, "c");  // frame 2 of 3
  Run(1.05);
  EXPECT_FALSE(alive);
}

TEST_F(HelpersTest, SpawnerSendsCopiesWithoutABoard) {
  GameObject* tmpl = Obj("tmpl");
  tmpl->localScale = {3, 3, 1};
  auto* walk = tmpl->AddComponent<MoveAmbientObject>();
  // A walk this long keeps the copies alive for the whole test, so the child count shows how many
  // were sent.
  walk->time = 100;
  tmpl->SetActive(false);
  GameObject* spawner = Obj("spawner");
  auto* sp = spawner->AddComponent<AmbientObjectSpawner>();
  // Equal limits take the chance out of the wait: the first copy comes after 2 / 4 = 0.5 s and the
  // second 2 s later.
  sp->delayMin = sp->delayMax = 2;
  sp->objects.emplace_back(walk);
  Run(0.45);
  EXPECT_EQ(spawner->childCount(), 0u);
  Run(0.1);  // the first wait is a quarter: 0.5 s
  ASSERT_EQ(spawner->childCount(), 1u);
  EXPECT_FLOAT_EQ(spawner->GetChild(0)->localScale.x, 3);
  // The template is inactive, so each copy has to be switched on by the spawner.
  EXPECT_TRUE(spawner->GetChild(0)->activeSelf());
  Run(2);
  EXPECT_EQ(spawner->childCount(), 2u);
}

TEST_F(HelpersTest, SplitShowsTheDefaultSideWithoutConfiguration) {
  GameObject* o = Obj("split");
  auto* split = o->AddComponent<SplitChoose>();
  split->a = GameObject::Create("a", o);
  split->b = GameObject::Create("b", o);
  split->variable = "NewShop";
  Run(0.05);
  EXPECT_TRUE(split->a->activeSelf());
  EXPECT_FALSE(split->b->activeSelf());
}

TEST_F(HelpersTest, ScreenshotsGoToTheInstalledCapture) {
  std::vector<std::string> saved;
  // The installed function holds a reference to the local vector, so it has to be removed before
  // this test returns.
  TakeScreenshot::SetCapture([&](const std::string& n) { saved.push_back(n); });
  Obj("shot")->AddComponent<TakeScreenshot>();
  Run(0.05);
  EXPECT_TRUE(saved.empty());
  engine_.input().PressKey(Key::F5);
  Run(0.05);
  ASSERT_EQ(saved.size(), 1u);
  const std::string& name = saved[0];
  // Ten characters of prefix and four of extension frame the time stamp; the size check keeps the
  // lengths computed below from wrapping around.
  ASSERT_GT(name.size(), 14u);
  EXPECT_EQ(name.substr(0, 10), "screenshot");
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  EXPECT_TRUE(DateTime::ParseStamp(name.substr(10, name.size() - 14)));

  saved.clear();
  auto* rec = Obj("rec")->AddComponent<ScreenshotRecorder>();
  rec->prefix = "rec";
  rec->timeScale = 0.5f;
  // The frames add up to 5 × 0.02 × 0.5 = 0.05 s of scaled time. Pictures follow the fixed steps,
  // not the frames, hence two names and not five.
  Run(0.1, 0.02);  // five frames of 0.01 s scaled time: two fixed steps
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
  EXPECT_EQ(saved, (std::vector<std::string>{"rec0000.png", "rec0001.png"}));
  TakeScreenshot::SetCapture(nullptr);
}

TEST_F(HelpersTest, ExportCopiesTheSheetsPicturesIntoTheDataFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time apart, and clearing the folder first removes
  // what an aborted run with the same id left behind.
  fs::path base = fs::temp_directory_path() / ("mc_export_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "art" / "items");
  fs::create_directories(base / "data");
  for (const char* n : {"a.png", "b.png", "notes.txt"}) std::ofstream(base / "art" / "items" / n) << n;
  ExportSprites::SetFolders((base / "art").string(), (base / "data").string());
  GameObject* o = Obj("export");
  auto* ex = o->AddComponent<ExportSprites>();
  // Only the first name yields files. The second is refused for its form and the third has no
  // folder; both leave a log line and neither stops the export.
  ex->sheets = {"items", "../items", "missing"};
  EXPECT_EQ(ex->Export(), 2);
  EXPECT_TRUE(fs::exists(base / "data" / "a.png"));
  EXPECT_TRUE(fs::exists(base / "data" / "b.png"));
  EXPECT_FALSE(fs::exists(base / "data" / "notes.txt"));
  EXPECT_TRUE(Log::Contains("not a plain name"));
  EXPECT_TRUE(Log::Contains("no sheet missing"));
  // Without a data folder nothing is exported, and the count is 0.
  ExportSprites::SetFolders((base / "art").string(), "");
  EXPECT_EQ(ex->Export(), 0);
  fs::remove_all(base);
}

}  // namespace
}  // namespace mc
