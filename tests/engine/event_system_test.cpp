// Hit testing at a screen point and the pointer events it drives.
#include <random>

#include "tests/engine/ui_test_support.h"

namespace mc::test {
namespace {

using HitTestTest = UiTest;
using PointerEventTest = UiTest;

// Checks which object lies under a screen point and which enter, down, up, click and exit events
// follow as the pointer moves and presses. Tests build panels, then either ask EventSystem
// directly or run whole frames with a pointer state and read what the probes wrote to the
// fixture's journal. Two randomised tests compare the hit kept by the pointer phase with a fresh
// hit test after each frame. Hover and press carry over from one frame to the next, so the order
// of the pointer frames within a test matters.
std::vector<std::string> Names(const std::vector<GameObject*>& objs) {
  std::vector<std::string> out;
  for (auto* o : objs) out.push_back(o ? o->name : "<none>");
  return out;
}

// The point (110, 100) lies in all five panels: in x, Back spans 0 to 200, Inner1 75 to 125,
// Inner2 85 to 135, Deep 105 to 115 and Front 50 to 250. Child positions are offsets from the
// parent.
TEST_F(HitTestTest, TopmostFirstInDrawOrder) {
  GameObject* back = Panel("Back", {100, 100}, {200, 200});
  Panel("Inner1", {0, 0}, {50, 50}, back);
  GameObject* inner2 = Panel("Inner2", {10, 0}, {50, 50}, back);
  Panel("Deep", {0, 0}, {10, 10}, inner2);
  Panel("Front", {150, 150}, {200, 200});
  // Later roots draw over earlier ones, children over their parent, and later
  // children over earlier children together with their subtree.
  EXPECT_EQ(Names(EventSystem::HitTestAll({110, 100})), (Lines{"Front", "Deep", "Inner2", "Inner1", "Back"}));
  EXPECT_EQ(EventSystem::HitTest({110, 100})->name, "Front");
  EXPECT_EQ(EventSystem::HitTest({20, 20})->name, "Back");
  EXPECT_EQ(EventSystem::HitTest({240, 240})->name, "Front");
  EXPECT_EQ(EventSystem::HitTest({500, 500}), nullptr);
  // Edges of a rectangle count as inside.
  EXPECT_EQ(EventSystem::HitTest({0, 0})->name, "Back");
}

// The list runs from the top down, so it is the reverse of drawing: scene One with its roots in
// creation order, scene Two, then the persistent overlay, although that was created first.
TEST_F(HitTestTest, ScenesInLoadOrderThenThePersistentObjects) {
  engine.scenes().Register("One", [this](Scene&) { Panel("InOne", {50, 50}, {100, 100}); });
  engine.scenes().Register("Two", [this](Scene&) { Panel("InTwo", {50, 50}, {100, 100}); });
  GameObject* overlay = Panel("Overlay", {50, 50}, {100, 100});  // made before any scene
  GameObject::DontDestroyOnLoad(overlay);
  engine.scenes().LoadScene("One");
  engine.scenes().LoadScene("Two", LoadSceneMode::Additive);
  // A root added to the first scene later still draws below the second scene.
  Panel("LateInOne", {50, 50}, {100, 100});
  EXPECT_EQ(Names(EventSystem::HitTestAll({50, 50})), (Lines{"Overlay", "InTwo", "LateInOne", "InOne"}));
}

TEST_F(HitTestTest, PositionAndScaleOfParentsPlaceTheRectangle) {
  GameObject* root = Make("Root");
  root->localPosition = {500, 500};
  root->localScale = {2, 2, 1};
  GameObject* button = Panel("Button", {50, 0}, {40, 20}, root);
  // Centre at (600, 500), 80 x 40.
  EXPECT_EQ(EventSystem::HitTest({600, 500}), button);
  // Doubling 40 x 20 gives a box from 560 to 640 in x and 480 to 520 in y: this point is just
  // inside, the next two are 5 units outside.
  EXPECT_EQ(EventSystem::HitTest({639, 519}), button);
  EXPECT_EQ(EventSystem::HitTest({645, 500}), nullptr);
  EXPECT_EQ(EventSystem::HitTest({600, 525}), nullptr);
  // The hit test agrees with the rectangle's own world box, pivot included.
  button->GetComponent<RectTransform>()->pivot = {0, 0};
  // With the pivot at the lower left corner the box runs from (600, 500) to (680, 540), as y grows
  // upward. The point (590, 500) was inside the centred box and no longer is.
  auto box = button->GetComponent<RectTransform>()->WorldBox();
  EXPECT_FLOAT_EQ(box.left, 600);
  EXPECT_FLOAT_EQ(box.top, 540);
  EXPECT_EQ(EventSystem::HitTest({630, 530}), button);
  EXPECT_EQ(EventSystem::HitTest({590, 500}), nullptr);
}

// A quarter turn carries the offset (100, 0) to (0, 100). The unturned place at (600, 500) must be
// empty, which fails if offsets are added without rotating them.
TEST_F(HitTestTest, RotatedParentsPlaceChildrenWhereTheyAreDrawn) {
  GameObject* root = Make("Wheel");
  root->localPosition = {500, 500};
  root->localRotation = 90;
  GameObject* spoke = Panel("Spoke", {100, 0}, {20, 20}, root);
  Vec3 drawnAt = spoke->position();  // (500, 600)
  EXPECT_EQ(EventSystem::HitTest(drawnAt), spoke);
  EXPECT_EQ(EventSystem::HitTest({600, 500}), nullptr);
}

TEST_F(HitTestTest, InactiveBlockedAndNonTargetsAreSkipped) {
  GameObject* bottom = Panel("Bottom", {50, 50}, {100, 100});
  GameObject* hidden = Panel("Hidden", {50, 50}, {100, 100});
  GameObject* hiddenParent = Make("HiddenParent");
  Panel("UnderHidden", {50, 50}, {100, 100}, hiddenParent);
  GameObject* group = Make("Group");
  Panel("InGroup", {50, 50}, {100, 100}, group);
  GameObject* noTarget = Panel("NoTarget", {50, 50}, {100, 100});
  GameObject* disabledImage = Panel("DisabledImage", {50, 50}, {100, 100});
  GameObject* label = Make("Label");
  label->localPosition = {50, 50};
  label->AddComponent<RectTransform>();
  Text* text = label->AddComponent<Text>();
  GameObject* bare = Make("Bare");  // a picture without a rectangle takes nothing
  bare->localPosition = {50, 50};
  bare->AddComponent<Image>();

  hidden->SetActive(false);
  hiddenParent->SetActive(false);
  // The group has no picture of its own; the flag works on what lies under it, here InGroup.
  group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  noTarget->GetComponent<Image>()->raycastTarget = false;
  disabledImage->GetComponent<Image>()->enabled = false;
  EXPECT_EQ(Names(EventSystem::HitTestAll({50, 50})), (Lines{"Bottom"}));
  EXPECT_FALSE(BlocksRaycasts(group->GetChild(0)));
  EXPECT_TRUE(BlocksRaycasts(bottom));

  // Labels are not targets unless asked; a group that stops blocking lets them through.
  text->raycastTarget = true;
  group->GetComponent<CanvasGroup>()->blocksRaycasts = true;
  EXPECT_EQ(Names(EventSystem::HitTestAll({50, 50})), (Lines{"Label", "InGroup", "Bottom"}));
  // interactable=false still blocks the pointer.
  group->GetComponent<CanvasGroup>()->interactable = false;
  EXPECT_EQ(EventSystem::HitTest({50, 60}), label);
  EXPECT_TRUE(EventSystem::HitTestAll({50, 50}).size() == 3u);
}

// The pointer phase replays its last walk while the trees keep their shape;
// whatever changes between frames, it must find what a fresh hit test finds.
TEST_F(HitTestTest, ThePointerPhaseAgreesWithAFreshHitTestWhateverChanges) {
  std::mt19937 rng(20261223);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto coord = [&](int range) { return static_cast<float>(pick(range)); };
  std::vector<GameObject*> objs;
  // Adds a panel with a centre from 0 to 299 and sides from 10 to 159, relative to its parent; a
  // null parent makes a root. About one in five also gets a CanvasGroup and one in six a Text that
  // takes hits, so nested blocking and both kinds of target take part.
  auto add = [&](GameObject* parent) {
    GameObject* o = Panel(Numbered("P", static_cast<int>(objs.size())), {coord(300), coord(300)},
                          {coord(150) + 10, coord(150) + 10}, parent);
    if (pick(5) == 0) o->AddComponent<CanvasGroup>();
    if (pick(6) == 0) o->AddComponent<Text>()->raycastTarget = true;
    objs.push_back(o);
  };
  // The first four are roots; the others hang under any earlier panel, which gives trees of uneven
  // depth.
  for (int i = 0; i < 60; ++i) add(i < 4 || objs.empty() ? nullptr : objs[pick(static_cast<int>(objs.size()))]);
  Vec3 pointer{150, 150};
  int checked = 0, hits = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    const int changes = pick(3);
    for (int c = 0; c < changes && !objs.empty(); ++c) {
      GameObject* o = objs[pick(static_cast<int>(objs.size()))];
      // Each case changes one thing the hit test depends on: placement, size, a flag, activity,
      // sibling order or the shape of the tree.
      switch (pick(13)) {
        case 0: o->localPosition = {coord(300), coord(300)}; break;
        case 1: o->localRotation = coord(360); break;
        case 2: o->localScale = {0.5f + coord(3) / 2, 0.5f + coord(3) / 2, 1}; break;
        case 3: o->GetComponent<RectTransform>()->size = {coord(200) + 5, coord(200) + 5}; break;
        case 4: o->GetComponent<RectTransform>()->pivot = {coord(3) / 2, coord(3) / 2}; break;
        case 5: o->GetComponent<Image>()->raycastTarget ^= true; break;
        case 6: o->GetComponent<Image>()->enabled ^= true; break;
        case 7:
          if (auto* g = o->GetComponent<CanvasGroup>()) g->blocksRaycasts ^= true;
          break;
        case 8: o->SetActive(!o->activeSelf()); break;
        case 9: o->SetSiblingIndex(pick(4)); break;
        case 10: {
          GameObject* to = objs[pick(static_cast<int>(objs.size()))];
          // Moving an object under itself or its own descendant would close a loop in the tree, so
          // such a target is skipped. Otherwise it becomes a root one time in four.
          if (!to->IsChildOf(o)) o->SetParent(pick(4) == 0 ? nullptr : to);
          break;
        }
        case 11: {
          // The whole subtree goes with o, so its pointers must leave the list before the destroy,
          // while IsChildOf can still read them. This counts on IsChildOf being true for o itself.
          std::erase_if(objs, [o](GameObject* x) { return x->IsChildOf(o); });
          GameObject::DestroyImmediate(o);
          break;
        }
        default: add(pick(3) == 0 ? nullptr : o); break;
      }
    }
    // One destroy can take a whole tree, so a root is added in each frame that ends up with fewer
    // than 20 panels; this also restarts an empty list.
    if (objs.size() < 20) add(nullptr);
    // The pointer stays put most frames, so the replay does most of the answering.
    if (pick(8) == 0) pointer = {coord(400), coord(400)};
    PointerFrame(pointer, false);
    GameObject* fresh = EventSystem::HitTest(pointer);
    // The frame must run first: pointerHit holds what that frame found, while HitTest looks at the
    // trees as they stand. The test changes nothing in between, so both must name the same object
    // or both be null.
    ASSERT_EQ(EventSystem::pointerHit(), fresh) << "frame " << frame;
    ++checked;
    if (fresh) ++hits;
  }
  EXPECT_EQ(checked, 3000);
  EXPECT_GT(hits, 300);  // the pointer was over something often enough to mean something
  // The upper bound asks for more than 100 misses, so the null answer is compared often as well.
  EXPECT_LT(hits, 2900);
}

// Turning trees: siblings and unturned children share their world angle, so
// the replay keeps the last turn it worked out; whenever an angle changes
// (one object of many, a parent under still children, back to a former
// angle) it must still place everything where a fresh hit test does.
TEST_F(HitTestTest, TurningTreesAreHitWhereAFreshHitTestFindsThem) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<GameObject*> objs;
  // Three null parents with three panels each make nine roots; each level triples, giving 9 + 27 +
  // 81 + 243 = 360 panels.
  std::vector<GameObject*> level{nullptr, nullptr, nullptr};
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<GameObject*> next;
    for (std::size_t p = 0; p < level.size(); ++p) {
      for (int k = 0; k < 3; ++k) {
        // Children stand at -12, 0 and 12 above their parent; the roots stand at x 60, 130 and
        // 200, three stacked on each spot.
        Vec3 at = level[p] ? Vec3{12.f * k - 12, 14, 0} : Vec3{60.f + 70 * p, 120, 0};
        GameObject* o = Panel(Numbered("T", static_cast<int>(objs.size())), at, {16, 10}, level[p]);
        objs.push_back(o);
        next.push_back(o);
      }
    }
    level = std::move(next);
  }
  const float angles[] = {0, 15, 90, -40, 180};
  int hits = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    switch (pick(4)) {
      case 0:  // every object at one shared angle
        // The local angles are equal, but world angles add up along the tree: at 15 degrees the
        // four levels stand at 15, 30, 45 and 60.
        for (GameObject* o : objs) o->localRotation = angles[frame % 5];
        break;
      case 1:  // one object turns alone
        objs[pick(static_cast<int>(objs.size()))]->localRotation = angles[pick(5)] + pick(3);
        break;
      case 2:  // a parent turns, its children keep still
        // The first nine entries are the roots, because the list is filled level by level.
        objs[pick(9)]->localRotation += 7;
        break;
      default:
        objs[pick(static_cast<int>(objs.size()))]->localScale = {0.5f + pick(3) * 0.5f, 1, 1};
        break;
    }
    const Vec3 pointer{40.f + pick(240), 60.f + pick(140)};
    PointerFrame(pointer, false);
    GameObject* fresh = EventSystem::HitTest(pointer);
    ASSERT_EQ(EventSystem::pointerHit(), fresh) << "frame " << frame;
    if (fresh) ++hits;
  }
  // Null compared with null says nothing about placement, so a share of real hits is required.
  EXPECT_GT(hits, 150);
}

