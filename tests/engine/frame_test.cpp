// The order of one engine frame and the component lifecycle it drives.
#include "engine/core/input.h"
#include "tests/engine/engine_test_support.h"

namespace mc::test {
namespace {

using FrameTest = EngineTest;

// Runs engine frames over recorders and compares the journal with the expected order: fixed steps,
// pointer, pump, Start, Update, routines, destroys, scene loads, draw. Hooks on a recorder act
// from inside a phase, and Take drops the lines of the setup before the frame under test. Objects
// are destroyed, hidden, copied and moved in the middle of a frame to show when each change takes
// effect. The last tests cover input edges, the moment of the first Start and the phases a
// component class takes part in.
TEST_F(FrameTest, OneFrameRunsItsPhasesInTheDocumentedOrder) {
  engine.scenes().Register("Next", [this](Scene&) { journal.Add("scene.Build"); });
  engine.scenes().AddSceneLoaded([this](Scene& s) { journal.Add("scene.Loaded." + s.name); });
  engine.SetPointerPhase([this] { journal.Add("pointer"); });
  engine.AddFramePump([this] { journal.Add("pump"); });
  engine.SetDrawPhase([this] { journal.Add("draw"); });

  Recorder* a = Record(Make("A"), "A");
  Recorder* doomed = Record(Make("Doomed"), "Doomed");
  EXPECT_EQ(journal.Take(), (Lines{"A.Awake", "Doomed.Awake"}));

  // First frame: nothing has started, so the fixed step finds no one; Start
  // comes before the first Update.
  engine.Step(0.02);
  EXPECT_EQ(journal.Take(), (Lines{"pointer", "pump", "A.Start", "Doomed.Start", "A.Update",
                                   "Doomed.Update", "draw"}));

  // B has not started yet, so the fixed step of the next frame passes it over; its Awake line is
  // dropped by the Take below.
  Record(Make("B"), "B");
  a->StartRoutine(NoteAfter(FixedStep(), &journal, "routine.Fixed"));
  a->StartRoutine(NoteAfter(NextFrame(), &journal, "routine.Frame"));
  a->onFixed = [this](Recorder&) {
    // Input edges of this frame are already in place during the fixed steps.
    if (Input::GetMouseButtonDown(0)) journal.Add("input.Down");
  };
  // Both requests are only queued here: the journal shows Doomed still updating after them, then
  // its destroy, then the scene build, once updates and routines are done.
  a->onUpdate = [doomed](Recorder&) {
    GameObject::Destroy(doomed->gameObject());
    Engine::Current().scenes().LoadSceneAsync("Next", LoadSceneMode::Additive);
  };
  journal.Take();
  engine.input().SetPointer({5, 5}, true);
  engine.Step(0.02);
  EXPECT_EQ(journal.Take(),
            (Lines{"A.Fixed", "input.Down", "Doomed.Fixed", "routine.Fixed", "pointer", "pump",
                   "B.Start", "A.Update", "Doomed.Update", "B.Update", "routine.Frame",
                   "Doomed.Destroy", "scene.Build", "scene.Loaded.Next", "draw"}));
}

// Of 80 objects, the 20 whose number leaves 1 when divided by 4 survive: 1, 5 and so on up to 77.
// The three added afterwards must update after these older ones, even if they take places that
// were freed. 20 + 3 gives the count of 23.
TEST_F(FrameTest, UpdatesRunInCreationOrderAcrossDestroysAndReuse) {
  // Enough components that the engine compacts its table when most go.
  std::vector<Recorder*> recs;
  for (int i = 0; i < 80; ++i) recs.push_back(Record(Make(Numbered("O", i)), std::to_string(i)));
  for (int i = 0; i < 80; ++i)
    if (i % 4 != 1) GameObject::Destroy(recs[i]->gameObject());
  engine.Step(0.01);
  for (int i = 0; i < 3; ++i) Record(Make(Numbered("N", i)), Numbered("N", i));
  journal.Take();
  engine.Step(0.01);

  Lines expected;
  for (int i = 1; i < 80; i += 4) expected.push_back(std::to_string(i) + ".Update");
  for (int i = 0; i < 3; ++i) expected.push_back(Numbered("N", i) + ".Update");
  Lines updates;
  // The newcomers also write Start lines in this frame, so only the updates are kept for the
  // comparison.
  for (auto& l : journal.lines)
    if (l.ends_with(".Update")) updates.push_back(l);
  EXPECT_EQ(updates, expected);
  EXPECT_EQ(engine.componentCount(), 23u);
}

// Awake runs while the component is being added, so it stands right after the update that made the
// child. Start waits for the next frame, where it comes before the spawner's Update too. The flag
// keeps the spawner to one child.
TEST_F(FrameTest, ComponentsCreatedDuringUpdateStartNextFrame) {
  Recorder* spawner = Record(Make("Spawner"), "S");
  bool spawned = false;
  spawner->onUpdate = [&](Recorder&) {
    if (spawned) return;
    spawned = true;
    Record(Make("Child"), "C");
  };
  engine.Step(0.001);
  EXPECT_EQ(journal.Take(), (Lines{"S.Awake", "S.Start", "S.Update", "C.Awake"}));
  engine.Step(0.001);
  EXPECT_EQ(journal.Take(), (Lines{"C.Start", "S.Update", "C.Update"}));
}

// Three ways to be kept out: a hidden parent, a hidden object and a cleared enabled flag. Own
// stays hidden to the end, to check that showing the others does not wake it.
TEST_F(FrameTest, InactiveObjectsAndDisabledComponentsNeitherStartNorUpdate) {
  GameObject* parent = Make("Parent");
  Recorder* own = Record(Make("Own"), "Own");
  Recorder* child = Record(Make("Child", parent), "Child");
  Recorder* disabled = Record(Make("Disabled"), "Disabled");
  parent->SetActive(false);
  own->gameObject()->SetActive(false);
  disabled->enabled = false;
  journal.Take();

  Frames(3, 0.02);
  // The message is built only when the check fails, and then the list has a first line; front() on
  // an empty vector is undefined.
  EXPECT_TRUE(journal.lines.empty()) << journal.lines.front();
  EXPECT_FALSE(child->started());
  EXPECT_FALSE(child->isActiveAndEnabled());

  parent->SetActive(true);
  disabled->enabled = true;
  engine.Step(0.02);
  // Started now, so FixedUpdate comes from the next frame on.
  EXPECT_EQ(journal.Take(), (Lines{"Child.Start", "Disabled.Start", "Child.Update", "Disabled.Update"}));
  engine.Step(0.02);
  EXPECT_EQ(journal.Count("Child.Fixed"), 1);
  EXPECT_EQ(journal.Count("Own.Update"), 0);

  // Deactivating stops updates but keeps the component started.
  parent->SetActive(false);
  journal.Take();
  engine.Step(0.02);
  EXPECT_EQ(journal.Count("Child.Update"), 0);
  EXPECT_EQ(journal.Count("Child.Fixed"), 0);
  parent->SetActive(true);
  engine.Step(0.02);
  EXPECT_EQ(journal.Count("Child.Start"), 0);
  EXPECT_EQ(journal.Count("Child.Update"), 1);
}

// A comes first in the update order, so what it does decides about C and D in the same frame. D is
// under the hidden box only for a moment and is a root again before its turn, so it still updates.
TEST_F(FrameTest, ActiveChangesTakeEffectAtOnceWithinTheFrame) {
  Recorder* a = Record(Make("A"), "A");
  GameObject* box = Make("Box");
  Record(Make("C", box), "C");
  GameObject* d = Make("D");
  Record(d, "D");
  engine.Step(0.001);
  journal.Take();
  bool hiddenSeen = true, shownSeen = false;
  a->onUpdate = [&](Recorder&) {
    box->SetActive(false);  // C, later in the order, must not update now
    d->SetParent(box);
    hiddenSeen = d->activeInHierarchy();
    d->SetParent(nullptr);
    shownSeen = d->activeInHierarchy();
  };
  engine.Step(0.001);
  EXPECT_FALSE(hiddenSeen);
  EXPECT_TRUE(shownSeen);
  EXPECT_EQ(journal.Take(), (Lines{"A.Update", "D.Update"}));
  // C has started before, so being shown during A's update is enough for it to update in this same
  // frame.
  a->onUpdate = [&](Recorder&) { box->SetActive(true); };
  engine.Step(0.001);
  EXPECT_EQ(journal.Take(), (Lines{"A.Update", "C.Update", "D.Update"}));
  // A copy made under a hidden parent is hidden from the start.
  box->SetActive(false);
  GameObject* copy = GameObject::Instantiate(*d, box);
  EXPECT_FALSE(copy->activeInHierarchy());
  EXPECT_TRUE(copy->activeSelf());
}

// The three waiting components sit between two blocks of 40 fillers, so compacting the table after
// all 80 are gone can move them. Whatever remembers that they still have to start must follow them
// to their new places.
TEST_F(FrameTest, WaitingComponentsStartOnceShownEvenAfterTheTableIsCompacted) {
  GameObject* hidden = Make("Hidden");
  hidden->SetActive(false);
  std::vector<Recorder*> fillers;
  for (int i = 0; i < 40; ++i) fillers.push_back(Record(Make(Numbered("F", i)), "F"));
  for (int i = 0; i < 3; ++i) Record(Make(Numbered("W", i), hidden), Numbered("W", i));
  for (int i = 0; i < 40; ++i) fillers.push_back(Record(Make(Numbered("G", i)), "G"));
  engine.Step(0.001);
  for (Recorder* f : fillers) GameObject::Destroy(f->gameObject());
  engine.Step(0.001);  // most slots are empty now: the table is compacted
  EXPECT_EQ(engine.componentCount(), 3u);
  journal.Take();
  hidden->SetActive(true);
  engine.Step(0.001);
  EXPECT_EQ(journal.Take(), (Lines{"W0.Start", "W1.Start", "W2.Start", "W0.Update", "W1.Update", "W2.Update"}));
  engine.Step(0.001);
  EXPECT_EQ(journal.Count("W0.Start"), 0);
}

// Late is added while the start phase is under way, so that phase must also reach components added
// during its own walk.
TEST_F(FrameTest, ComponentsAddedDuringStartStartInTheSameFrame) {
  Recorder* a = Record(Make("A"), "A");
  a->onStart = [this](Recorder& self) { Record(self.gameObject(), "Late"); };
  engine.Step(0.001);
  EXPECT_EQ(journal.Take(), (Lines{"A.Awake", "A.Start", "Late.Awake", "Late.Start", "A.Update", "Late.Update"}));
}

TEST_F(FrameTest, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject* victim = Make("Victim");
  Recorder* v = Record(victim, "V");
  Recorder* killer = Record(Make("Killer"), "K");
  Recorder* witness = Record(Make("Witness"), "W");
  Ref<GameObject> ref(victim);
  engine.Step(0.001);
  journal.Take();

  killer->onUpdate = [&](Recorder&) { GameObject::Destroy(victim); };
  bool seenDuringFrame = false;
  witness->onUpdate = [&](Recorder&) {
    // Later in the same frame the object is still there and findable.
    seenDuringFrame = ref && GameObject::Find("Victim") == victim && victim->GetComponent<Recorder>() == v;
  };
  engine.Step(0.001);
  EXPECT_TRUE(seenDuringFrame);
  // Its own Update still ran this frame; OnDestroy came after every Update.
  EXPECT_EQ(journal.Take(), (Lines{"V.Update", "K.Update", "W.Update", "V.Destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("Victim"), nullptr);

  // The killer's hook holds a plain pointer to the victim, which is freed by now, so it must be
  // cleared before another frame runs.
  killer->onUpdate = nullptr;
  witness->onUpdate = nullptr;
  engine.Step(0.001);
  EXPECT_EQ(journal.Take(), (Lines{"K.Update", "W.Update"}));
}

// Destroying the root must reach each level below it, and each component once. Six recorders
// exist, two of them on Leaf; only the one on Other is left, hence the count of 1.
TEST_F(FrameTest, DestroyingAParentDestroysTheWholeSubtree) {
  GameObject* root = Make("Root");
  GameObject* mid = Make("Mid", root);
  GameObject* leaf = Make("Leaf", mid);
  GameObject* sibling = Make("Sibling", root);
  GameObject* other = Make("Other");
  for (GameObject* o : {root, mid, leaf, sibling, other}) Record(o, o->name);
  // Two components on one object: both hear about the destroy.
  Ref<Recorder> second(Record(leaf, "Leaf2"));
  std::vector<Ref<GameObject>> refs{root, mid, leaf, sibling};
  engine.Step(0.001);
  journal.Take();

  GameObject::Destroy(root);
  engine.Step(0.001);
  for (auto& r : refs) EXPECT_FALSE(r);
  EXPECT_FALSE(second);
  for (const char* tag : {"Root", "Mid", "Leaf", "Leaf2", "Sibling"})
    EXPECT_EQ(journal.Count(std::string(tag) + ".Destroy"), 1) << tag;
  EXPECT_EQ(journal.Count("Other.Destroy"), 0);
  EXPECT_EQ(engine.componentCount(), 1u);
  EXPECT_EQ(GameObject::Find("Other"), other);
}

TEST_F(FrameTest, DestroyingOneComponentKeepsItsObject) {
  GameObject* obj = Make("Obj");
  Recorder* a = Record(obj, "A");
  Record(obj, "B");
  engine.Step(0.001);
  journal.Take();
  GameObject::Destroy(a);
  GameObject::Destroy(a);  // twice in a frame is harmless
  // A still updates in this frame, since the component leaves at its end, and the two requests
  // give a single A.Destroy.
  engine.Step(0.001);
  EXPECT_EQ(journal.Take(), (Lines{"A.Update", "B.Update", "A.Destroy"}));
  ASSERT_EQ(obj->components().size(), 1u);
  EXPECT_EQ(obj->GetComponent<Recorder>()->tag, "B");
}

// The order is checked as well: the object's own components as they were added, then those of its
// child.
TEST_F(FrameTest, GetComponentsInChildrenFindsEveryMatchingComponent) {
  GameObject* root = Make("Root");
  GameObject* child = Make("Child", root);
  Record(root, "R1");
  Record(root, "R2");
  Record(child, "C1");
  std::vector<Recorder*> found;
  root->GetComponentsInChildren<Recorder>(found);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0]->tag, "R1");
  EXPECT_EQ(found[1]->tag, "R2");
  EXPECT_EQ(found[2]->tag, "C1");
}

TEST_F(FrameTest, ObjectsFreedBeforeTheirQueuedDestroyDoNotCrash) {
  GameObject* parent = Make("Parent");
  GameObject* child = Make("Child", parent);
  Recorder* c = Record(child, "C");
  Recorder* killer = Record(Make("Killer"), "K");
  engine.Step(0.01);
  journal.Take();
  bool done = false;
  killer->onUpdate = [&](Recorder&) {
    if (done) return;
    done = true;
    // Queued for the end of the frame, then freed at once with their parent.
    GameObject::Destroy(child);
    // The queue now holds both the child and its component, and the next call frees both with the
    // parent. The end of the frame must notice that they are gone, or it would touch freed memory
    // and C would hear OnDestroy twice.
    GameObject::Destroy(c);
    GameObject::DestroyImmediate(parent);
  };
  engine.Step(0.01);
  EXPECT_EQ(journal.Count("C.Destroy"), 1);
  EXPECT_EQ(GameObject::Find("Parent"), nullptr);
}

// Child is being destroyed when the first of its components frees Root, the parent of Child. The
// outer destroy must not go on with pointers that died underneath it, and the counts show that
// each OnDestroy still came exactly once, C2's included.
TEST_F(FrameTest, OnDestroyThatFreesAnAncestorAtOnceDoesNotCrash) {
  GameObject* root = Make("Root");
  GameObject* child = Make("Child", root);
  Record(root, "Root");
  Recorder* c = Record(child, "C");
  Record(child, "C2");
  c->onDestroy = [root](Recorder&) { GameObject::DestroyImmediate(root); };
  GameObject::Destroy(child);
  engine.Step(0.001);
  EXPECT_EQ(GameObject::Find("Root"), nullptr);
  EXPECT_EQ(journal.Count("Root.Destroy"), 1);
  EXPECT_EQ(journal.Count("C.Destroy"), 1);
  EXPECT_EQ(journal.Count("C2.Destroy"), 1);
  EXPECT_EQ(engine.componentCount(), 0u);
}

// The request arrives while the destroys of this frame are being carried out, so the queue must be
// worked until it is empty, new entries included.
TEST_F(FrameTest, OnDestroyMayDestroyOthersAndTheyGoTheSameFrame) {
  Recorder* owner = Record(Make("Owner"), "Owner");
  GameObject* spawned = Make("Spawned");
  Record(spawned, "Spawned");
  owner->onDestroy = [spawned](Recorder&) { GameObject::Destroy(spawned); };
  engine.Step(0.01);
  Ref<GameObject> ref(spawned);
  GameObject::Destroy(owner->gameObject());
  engine.Step(0.01);
  EXPECT_FALSE(ref);
  EXPECT_EQ(journal.Count("Spawned.Destroy"), 1);
}

// A recorder writes its line before it calls the hook, so Bad.Update counts the calls even though
// each one throws. Two of them show that neither a failed Start nor a failed Update takes the
// component out of later frames.
TEST_F(FrameTest, ExceptionsInLifecycleCallsAreLoggedAndTheFrameGoesOn) {
  Recorder* bad = Record(Make("Bad"), "Bad");
  Record(Make("Good"), "Good");
  bad->onStart = [](Recorder&) { throw std::runtime_error("start broke"); };
  bad->onUpdate = [](Recorder&) { throw std::runtime_error("update broke"); };
  Frames(2);
  EXPECT_EQ(journal.Count("Good.Update"), 2);
  EXPECT_EQ(journal.Count("Bad.Update"), 2);
  EXPECT_TRUE(Log::Contains("start broke"));
  EXPECT_TRUE(Log::Contains("update broke"));
}

TEST_F(FrameTest, PauseAndQuitReachEveryLiveComponent) {
  struct Listener : ComponentOf<Listener> {
    // The callbacks use this pointer without a check, so it is set right after AddComponent,
    // before the engine sends anything. Pause and quit then arrive without a frame being run.
    std::vector<std::string>* out = nullptr;
    void OnApplicationPause(bool p) override { out->push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { out->push_back("quit"); }
  };
  std::vector<std::string> heard;
  for (int i = 0; i < 2; ++i) Make(Numbered("L", i))->AddComponent<Listener>()->out = &heard;
  engine.SetPaused(true);
  EXPECT_TRUE(engine.paused());
  engine.SetPaused(false);
  engine.Quit();
  EXPECT_EQ(heard, (Lines{"pause", "pause", "resume", "resume", "quit", "quit"}));
}

}  // namespace
}  // namespace mc::test

namespace mc::test {
namespace {

using InputTest = EngineTest;

// What the game reads of the pointer and keys is fixed for the whole frame;
// edges last exactly one frame.
TEST_F(InputTest, EdgesLastOneFrame) {
  struct Seen {
    bool down, held, up, key;
    int touches;
  };
  std::vector<Seen> seen;
  Recorder* r = Record(Make("R"), "R");
  r->onUpdate = [&](Recorder&) {
    seen.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                    Input::GetKeyDown(kBackKey), Input::touchCount()});
  };
  Input& in = engine.input();
  in.SetPointer({10, 20}, true);
  in.PressKey(Key::Escape);
  engine.Step(0.001);
  EXPECT_EQ(Input::mousePosition(), (Vec3{10, 20}));
  // No new input comes before this frame: the button stays held, but its down edge and the key
  // press are gone.
  engine.Step(0.001);
  in.SetPointer({30, 40}, false);
  engine.Step(0.001);
  engine.Step(0.001);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[0].down && seen[0].held && !seen[0].up && seen[0].key && seen[0].touches == 1);
  EXPECT_TRUE(!seen[1].down && seen[1].held && !seen[1].up && !seen[1].key);
  EXPECT_TRUE(!seen[2].down && !seen[2].held && seen[2].up && seen[2].touches == 0);
  EXPECT_TRUE(!seen[3].down && !seen[3].held && !seen[3].up);
  EXPECT_EQ(Input::mousePosition(), (Vec3{30, 40}));
  EXPECT_FALSE(Input::GetMouseButton(1));
  in.SetTouchCount(2);
  engine.Step(0.001);
  EXPECT_EQ(Input::touchCount(), 2);
}


// Start comes on the first frame a component is enabled on a shown object,
// whatever made it so: its own flag, its object shown, or a Start elsewhere.
TEST_F(FrameTest, StartComesWhenTheComponentIsFirstEnabledAndShown) {
  GameObject* shown = Make("Shown");
  Recorder* disabled = Record(shown, "Disabled");
  disabled->enabled = false;
  GameObject* hidden = Make("Hidden");
  Recorder* late = Record(hidden, "Late");
  hidden->SetActive(false);
  // Later is made before Other, so the start phase passes it by while it is still hidden and only
  // then reaches the waker.
  GameObject* later = Make("Later");
  Recorder* wokenByStart = Record(later, "Woken");
  later->SetActive(false);
  GameObject* other = Make("Other");
  Recorder* waker = Record(other, "Waker");
  waker->onStart = [later](Recorder&) { later->SetActive(true); };
  engine.Step(0.001);
  // The waker's Start showed "Later", which was looked at already: it starts next frame.
  EXPECT_EQ(journal.Count("Waker.Start"), 1);
  EXPECT_EQ(journal.Count("Woken.Start"), 0);
  engine.Step(0.001);
  EXPECT_EQ(journal.Count("Woken.Start"), 1);
  // Whatever the engine may skip in quiet frames, it must still notice the two changes made after
  // them.
  for (int i = 0; i < 3; ++i) engine.Step(0.001);  // frames in which nothing changes
  EXPECT_EQ(journal.Count("Disabled.Start"), 0);
  EXPECT_EQ(journal.Count("Late.Start"), 0);
  disabled->enabled = true;  // a flag, not a change of the tree
  engine.Step(0.001);
  EXPECT_EQ(journal.Count("Disabled.Start"), 1);
  EXPECT_EQ(journal.Count("Late.Start"), 0);
  hidden->SetActive(true);
  engine.Step(0.001);
  EXPECT_EQ(journal.Count("Late.Start"), 1);
  EXPECT_EQ(journal.Count("Disabled.Start"), 1);
  (void)late;
  (void)wokenByStart;
}

// Between full looks the engine looks again only at what was shown, made or
// moved since: every way a hidden component comes to be shown still starts
// it that frame, in creation order, and changes elsewhere start nothing.
TEST_F(FrameTest, HiddenComponentsStartWhicheverWayTheyComeToBeShown) {
  GameObject* templates = Make("Templates");
  GameObject* mid = Make("Mid", templates);
  mid->SetActive(false);
  Record(Make("Deep", mid), "Deep");  // hidden by an ancestor
  GameObject* shelf = Make("Shelf", templates);
  shelf->SetActive(false);
  GameObject* moved = Make("Moved", shelf);
  Record(moved, "Moved");
  GameObject* box = Make("Box");
  Recorder* flag = Record(box, "Flag");  // waits for its own flag
  flag->enabled = false;
  GameObject* corner = Make("Corner", box);
  Recorder* both = Record(corner, "Both");  // its flag set while its object was hidden
  both->enabled = false;
  GameObject* blinking = Make("Blinking");
  GameObject* gone = Make("Gone", shelf);
  Record(gone, "Gone");
  auto starts = [this] {
    Lines out;
    for (const std::string& line : journal.Take())
      if (line.ends_with(".Start")) out.push_back(line);
    return out;
  };
  engine.Step(0.001);
  starts();
  for (int i = 0; i < 3; ++i) {
    blinking->SetActive(false);  // hidden and shown again in one frame, as boards do
    blinking->SetActive(true);
    engine.Step(0.001);
  }
  corner->SetActive(false);
  engine.Step(0.001);
  both->enabled = true;
  engine.Step(0.001);
  gone->SetParent(box, false);  // shown, then freed before the frame looks
  GameObject::DestroyImmediate(gone);
  engine.Step(0.001);
  EXPECT_EQ(starts(), Lines{});
  corner->SetActive(true);
  flag->enabled = true;
  moved->SetParent(box, false);
  mid->SetActive(true);
  engine.Step(0.001);
  EXPECT_EQ(starts(), (Lines{"Deep.Start", "Moved.Start", "Flag.Start", "Both.Start"}));
  // Made under a shown object with part of the copy hidden, which is shown later.
  GameObject* spare = Make("Spare", shelf);
  Record(spare, "Spare");
  GameObject* copy = GameObject::Instantiate(*templates, box);
  engine.Step(0.001);
  EXPECT_EQ(starts(), Lines{"Deep.Start"});
  copy->FindChild("Shelf")->SetActive(true);
  engine.Step(0.001);
  EXPECT_EQ(starts(), Lines{"Spare.Start"});
}

// Components for the phase rules: the engine calls only the phases a class has.
class Still : public ComponentOf<Still> {
 public:
  // Start has no phase bit: the test below expects Phases() to be 0 for this class, yet its Start
  // is still called.
  void Start() override { ++starts; }
  int starts = 0;
};
class OnlyFixed : public ComponentOf<OnlyFixed> {
 public:
  void FixedUpdate() override { ++fixed; }
  int fixed = 0;
};
class PrivateUpdate : public ComponentOf<PrivateUpdate> {
 public:
  int updates = 0;

