// The commands that address scene objects, played on the sample locations,
// and the restore entries that make a location look as the story left it.
#include "tests/game/story/story_test_support.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "game/world/interactive_object.h"
#include "game/world/location.h"
#include "game/world/location_camera.h"
#include "game/world/scene_registry.h"
#include "game/world/skeleton_provider.h"

namespace mc::testing {
namespace {

// A chapter in the office whose functions the tests write.
const char* kChapter = R"(
  function CreateChapter(df) return df:Chapter(0, 0, 't', {df:Character('vesperin', 'v')}, {}, {}, nil, {}) end
  function CreateInvestigation(df) return df:Investigation(1, {df:Mission(0, 'm', {}, {}, 1, {}, {})}) end
  function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
  function PrepareLocation() ChangeLocation('office') end
  function StartInvestigation() end
  function InvestigationStarted() end
)";

class SceneTest : public StoryTest {
 protected:
  SceneTest() {
    engine_.scenes().Register("startup", [](Scene&) {});
    engine_.scenes().Register("game", [](Scene&) {});
    LocationScenes::Register(engine_.scenes(), MC_CONTENT_DIR);
    engine_.scenes().LoadScene("game");
    MakeRunner({kChapter});
    Until([&] { return Location::Current() != nullptr; }, 5);
    Step();
  }
  // Plays F and returns the seconds until its frame ends.
  double Play(const std::string& body) {
    EXPECT_TRUE(Lua("function F()\n" + body + "\nend"));
    bool ended = false;
    runner_->RunFunc("F", [&ended] { ended = true; });
    return Until([&] { return ended; });
  }
  // Loads a location again, as a restart or a visit does.
  void Visit(const std::string& scene) {
    engine_.scenes().LoadSceneAsync(scene);
    Step();
    Step();
    ASSERT_NE(Location::Current(), nullptr);
    ASSERT_EQ(Location::Current()->locationName, scene);
  }
  std::vector<std::string> Entries(int scene) {
    std::vector<std::string> out;
    const std::string base = "chapter00_" + std::to_string(scene) + "_state_";
    for (int i = 0; i < Backend::GetInt(base + "count", 0); ++i) out.push_back(Backend::GetString(base + std::to_string(i)));
    return out;
  }
  int Office() { return engine_.scenes().BuildIndexOf("office"); }
  int Street() { return engine_.scenes().BuildIndexOf("street"); }
  Vec3 Ground(const std::string& name) {
    InteractiveObjectComponent* o = runner_->Find(name);
    return o && o->isoObject ? o->isoObject->position() : Vec3{-99, -99, -99};
  }
};

TEST_F(SceneTest, TheChapterWaitsForItsLocationAndStoresIt) {
  EXPECT_EQ(Location::Current()->locationName, "office");
  EXPECT_EQ(Backend::GetString("OverrideLocation"), "office");
  EXPECT_EQ(Backend::GetInt("chapter00_start", 0), 1);
  EXPECT_FALSE(runner_->IsBusy());
}

TEST_F(SceneTest, AWalkArrivesStoresItsEntryAndTheDetectiveTakesTheCamera) {
  LocationCameraBehaviour* cam = LocationCameraBehaviour::Current();
  ASSERT_NE(cam, nullptr);
  const double t = Play("Walk('vesperin', 'office_desk', 1, true)");
  EXPECT_GT(t, 0.5);
  EXPECT_LT(t, 10);
  const Vec3 desk = *runner_->FindMovePoint("office_desk")->groundPosition();
  EXPECT_NEAR(Ground("vesperin").x, desk.x, 0.01);
  EXPECT_NEAR(Ground("vesperin").y, desk.y, 0.01);
  EXPECT_EQ(Entries(Office()), (std::vector<std::string>{"vesperin=move=50,35"}));
  // The walk's end sent the camera to the point; it glides for a second.
  Seconds(1.5);
  const Vec3 flat = runner_->FindMovePoint("office_desk")->gameObject()->position();
  EXPECT_NEAR(cam->target.x, flat.x, 0.2);
  EXPECT_NEAR(cam->target.y, flat.y, 0.2);
  Animator* a = runner_->FindAnimatorEx("vesperin");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_FALSE(a->GetBool("Walk"));
}

TEST_F(SceneTest, AnyoneElseWalksWithoutTheCamera) {
  LocationCameraBehaviour* cam = LocationCameraBehaviour::Current();
  const Vec3 before = cam->target;
  Play("Walk('anna', 'office_center', 1, true)");
  Seconds(1.5);
  EXPECT_NEAR(cam->target.x, before.x, 1e-3);
  auto* p = runner_->Find("anna")->provider();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->currentAnimation.value_or(""), "Idle");
}

