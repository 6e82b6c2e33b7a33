// Scenes: loading by name and index, single and additive, persistence, Find.
#include <map>

#include "engine/core/scene.h"
#include "tests/engine/engine_test_support.h"

namespace mc::test {
namespace {

// Loads, unloads and searches scenes made by three registered builders, and reads the outcome from
// the journal. Each builder makes a root with a panel and a button and puts a recorder on the
// root, so a load leaves build, Awake and loaded lines in that order. LoadScene does its work
// inside the call; the async forms return an operation that is done after the next step. Lookups
// run over the loaded scenes and the persistent one.
class SceneManagerTest : public EngineTest {
 protected:
  void SetUp() override {
    for (const char* name : {"Boot", "Menu", "Board"}) {
      std::string n = name;
      // Registering only stores the builder, which runs at each load. The name is captured by
      // value because the loop's string is gone by then.
      scenes().Register(n, [this, n](Scene& s) {
        journal.Add("build." + n);
        GameObject* root = GameObject::Create(n + "Root");
        GameObject* panel = GameObject::Create("Panel", root);
        GameObject::Create("Button", panel);
        Record(root, n);
        built[n] = &s;
      });
    }
    scenes().AddSceneLoaded([this](Scene& s) { journal.Add("loaded." + s.name); });
  }
  SceneManager& scenes() { return engine.scenes(); }
  std::map<std::string, Scene*> built;
};

TEST_F(SceneManagerTest, BuildIndicesFollowRegistrationOrder) {
  EXPECT_EQ(scenes().BuildIndexOf("Boot"), 0);
  EXPECT_EQ(scenes().BuildIndexOf("Board"), 2);
  EXPECT_EQ(scenes().BuildIndexOf("Nope"), -1);
  EXPECT_TRUE(scenes().Exists("Menu"));
  // Scene names are matched with their case.
  EXPECT_FALSE(scenes().Exists("menu"));
}

TEST_F(SceneManagerTest, LoadSceneBuildsAtOnceIntoTheNewScene) {
  scenes().LoadScene("Menu");
  EXPECT_EQ(journal.Take(), (Lines{"build.Menu", "Menu.Awake", "loaded.Menu"}));
  Scene* menu = scenes().activeScene();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->name, "Menu");
  EXPECT_EQ(menu->buildIndex, 1);
  GameObject* root = GameObject::Find("MenuRoot");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->scene(), menu);
  EXPECT_EQ(GameObject::Find("MenuRoot/Panel/Button")->scene(), menu);
}

TEST_F(SceneManagerTest, AsyncSingleLoadReplacesTheSceneAtTheEndOfTheFrame) {
  scenes().LoadScene("Menu");
  GameObject* keeper = Make("Keeper");
  Record(keeper, "Keeper");
  GameObject::DontDestroyOnLoad(keeper);
  // A ref rather than a pointer, since the object is destroyed by the load and is still asked
  // about afterwards.
  Ref<GameObject> menuRoot(GameObject::Find("MenuRoot"));
  // Lets the first frame of the Menu objects pass, so that the journal then holds only what the
  // load causes.
  engine.Step(0.01);
  journal.Take();

  auto op = scenes().LoadSceneAsync("Board");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  EXPECT_TRUE(menuRoot);
  engine.Step(0.01);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.f);
  EXPECT_FALSE(menuRoot);
  EXPECT_EQ(journal.Count("Menu.Destroy"), 1);
  EXPECT_EQ(journal.Count("Keeper.Destroy"), 0);
  // Old scene destroyed before the new one is built, and reported once built.
  EXPECT_LT(journal.IndexOf("Menu.Destroy"), journal.IndexOf("build.Board"));
  EXPECT_LT(journal.IndexOf("build.Board"), journal.IndexOf("loaded.Board"));
  EXPECT_EQ(scenes().activeScene()->name, "Board");
  // Same pointer, so the object itself was kept and not rebuilt.
  EXPECT_EQ(GameObject::Find("Keeper"), keeper);
  EXPECT_EQ(keeper->scene(), scenes().persistentScene());
  // Board and the persistent scene. The persistent scene is listed last and counts as loaded.
  ASSERT_EQ(scenes().loadedScenes().size(), 2u);
  EXPECT_EQ(scenes().loadedScenes().back(), scenes().persistentScene());
  // The new scene's components start on the next frame.
  journal.Take();
  engine.Step(0.01);
  EXPECT_EQ(journal.Count("Board.Start"), 1);
}