 private:
  // The override is private, so code outside the class cannot name it; the Update phase must be
  // found all the same.
  void Update() override { ++updates; }
};
class Ticking : public Component {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};
// Its Update comes from the base it is made on.
class TickingChild : public ComponentOf<TickingChild, Ticking> {};
// Not made through ComponentOf: it takes part in every phase.
class HandMade : public Component {
 public:
  // Without ComponentOf the class supplies its own Clone; the copy takes the current counter
  // along.
  std::unique_ptr<Component> Clone() const override { return std::make_unique<HandMade>(*this); }
  void Update() override { ++updates; }
  int updates = 0;
};

TEST_F(FrameTest, OnlyThePhasesAClassHasAreCalled) {
  constexpr unsigned kFrame = Component::kUpdatePhase | Component::kFixedUpdatePhase;
  constexpr unsigned kCopy = Component::kAwakeCall | Component::kRemapCall;
  EXPECT_EQ(Still().Phases(), 0u);
  EXPECT_EQ(OnlyFixed().Phases(), unsigned{Component::kFixedUpdatePhase});
  EXPECT_EQ(PrivateUpdate().Phases(), unsigned{Component::kUpdatePhase});
  EXPECT_EQ(TickingChild().Phases(), unsigned{Component::kUpdatePhase});
  EXPECT_EQ(HandMade().Phases(), kFrame | kCopy);  // everything
  // Recorder overrides Awake and both updates but no remap call; its Start and OnDestroy add no
  // bit.
  EXPECT_EQ(Recorder().Phases(), kFrame | Component::kAwakeCall);

  GameObject* o = Make("O");
  Still* still = o->AddComponent<Still>();
  OnlyFixed* fixed = o->AddComponent<OnlyFixed>();
  PrivateUpdate* priv = o->AddComponent<PrivateUpdate>();
  TickingChild* child = o->AddComponent<TickingChild>();
  HandMade* hand = o->AddComponent<HandMade>();
  // Fixed steps come before Start within a frame, so of the four steps only the last two reach
  // OnlyFixed, while each of the two frames gives one update.
  engine.Step(0.04);  // two fixed steps, before anything has started
  engine.Step(0.04);  // two more
  EXPECT_EQ(still->starts, 1);
  EXPECT_EQ(fixed->fixed, 2);
  EXPECT_EQ(priv->updates, 2);
  EXPECT_EQ(child->updates, 2);
  EXPECT_EQ(hand->updates, 2);
  // A copy keeps its class's phases; a hidden object's components are skipped.
  GameObject* copy = GameObject::Instantiate(*o);
  PrivateUpdate* copied = copy->GetComponent<PrivateUpdate>();
  // The counter is cleared so that the check does not depend on a count taken over from the
  // original.
  copied->updates = 0;
  engine.Step(0.01);
  EXPECT_EQ(copied->updates, 1);
  copy->SetActive(false);
  engine.Step(0.01);
  EXPECT_EQ(copied->updates, 1);
  // Two frames before the copy and two after it: hiding the copy leaves the original running.
  EXPECT_EQ(priv->updates, 4);
}

}  // namespace
}  // namespace mc::test