TEST_F(SceneTest, MissingNamesNeverStopTheStory) {
  EXPECT_LT(Play("Walk('nobody', 'office_desk', 1, true) Walk('anna', 'nowhere', 1, true)"
                 " MoveTo('nobody', 'office_desk', 1) SetTo('anna', 'nowhere') SetState('nothing', 'idle')"
                 " Play('ghost', 'Boo', 3) MoveCamera('ghost', 1, 0, 0, false) CameraTo('ghost', 1, 0, false)"
                 " SetActive('ghost', false) SetupAnim('ghost', 'x', {}) ResetAnim('ghost') ApplyAnim('ghost')"),
            0.001);
  // SetActive of an object that does not exist writes no entry.
  EXPECT_TRUE(Entries(Office()).empty());
}

TEST_F(SceneTest, PlayWaitsForTheAnimationLessASecond) {
  // Talk lasts 1.6 s on the state machine: 0.6 s, and 2.6 s with 2 s more.
  EXPECT_NEAR(Play("Play('vesperin', 'Talk', 0)"), 0.6, 0.05);
  EXPECT_NEAR(Play("Play('vesperin', 'Talk', 2)"), 2.6, 0.05);
  // A state shorter than a second ends at once.
  EXPECT_LT(Play("Play('vesperin', 'Walk', 0)"), 0.001);
  // A skeleton: Wave_f lasts 1.5 s; a clip it lacks counts as one second.
  EXPECT_NEAR(Play("Play('anna_f', 'Wave_f', 0)"), 0.5, 0.05);
  EXPECT_NEAR(Play("Play('anna_f', 'Nope', 1.5)"), 1.5, 0.05);
  EXPECT_EQ(runner_->FindSkeletonAnimation("anna_f")->CurrentAnimationName(), "Wave_f");
  // A skeleton provider plays at once, looping only idles and walks.
  EXPECT_LT(Play("Play('anna', 'Wave', 3)"), 0.001);
  EXPECT_EQ(runner_->Find("anna")->provider()->currentAnimation.value_or(""), "Wave");
  EXPECT_FALSE(runner_->Find("anna")->provider()->currentLoop);
  // The skeleton's second Play replaced the entry of its first.
  EXPECT_EQ(Entries(Office()), (std::vector<std::string>{"anna_f=animend=Nope"}));
}

TEST_F(SceneTest, StatesSetAndAnimationsResetTheObjectThatWasFound) {
  EXPECT_NEAR(Play("SetState('lamp', 'on')"), 0.01, 0.04);
  EXPECT_EQ(runner_->Find("lamp")->GetComponent<StateObject>()->currentState(), "on");
  // A sign with a state machine of its own, found only through its object.
  GameObject* sign = GameObject::Create("sign", Location::Current()->gameObject());
  sign->AddComponent<View>();
  auto controller = std::make_shared<AnimatorController>();
  AnimatorControllerParameter lit;
  lit.name = "Lit";
  lit.type = AnimatorControllerParameterType::Bool;
  controller->parameters.push_back(lit);
  AnimatorStateDef idle;
  idle.name = "Idle";
  controller->states.push_back(idle);
  Animator* a = sign->AddComponent<Animator>();
  a->controller = controller;
  runner_->registry()->Rebuild();
  ASSERT_EQ(runner_->FindAnimator("sign"), nullptr);
  ASSERT_EQ(runner_->FindAnimatorEx("sign"), a);
  Play("SetupAnim('sign', 'Lit', {})");
  EXPECT_TRUE(a->GetBool("Lit"));
  Play("ResetAnim('sign')");  // looks among the registries only: nothing found
  EXPECT_TRUE(a->GetBool("Lit"));
  Play("ApplyAnim('sign')");  // resets the machine it found
  EXPECT_FALSE(a->GetBool("Lit"));
}