TEST_F(SceneManagerTest, LoadByBuildIndexAndAdditiveKeepsBoth) {
  scenes().LoadScene("Boot");
  // Index 1 is Menu, the second one registered.
  auto op = scenes().LoadSceneAsync(1, LoadSceneMode::Additive);
  ASSERT_TRUE(op);
  engine.Step(0.01);
  EXPECT_TRUE(op->isDone);
  // Boot, Menu and the persistent scene, which counts although nothing was moved into it.
  ASSERT_EQ(scenes().loadedScenes().size(), 3u);
  EXPECT_EQ(scenes().loadedScenes()[0]->name, "Boot");
  EXPECT_EQ(scenes().loadedScenes()[1]->name, "Menu");
  // Additive loading leaves the active scene alone; objects built went to the new one.
  EXPECT_EQ(scenes().activeScene()->name, "Boot");
  EXPECT_EQ(GameObject::Find("MenuRoot")->scene(), scenes().GetSceneByName("Menu"));
  EXPECT_NE(GameObject::Find("BootRoot"), nullptr);
  EXPECT_EQ(journal.Count("Boot.Destroy"), 0);
}

TEST_F(SceneManagerTest, UnloadRemovesOnlyThatScene) {
  scenes().LoadScene("Boot");
  scenes().LoadScene("Menu", LoadSceneMode::Additive);
  auto op = scenes().UnloadSceneAsync("Boot");
  EXPECT_FALSE(op->isDone);
  engine.Step(0.01);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(GameObject::Find("BootRoot"), nullptr);
  EXPECT_NE(GameObject::Find("MenuRoot"), nullptr);
  EXPECT_EQ(scenes().GetSceneByName("Boot"), nullptr);
  // The active scene moved to what is left.
  EXPECT_EQ(scenes().activeScene()->name, "Menu");
  // Unloading what is not loaded or not registered is harmless.
  auto notLoaded = scenes().UnloadSceneAsync("Board");
  // An unregistered name gives an operation that is already done, not null as in LoadSceneAsync,
  // so a caller can wait on it without a check.
  EXPECT_TRUE(scenes().UnloadSceneAsync("Unknown")->isDone);
  engine.Step(0.01);
  EXPECT_TRUE(notLoaded->isDone);
  EXPECT_EQ(scenes().activeScene()->name, "Menu");
}

TEST_F(SceneManagerTest, UnknownScenesAreLoggedAndNothingChanges) {
  scenes().LoadScene("Menu");
  EXPECT_EQ(scenes().LoadSceneAsync("Missing"), nullptr);
  // Only 0 to 2 are registered. The -1 below is also what BuildIndexOf returns for an unknown
  // name, so passing that on must fail cleanly.
  EXPECT_EQ(scenes().LoadSceneAsync(7), nullptr);
  EXPECT_EQ(scenes().LoadSceneAsync(-1), nullptr);
  // A single load normally replaces what is there; the name has to be checked before Menu is torn
  // down.
  scenes().LoadScene("Missing");
  engine.Step(0.01);
  EXPECT_TRUE(Log::Contains("Missing"));
  EXPECT_EQ(scenes().activeScene()->name, "Menu");
  EXPECT_NE(GameObject::Find("MenuRoot"), nullptr);
}

