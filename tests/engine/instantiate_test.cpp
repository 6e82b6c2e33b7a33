// Instantiate: deep copies whose inner references point at the copies.
#include "tests/engine/engine_test_support.h"

namespace mc::test {
namespace {

// Builds a small template tree whose components point at each other and at an outside object,
// instantiates it, and checks where the copy's references lead. Linker holds the references under
// test and hands them to the remapper, while Recorder writes lifecycle calls to the journal.
// Instantiate has to create the copies, redirect the references through RemapRefs and only then
// run Awake, so Linker notes in Awake what it could see. The tests also cover parenting, inactive
// templates, copies of copies and survival after the template is destroyed.
class Linker : public ComponentOf<Linker> {
 public:
  Ref<GameObject> target;
  Ref<Linker> peer;
  Ref<Recorder> recorder;
  std::vector<Ref<GameObject>> list;
  int payload = 0;
  // Raw snapshots of what the references gave during Awake. Looking at target or peer after
  // Instantiate returns could not tell whether the remapping came before Awake or after it.
  GameObject* targetAtAwake = nullptr;
  Linker* peerAtAwake = nullptr;

  void Awake() override {
    targetAtAwake = target.get();
    peerAtAwake = peer.get();
  }
  // Each Ref field has to be passed to the map, the list included. One left out would still point
  // into the template after a copy.
  void RemapRefs(const RefRemapper& map) override {
    map(target);
    map(peer);
    map(recorder);
    map(list);
  }
};

// The fixture covers the cases a copy must handle: references down and up the tree, a cycle
// between l1 and l2, a list mixing inner and outer objects, an inactive child and a disabled
// component.
class InstantiateTest : public EngineTest {
 protected:
  // Card { Recorder, Linker } / Face (inactive) { Linker } / Label { Recorder }
  void SetUp() override {
    // A root of its own, not a child of card, so references to it must come through a copy
    // unchanged.
    outside = Make("Outside");
    card = Make("Card");
    face = Make("Face", card);
    label = Make("Label", face);
    card->localPosition = {10, 20, 1};
    card->localScale = {2, 3, 1};
    card->localRotation = 15;
    face->localPosition = {-5, 4, 0};
    face->SetActive(false);
    cardRecorder = Record(card, "card");
    l1 = card->AddComponent<Linker>();
    l2 = face->AddComponent<Linker>();
    Record(label, "label");
    l1->target = face;
    l1->peer = l2;
    l1->recorder = cardRecorder;
    l1->list = {card, face, label, outside};
    l1->payload = 42;
    l2->target = outside;
    l2->peer = l1;
    l2->enabled = false;
  }
  GameObject *outside, *card, *face, *label;
  Recorder* cardRecorder;
  Linker *l1, *l2;
};

TEST_F(InstantiateTest, CopiesNameStateTransformSubtreeAndComponents) {
  GameObject* copy = GameObject::Instantiate(*card);
  ASSERT_NE(copy, card);
  EXPECT_EQ(copy->name, "Card");
  EXPECT_EQ(copy->localPosition, card->localPosition);
  EXPECT_EQ(copy->localScale, card->localScale);
  EXPECT_EQ(copy->localRotation, 15.f);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->scene(), card->scene());

  GameObject* f = copy->FindChild("Face");
  GameObject* lab = copy->FindChild("Face/Label");
  ASSERT_TRUE(f && lab);
  EXPECT_NE(f, face);
  EXPECT_FALSE(f->activeSelf());
  EXPECT_EQ(f->localPosition, face->localPosition);
  EXPECT_EQ(f->parent(), copy);
  EXPECT_EQ(lab->parent(), f);