TEST_F(SceneTest, ALocationLooksAsTheStoryLeftItAfterARestart) {
  Play(R"(
    Walk('anna', 'office_window', 1, true)
    SetActive('rug', false)
    SetActive('desk', false)
    SetActive('desk', true)
    Play('anna_f', 'Wave_f', 0))");
  EXPECT_FALSE(runner_->FindEntity("rug")->activeSelf());
  // A restart: a fresh office, and the runner replays the entries in order.
  Visit("street");
  Visit("office");
  EXPECT_FALSE(runner_->FindEntity("rug")->activeSelf());
  EXPECT_TRUE(runner_->FindEntity("desk")->activeSelf());
  const Vec3 window = *runner_->FindMovePoint("office_window")->groundPosition();
  EXPECT_NEAR(Ground("anna").x, window.x, 0.1);
  EXPECT_NEAR(Ground("anna").y, window.y, 0.1);
  const TrackEntry* t = runner_->FindSkeletonAnimation("anna_f")->state().GetCurrent(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->animationName, "Wave_f");
  EXPECT_TRUE(t->IsComplete());
  // Another scene's entries are never replayed here.
  EXPECT_TRUE(Entries(Street()).empty());
}

TEST_F(SceneTest, EntriesAfterASceneChangeBelongToTheNewScene) {
  // The street's older entry hides the car...
  Backend::SetInt("chapter00_" + std::to_string(Street()) + "_state_count", 1);
  Backend::SetString("chapter00_" + std::to_string(Street()) + "_state_0", "car=disable");
  // ...and this function, issued in the office, shows it again in the street.
  Play("ChangeLocation('street') SetActive('car', true)");
  EXPECT_EQ(Location::Current()->locationName, "street");
  EXPECT_TRUE(runner_->FindEntity("car")->activeSelf());
  EXPECT_EQ(Entries(Street()), (std::vector<std::string>{"car=enable"}));
  EXPECT_TRUE(Entries(Office()).empty());
  Visit("office");
  Visit("street");
  EXPECT_TRUE(runner_->FindEntity("car")->activeSelf());
}

TEST_F(SceneTest, RestoringSkipsBrokenEntriesAndWaitsForTheTutorial) {
  const std::string base = "chapter00_" + std::to_string(Office()) + "_state_";
  const char* entries[] = {"rug=disable", "anna=move=", "anna=move=1", "anna=dance", "=", "anna=move=x,y",
                           "desk=disable"};
  Backend::SetInt(base + "count", 7);
  for (int i = 0; i < 7; ++i) Backend::SetString(base + std::to_string(i), entries[i]);
  Log::ClearCaptured();
  Visit("office");
  EXPECT_FALSE(runner_->FindEntity("rug")->activeSelf());
  EXPECT_FALSE(runner_->FindEntity("desk")->activeSelf());
  EXPECT_TRUE(Log::Contains("\"anna=move=\" skipped"));
  EXPECT_TRUE(Log::Contains("\"anna=dance\" skipped: the kind \"dance\" is unknown"));
  // While the board tutorial runs nothing is restored.
  Backend::SetInt("Tutorial", 4);
  Visit("office");
  EXPECT_TRUE(runner_->FindEntity("rug")->activeSelf());
}