TEST_F(SceneManagerTest, FindSearchesEveryLoadedSceneByPath) {
  scenes().LoadScene("Boot");
  scenes().LoadScene("Menu", LoadSceneMode::Additive);
  GameObject* hud = Make("Hud");
  Make("Coins", hud);
  GameObject::DontDestroyOnLoad(hud);
  // A root of the same name earlier on that lacks the path does not hide a later match.
  GameObject* decoy = Make("MenuRoot");
  (void)decoy;

  EXPECT_EQ(GameObject::Find("BootRoot/Panel/Button")->Path(), "BootRoot/Panel/Button");
  GameObject* menuButton = GameObject::Find("MenuRoot/Panel/Button");
  ASSERT_NE(menuButton, nullptr);
  EXPECT_EQ(menuButton->scene()->name, "Menu");
  // Moving the root took its child along into the persistent scene, and the search covers that
  // scene too.
  EXPECT_EQ(GameObject::Find("Hud/Coins")->scene(), scenes().persistentScene());
  EXPECT_EQ(GameObject::Find("MenuRoot/Panel/Nope"), nullptr);
  EXPECT_EQ(GameObject::Find(""), nullptr);
  EXPECT_EQ(GameObject::Find("Panel"), nullptr);  // paths start at a root
}

TEST_F(SceneManagerTest, DontDestroyOnLoadMovesTheWholeRoot) {
  scenes().LoadScene("Menu");
  GameObject* button = GameObject::Find("MenuRoot/Panel/Button");
  // Called on a grandchild, it moves the root and all below it, so the path stays whole.
  GameObject::DontDestroyOnLoad(button);
  scenes().LoadSceneAsync("Board");
  engine.Step(0.01);
  EXPECT_EQ(GameObject::Find("MenuRoot/Panel/Button"), button);
  // The recorder sits on the root, so this shows that the root survived and not just the button.
  EXPECT_EQ(journal.Count("Menu.Destroy"), 0);
}

TEST_F(SceneManagerTest, DestroysRequestedWhileASceneUnloadsDoNotCrash) {
  // A controller that cleans up what it made when its scene goes.
  // B comes first, so the unload reaches A (the last root) before B.
  scenes().Register("Spawner", [this](Scene&) {
    GameObject* b = Make("B");
    GameObject* a = Make("A");
    Recorder* ra = Record(a, "A");
    Record(b, "B");
    Ref<GameObject> rb(b);
    // Runs in the middle of the unload and asks for the destruction of an object that is about to
    // go anyway. The ref is held by value, as the builder's locals are gone by then.
    ra->onDestroy = [rb](Recorder&) { GameObject::Destroy(rb.get()); };
  });
  scenes().LoadScene("Spawner");
  engine.Step(0.01);
  scenes().LoadSceneAsync("Menu");
  engine.Step(0.01);
  EXPECT_EQ(journal.Count("A.Destroy"), 1);
  // The request from A and the unload itself both reach B, which must be told only once.
  EXPECT_EQ(journal.Count("B.Destroy"), 1);
  EXPECT_EQ(GameObject::Find("B"), nullptr);
  // One more frame, in case a destroy request is left over for an object already gone.
  engine.Step(0.01);
}

TEST_F(SceneManagerTest, SceneLoadedReportsEveryLoadWithItsScene) {
  std::vector<std::pair<std::string, int>> reports;
  // Added beside the fixture's own listener; both are called.
  scenes().AddSceneLoaded([&](Scene& s) { reports.push_back({s.name, s.buildIndex}); });
  scenes().LoadScene("Boot");
  scenes().LoadSceneAsync("Board", LoadSceneMode::Additive);
  scenes().LoadSceneAsync(1, LoadSceneMode::Additive);
  // The plain load has reported inside its call, the two async ones wait for the step.
  EXPECT_EQ(reports.size(), 1u);
  engine.Step(0.01);
  ASSERT_EQ(reports.size(), 3u);
  // Both loads finish in one step and report in the order of the requests.
  EXPECT_EQ(reports[1], (std::pair<std::string, int>{"Board", 2}));
  EXPECT_EQ(reports[2], (std::pair<std::string, int>{"Menu", 1}));
}

}  // namespace
}  // namespace mc::test