TEST_F(HitTestTest, PointerOverUi) {
  Panel("P", {50, 50}, {100, 100});
  PointerFrame({50, 50}, false);
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  PointerFrame({500, 500}, false);
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

TEST_F(PointerEventTest, EnterDownUpClickExitThroughTheFrame) {
  GameObject* b = Panel("B", {100, 100}, {100, 100});
  Probe(b, "B");
  PointerFrame({500, 500}, false);
  EXPECT_TRUE(journal.lines.empty());
  PointerFrame({100, 100}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.enter"}));
  PointerFrame({110, 100}, false);  // moving inside sends nothing
  EXPECT_TRUE(journal.lines.empty());
  PointerFrame({110, 100}, true);
  EXPECT_EQ(journal.Take(), (Lines{"B.down"}));
  EXPECT_EQ(EventSystem::pressed(), b);
  // The pointer drifts while held but stays inside the 50 to 150 box, so the release still counts
  // as a click.
  PointerFrame({120, 90}, true);
  PointerFrame({120, 90}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.up", "B.click"}));
  EXPECT_EQ(EventSystem::pressed(), nullptr);
  PointerFrame({400, 90}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.exit"}));
}

// A press remembers its object until the release: that object hears the up wherever the pointer
// is, and a click follows only if the release is over it as well.
TEST_F(PointerEventTest, ClickOnlyWhenReleasedOverThePressedObject) {
  GameObject* a = Panel("A", {100, 100}, {100, 100});
  GameObject* b = Panel("B", {300, 100}, {100, 100});
  Probe(a, "A");
  Probe(b, "B");
  PointerFrame({100, 100}, true);
  PointerFrame({300, 100}, true);
  PointerFrame({300, 100}, false);
  // Dragged off A onto B: A hears its release, nobody clicks.
  EXPECT_EQ(journal.Take(), (Lines{"A.enter", "A.down", "A.exit", "B.enter", "A.up"}));
  // Pressed on nothing and released over B: no click either.
  PointerFrame({700, 700}, true);
  // The press at (700, 700) took hold of nothing, so B is entered by the hover but hears no up.
  PointerFrame({300, 100}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.exit", "B.enter"}));
  // Dragging out and back in still clicks.
  PointerFrame({300, 100}, true);
  PointerFrame({700, 700}, true);
  PointerFrame({300, 100}, true);
  PointerFrame({300, 100}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.down", "B.exit", "B.enter", "B.up", "B.click"}));
}

// Icon covers the centre of Card and is the object hit, yet Card's probe hears all four events:
// the search climbs the parents until it meets a handler.
TEST_F(PointerEventTest, EventsGoToTheNearestHandlerAboveTheHit) {
  GameObject* card = Panel("Card", {100, 100}, {200, 200});
  Probe(card, "Card");
  Panel("Icon", {0, 0}, {50, 50}, card);  // a picture without a handler
  Tap({100, 100});
  EXPECT_EQ(journal.Take(), (Lines{"Card.enter", "Card.down", "Card.up", "Card.click"}));
}

// A picture without a handler still takes the hit. The veil is a separate root with no handler
// above it, so the events end there and do not fall through to B.
TEST_F(PointerEventTest, ACoveringPictureBlocksTheButtonBelow) {
  GameObject* b = Panel("B", {100, 100}, {100, 100});
  Probe(b, "B");
  GameObject* veil = Panel("Veil", {100, 100}, {1000, 1000});
  Tap({100, 100});
  EXPECT_TRUE(journal.lines.empty());
  veil->GetComponent<Image>()->raycastTarget = false;
  Tap({100, 100});
  EXPECT_EQ(journal.Take(), (Lines{"B.enter", "B.down", "B.up", "B.click"}));
}

// Destroy waits for the end of the frame, so A2, the second handler on the same object, still
// hears the down that asked for the destroy. The later release finds no pressed object and sends
// nothing.
TEST_F(PointerEventTest, HandlersThatDestroyObjectsDoNotBreakTheFrame) {
  GameObject* a = Panel("A", {100, 100}, {100, 100});
  PointerProbe* pa = Probe(a, "A");
  PointerProbe* pa2 = Probe(a, "A2");
  GameObject* other = Panel("Other", {400, 100}, {100, 100});
  Probe(other, "Other");
  Ref<GameObject> ra(a), rother(other);
  pa->onEvent = [&](const std::string& e) {
    if (e == "down") {
      GameObject::Destroy(other);
      GameObject::Destroy(a);
    }
  };
  (void)pa2;
  PointerFrame({100, 100}, true);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rother);
  PointerFrame({100, 100}, false);  // release over where A was
  EXPECT_EQ(journal.Take(), (Lines{"A.enter", "A2.enter", "A.down", "A2.down"}));
  EXPECT_EQ(EventSystem::pressed(), nullptr);
  PointerFrame({400, 100}, false);
  EXPECT_TRUE(journal.lines.empty());
}

// DestroyImmediate frees an object while its own handler is running, so the event code must check
// that the object and its remaining handlers still exist before it goes on. B goes with its parent
// during the click, then A during the enter.
TEST_F(PointerEventTest, HandlersThatDestroyAtOnceDoNotCrash) {
  GameObject* a = Panel("A", {100, 100}, {100, 100});
  PointerProbe* first = Probe(a, "first");
  Probe(a, "second");
  GameObject* parent = Make("Parent");
  GameObject* b = Panel("B", {100, 100}, {100, 100}, parent);  // on top of A
  PointerProbe* pb = Probe(b, "B");
  Probe(parent, "Parent");
  pb->onEvent = [&](const std::string& e) {
    if (e == "click") GameObject::DestroyImmediate(parent);
  };
  first->onEvent = [&](const std::string& e) {
    if (e == "enter") GameObject::DestroyImmediate(a);
  };
  Tap({100, 100});
  EXPECT_EQ(GameObject::Find("Parent"), nullptr);
  EXPECT_EQ(journal.Count("B.click"), 1);
  // The hover moves down to A, whose first handler removes it at once.
  PointerFrame({101, 100}, false);
  EXPECT_EQ(journal.Count("first.enter"), 1);
  EXPECT_EQ(journal.Count("second.enter"), 0);
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  // One more frame with A gone: the hover kept from the frame before must not lead back to the
  // freed object.
  PointerFrame({102, 100}, false);
}

// The pointer never moves here, so the hover has to be worked out anew in each frame, not just
// when the position changes.
TEST_F(PointerEventTest, HoverFollowsAPictureThatAppearsUnderAStillPointer) {
  GameObject* b = Panel("B", {100, 100}, {100, 100});
  Probe(b, "B");
  PointerFrame({100, 100}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.enter"}));
  // A window opens over the still pointer.
  GameObject* window = Panel("Window", {100, 100}, {300, 300});
  Probe(window, "W");
  PointerFrame({100, 100}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.exit", "W.enter"}));
  // A hidden window runs no handlers, so it hears no exit; B is entered again.
  window->SetActive(false);
  PointerFrame({100, 100}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.enter"}));
  window->SetActive(true);
  PointerFrame({100, 100}, false);
  EXPECT_EQ(journal.Take(), (Lines{"B.exit", "W.enter"}));
}

// The throwing probe was added first, so good.down shows that its exception does not end the round
// of handlers, and bad.click that a handler stays in use after throwing.
TEST_F(PointerEventTest, AThrowingHandlerIsLoggedAndOthersStillHear) {
  GameObject* a = Panel("A", {100, 100}, {100, 100});
  PointerProbe* bad = Probe(a, "bad");
  Probe(a, "good");
  bad->onEvent = [](const std::string& e) {
    if (e == "down") throw std::runtime_error("handler broke");
  };
  Tap({100, 100});
  EXPECT_TRUE(Log::Contains("handler broke"));
  EXPECT_EQ(journal.Count("good.down"), 1);
  EXPECT_EQ(journal.Count("good.click"), 1);
  EXPECT_EQ(journal.Count("bad.click"), 1);
}

// ----------------------------------------------------------------- Button

class ButtonTest : public UiTest {
 protected:
  // gtest runs this before each test, so each button test starts with one listener that adds 1.
  void SetUp() override {
    obj = Panel("Button", {100, 100}, {100, 100});
    button = obj->AddComponent<Button>();
    button->AddListener([this] { ++clicks; });
  }
  GameObject* obj;
  Button* button;
  int clicks = 0;
};

TEST_F(ButtonTest, ATapRunsItsListeners) {
  button->AddListener([this] { clicks += 10; });
  Tap({100, 100});
  EXPECT_EQ(clicks, 11);
  EXPECT_EQ(button->listenerCount(), 2u);
  button->RemoveAllListeners();
  Tap({100, 100});
  EXPECT_EQ(clicks, 11);
}

// Three switches can silence the button: interactable, enabled and the activity of its object.
// Each is turned back on before the next is tried, so each is tested alone.
TEST_F(ButtonTest, NotInteractableButtonsIgnoreTapsAndClicks) {
  button->interactable = false;
  Tap({100, 100});
  button->Click();
  EXPECT_EQ(clicks, 0);
  button->interactable = true;
  button->enabled = false;
  Tap({100, 100});
  button->Click();
  EXPECT_EQ(clicks, 0);
  button->enabled = true;
  obj->SetActive(false);
  button->Click();
  EXPECT_EQ(clicks, 0);
  obj->SetActive(true);
  button->Click();
  EXPECT_EQ(clicks, 1);
}

// The group sits two levels above the button, so the check must climb past the direct parent.
// IsInteractable follows the flag at once, with no frame in between.
TEST_F(ButtonTest, AGroupAboveThatIsNotInteractableDisablesIt) {
  GameObject* window = Make("Window");
  GameObject* inner = Make("Inner", window);
  obj->SetParent(inner);
  CanvasGroup* g = window->AddComponent<CanvasGroup>();
  g->interactable = false;
  EXPECT_FALSE(button->IsInteractable());
  Tap({100, 100});
  button->Click();
  EXPECT_EQ(clicks, 0);
  g->interactable = true;
  EXPECT_TRUE(button->IsInteractable());
  Tap({100, 100});
  EXPECT_EQ(clicks, 1);
}

// The second listener replaces the list while the click goes through it, so the click must work on
// the listeners it began with: the third still runs and throws, and the new one, which would add
// 100, does not. clicks therefore ends at 1.
TEST_F(ButtonTest, AListenerMayRewireOrDestroyTheButton) {
  button->AddListener([this] {
    button->RemoveAllListeners();
    button->AddListener([this] { clicks += 100; });
    GameObject::Destroy(obj);
  });
  button->AddListener([] { throw std::runtime_error("listener broke"); });
  Tap({100, 100});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Log::Contains("listener broke"));
  EXPECT_EQ(GameObject::Find("Button"), nullptr);
}

}  // namespace
}  // namespace mc::test