  // Recorder and Linker, with nothing added twice by the copying.
  ASSERT_EQ(copy->components().size(), 2u);
  Linker* c1 = copy->GetComponent<Linker>();
  Linker* c2 = f->GetComponent<Linker>();
  ASSERT_TRUE(c1 && c2 && lab->GetComponent<Recorder>());
  EXPECT_EQ(c1->gameObject(), copy);
  EXPECT_EQ(c1->payload, 42);
  EXPECT_FALSE(c2->enabled);
  EXPECT_EQ(lab->GetComponent<Recorder>()->tag, "label");
  // The template has four components: two on Card, one on Face and one on Label. With the copy's
  // four that makes eight.
  EXPECT_EQ(engine.componentCount(), 8u);
}

TEST_F(InstantiateTest, InnerReferencesPointAtTheCopiesAndOuterOnesStay) {
  GameObject* copy = GameObject::Instantiate(*card);
  GameObject* f = copy->FindChild("Face");
  GameObject* lab = copy->FindChild("Face/Label");
  Linker* c1 = copy->GetComponent<Linker>();
  Linker* c2 = f->GetComponent<Linker>();

  EXPECT_EQ(c1->target.get(), f);
  EXPECT_EQ(c1->peer.get(), c2);
  EXPECT_EQ(c1->recorder.get(), copy->GetComponent<Recorder>());
  ASSERT_EQ(c1->list.size(), 4u);
  EXPECT_EQ(c1->list[0].get(), copy);
  EXPECT_EQ(c1->list[1].get(), f);
  EXPECT_EQ(c1->list[2].get(), lab);
  EXPECT_EQ(c1->list[3].get(), outside);
  EXPECT_EQ(c2->target.get(), outside);
  EXPECT_EQ(c2->peer.get(), c1);

  // The template keeps its own wiring.
  EXPECT_EQ(l1->target.get(), face);
  EXPECT_EQ(l1->peer.get(), l2);
  EXPECT_EQ(l2->peer.get(), l1);
}

TEST_F(InstantiateTest, AwakeRunsOnCopiesAfterTheirReferencesAreRemapped) {
  // Drops the entries SetUp caused, so that the journal below holds only those of the copy.
  journal.Take();
  GameObject* copy = GameObject::Instantiate(*card);
  Linker* c1 = copy->GetComponent<Linker>();
  EXPECT_EQ(c1->targetAtAwake, copy->FindChild("Face"));
  EXPECT_EQ(c1->peerAtAwake, copy->FindChild("Face")->GetComponent<Linker>());
  // Label sits under the inactive Face, yet its copy gets Awake too.
  EXPECT_EQ(journal.Take(), (Lines{"card.Awake", "label.Awake"}));
}

TEST_F(InstantiateTest, CopiesOfStartedComponentsStartAgainOnTheNextFrame) {
  // Starts the template's recorder first, so the test can show that the started state is not
  // copied along.
  engine.Step(0.001);
  ASSERT_TRUE(cardRecorder->started());
  journal.Take();
  GameObject* copy = GameObject::Instantiate(*card);
  EXPECT_FALSE(copy->GetComponent<Recorder>()->started());
  engine.Step(0.001);
  // Both recorders carry the tag "card": the one Start belongs to the copy, the two Updates to
  // template and copy. Label gets neither, being under the inactive Face.
  EXPECT_EQ(journal.Take(), (Lines{"card.Awake", "label.Awake", "card.Start", "card.Update", "card.Update"}));
}

TEST_F(InstantiateTest, UnderAParentAndIndependentOfTheTemplate) {
  GameObject* holder = Make("Holder");
  GameObject* copy = GameObject::Instantiate(*card, holder);
  EXPECT_EQ(copy->parent(), holder);
  EXPECT_EQ(holder->GetChild(0), copy);
  // The full path starts at Holder, so it cannot match the template's own Label, whose path starts
  // at Card.
  EXPECT_EQ(GameObject::Find("Holder/Card/Face/Label"), copy->FindChild("Face/Label"));

  // Held through a Ref, so the check after the template's destruction can tell whether the copy's
  // component is still alive.
  Ref<Linker> c2(copy->FindChild("Face")->GetComponent<Linker>());
  GameObject::Destroy(card);
  engine.Step(0.01);
  ASSERT_TRUE(c2);
  EXPECT_FALSE(c2->peer.get() == nullptr);
  EXPECT_EQ(c2->peer->gameObject(), copy);
  EXPECT_EQ(c2->target.get(), outside);
}

// Its references and RemapRefs come from the base it is made on.
class LinkerChild : public ComponentOf<LinkerChild, Linker> {};

// Small copies look their table through, large ones sort it; both must wire
// every inner reference to the copy, also for a class that has its
// RemapRefs from its base.
TEST_F(InstantiateTest, SmallAndLargeCopiesWireInnerReferencesAlike) {
  // Counting objects and components, width 2 copies 1 + 2 + 2 = 5 things and width 40 copies 1 +
  // 40 + 40 = 81.
  for (int width : {2, 40}) {
    GameObject* root = Make(Numbered("Root", width));
    std::vector<GameObject*> parts;
    for (int i = 0; i < width; ++i) parts.push_back(Make(Numbered("Part", i), root));
    for (int i = 0; i < width; ++i) {
      LinkerChild* l = parts[i]->AddComponent<LinkerChild>();
      // Targets point to the next part and wrap at the end: with width 40, part 39 points at part
      // 0. Peers point backwards, so neither copying order alone would have each referenced copy
      // ready in time.
      l->target = parts[(i + 1) % width];
      l->list = {root, parts[width - 1 - i], outside};
      if (i > 0) l->peer = parts[i - 1]->GetComponent<LinkerChild>();
    }
    GameObject* copy = GameObject::Instantiate(*root);
    for (int i = 0; i < width; ++i) {
      auto* l = copy->GetChild(i)->GetComponent<LinkerChild>();
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->target.get(), copy->GetChild((i + 1) % width)) << width << " " << i;
      ASSERT_EQ(l->list.size(), 3u);
      EXPECT_EQ(l->list[0].get(), copy);
      EXPECT_EQ(l->list[1].get(), copy->GetChild(width - 1 - i));
      EXPECT_EQ(l->list[2].get(), outside);
      if (i > 0) {
        EXPECT_EQ(l->peer.get(), copy->GetChild(i - 1)->GetComponent<LinkerChild>());
      }
      // Awake came after the remapping, through the base.
      EXPECT_EQ(l->targetAtAwake, l->target.get());
    }
    // The template keeps its own wiring.
    EXPECT_EQ(parts[0]->GetComponent<LinkerChild>()->target.get(), parts[1 % width]);
  }
}

// The second copy must map from the first copy's objects, not from card's, while outside stays the
// same through both rounds.
TEST_F(InstantiateTest, CopyOfACopyIsWiredToItself) {
  GameObject* first = GameObject::Instantiate(*card);
  GameObject* second = GameObject::Instantiate(*first);
  Linker* s1 = second->GetComponent<Linker>();
  EXPECT_EQ(s1->target.get(), second->FindChild("Face"));
  EXPECT_EQ(s1->list[0].get(), second);
  EXPECT_EQ(s1->list[3].get(), outside);
}

// Start is held back while the copy is inactive and comes with the first step after it is
// activated.
TEST_F(InstantiateTest, AnInactiveTemplateGivesAnInactiveCopy) {
  card->SetActive(false);
  GameObject* copy = GameObject::Instantiate(*card);
  EXPECT_FALSE(copy->activeSelf());
  engine.Step(0.01);
  EXPECT_FALSE(copy->GetComponent<Recorder>()->started());
  copy->SetActive(true);
  engine.Step(0.01);
  EXPECT_TRUE(copy->GetComponent<Recorder>()->started());
}

}  // namespace
}  // namespace mc::test