TEST_F(SceneTest, AGroupBodyRunsTwiceAndLeavesOneEntry) {
  Play("Sequence(function() SetActive('rug', false) end)");
  EXPECT_EQ(Entries(Office()), (std::vector<std::string>{"rug=disable"}));
}

TEST_F(SceneTest, AnEntryForAnObjectAndKindReplacesTheOneBeforeInPlace) {
  // Names as the script spells them, in any letter case; the entry keeps
  // its place among the others, and the scene replays to the same look.
  Play(R"(
    SetActive('rug', false)
    Walk('anna', 'office_window', 1, true)
    Play('anna_f', 'Wave_f', 0)
    SetActive('Rug', true)
    SetActive('desk', false)
    Walk('anna', 'office_desk', 1, true)
    SetActive('RUG', false))");
  const std::vector<std::string> expected = {"RUG=disable", "anna=move=50,35", "anna_f=animend=Wave_f",
                                             "desk=disable"};
  EXPECT_EQ(Entries(Office()), expected);
  Visit("street");
  Visit("office");
  EXPECT_FALSE(runner_->FindEntity("rug")->activeSelf());
  EXPECT_FALSE(runner_->FindEntity("desk")->activeSelf());
  const Vec3 desk = *runner_->FindMovePoint("office_desk")->groundPosition();
  EXPECT_NEAR(Ground("anna").x, desk.x, 0.1);
  EXPECT_NEAR(Ground("anna").y, desk.y, 0.1);
  // Playing it all again leaves the entries as they are, not one more.
  Play("SetActive('RUG', false) Walk('anna', 'office_desk', 1, true) SetActive('desk', false)");
  EXPECT_EQ(Entries(Office()), expected);
}

TEST_F(SceneTest, EntriesOfOneFunctionAreStoredInOneWrite) {
  auto& prefs = static_cast<MemoryPrefs&>(*platform_.prefs);
  const std::size_t before = prefs.writes;
  // Ten thousand entries for three objects: three entries, their count and
  // one mirror of the store.
  Play("for i = 1, 10000 do SetActive(({'rug', 'desk', 'lamp'})[i % 3 + 1], i % 2 == 0) end");
  EXPECT_EQ(Entries(Office()).size(), 3u);
  EXPECT_EQ(prefs.writes - before, 5u);
}

TEST_F(SceneTest, AStoreThatGrewOnEveryVisitIsCompactedWhenTheLocationLoads) {
  // Written before entries replaced each other: the later entries of the
  // same object and kind are the ones that count.
  const std::string base = "chapter00_" + std::to_string(Office()) + "_state_";
  const char* old[] = {"rug=disable", "anna=move=50,35", "desk=disable", "rug=enable", "anna=move=10,10",
                       "broken", "rug=disable", "anna=move=50,35"};
  Backend::SetInt(base + "count", 8);
  for (int i = 0; i < 8; ++i) Backend::SetString(base + std::to_string(i), old[i]);
  Visit("office");
  EXPECT_EQ(Entries(Office()), (std::vector<std::string>{"desk=disable", "broken", "rug=disable", "anna=move=50,35"}));
  for (int i = 4; i < 8; ++i) EXPECT_FALSE(Backend::HasKey(base + std::to_string(i))) << i;
  EXPECT_FALSE(runner_->FindEntity("rug")->activeSelf());
  EXPECT_FALSE(runner_->FindEntity("desk")->activeSelf());
  const Vec3 desk = *runner_->FindMovePoint("office_desk")->groundPosition();
  EXPECT_NEAR(Ground("anna").x, desk.x, 0.1);
  // A count the store cannot hold is read only so far.
  Backend::SetInt(base + "count", 2000000000);
  Visit("office");
  EXPECT_TRUE(Log::Contains("is more than 100000"));
}

}  // namespace
}  // namespace mc::testing
