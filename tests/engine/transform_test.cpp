// Transforms through parents, reparenting and sibling order.
#include "tests/engine/engine_test_support.h"

namespace mc::test {
namespace {

using TransformTest = EngineTest;

// Allows 0.001 on each axis, because turning by sine and cosine leaves rounding errors. The label
// tells which check failed.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

// Reads the children as they are stored, which is the sibling order the tests compare.
std::vector<std::string> Names(const GameObject* parent) {
  std::vector<std::string> out;
  for (auto& c : parent->children()) out.push_back(c->name);
  return out;
}

TEST_F(TransformTest, WorldPositionAndScaleGoThroughEveryParent) {
  GameObject* root = Make("Root");
  GameObject* mid = Make("Mid", root);
  GameObject* leaf = Make("Leaf", mid);
  root->localPosition = {100, 50, 0};
  root->localScale = {2, 2, 1};
  mid->localPosition = {10, 5, 0};
  mid->localScale = {0.5f, 3, 1};
  leaf->localPosition = {4, 1, 0};
  // The root's scale applies to the child's offset: 100 + 2 * 10 = 120 and 50 + 2 * 5 = 60.
  ExpectNear(mid->position(), {120, 60, 0}, "mid");
  ExpectNear(mid->lossyScale(), {1, 6, 1}, "mid scale");
  // The scales multiply to 2 * 0.5 = 1 and 2 * 3 = 6, so the leaf is at 120 + 4 * 1 = 124 and 60 +
  // 1 * 6 = 66.
  ExpectNear(leaf->position(), {124, 66, 0}, "leaf");
  ExpectNear(leaf->lossyScale(), {1, 6, 1}, "leaf scale");
}

TEST_F(TransformTest, RotationTurnsChildOffsets) {
  GameObject* root = Make("Root");
  GameObject* child = Make("Child", root);
  root->localPosition = {10, 10, 0};
  root->localRotation = 90;
  child->localPosition = {5, 0, 0};
  child->localRotation = 30;
  // Angles are in degrees and turn counterclockwise: the offset (5, 0) becomes (0, 5) and is added
  // to (10, 10). The rotations add up to 120.
  ExpectNear(child->position(), {10, 15, 0}, "rotated");
  EXPECT_NEAR(child->rotation(), 120, 1e-4);
}

TEST_F(TransformTest, SetPositionIsTheInverseOfPosition) {
  GameObject* root = Make("Root");
  GameObject* child = Make("Child", root);
  root->localPosition = {-30, 70, 0};
  root->localScale = {2, 4, 1};
  root->localRotation = 45;
  // The inverse has to take off the parent's offset, then its turn, then its scale. With uneven
  // scales another order would give another point.
  child->SetPosition({200, -100, 0});
  ExpectNear(child->position(), {200, -100, 0}, "round trip");
  root->SetPosition({1, 2, 3});
  // Without a parent, local and world are the same, so this can be compared exactly.
  EXPECT_EQ(root->localPosition, (Vec3{1, 2, 3}));
}

TEST_F(TransformTest, SetParentKeepsLocalValuesUnlessTheWorldPositionStays) {
  GameObject* a = Make("A");
  GameObject* b = Make("B");
  b->localPosition = {100, 0, 0};
  b->localScale = {2, 2, 1};
  b->localRotation = 90;
  GameObject* moved = Make("Moved");
  moved->localPosition = {10, 20, 0};
  GameObject* kept = Make("Kept", a);
  kept->localPosition = {10, 20, 0};

  moved->SetParent(b);
  EXPECT_EQ(moved->localPosition, (Vec3{10, 20, 0}));
  // Scale, then turn, then offset: (10, 20) becomes (20, 40), then (-40, 20), then (60, 20).
  ExpectNear(moved->position(), {60, 20, 0}, "moved under rotated, scaled parent");

  // With true the local values are worked out anew. To stay at (10, 20) under this parent, the
  // local position becomes (10, 45), the scale 0.5 and the rotation -90.
  kept->SetParent(b, true);
  ExpectNear(kept->position(), {10, 20, 0}, "kept position");
  ExpectNear(kept->lossyScale(), {1, 1, 1}, "kept scale");
  EXPECT_NEAR(kept->rotation(), 0, 1e-4);
  EXPECT_EQ(kept->parent(), b);
  EXPECT_EQ(a->childCount(), 0u);

  // Back to the root of its scene, still where it was on screen.
  kept->SetParent(nullptr, true);
  EXPECT_EQ(kept->parent(), nullptr);
  ExpectNear(kept->localPosition, {10, 20, 0}, "root again");
  EXPECT_NEAR(kept->localRotation, 0, 1e-4);
  EXPECT_EQ(kept->scene(), a->scene());
  EXPECT_EQ(GameObject::Find("Kept"), kept);
}

TEST_F(TransformTest, SetParentRefusesToMakeACycle) {
  GameObject* a = Make("A");
  GameObject* b = Make("B", a);
  GameObject* c = Make("C", b);
  // C is two levels below A, so the check must climb all the way up and not look at the direct
  // parent only.
  a->SetParent(c);
  EXPECT_TRUE(Log::Contains("cannot move A under its own child"));
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(c->Path(), "A/B/C");
  // An object under itself is the shortest cycle and is refused as well.
  a->SetParent(a);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_TRUE(c->IsChildOf(a));
  EXPECT_FALSE(a->IsChildOf(c));
}

TEST_F(TransformTest, SiblingOrderCanBeReadAndChanged) {
  GameObject* p = Make("P");
  for (const char* n : {"a", "b", "c", "d"}) Make(n, p);
  EXPECT_EQ(Names(p), (Lines{"a", "b", "c", "d"}));
  p->FindChild("c")->SetAsFirstSibling();
  EXPECT_EQ(Names(p), (Lines{"c", "a", "b", "d"}));
  p->FindChild("c")->SetAsLastSibling();
  EXPECT_EQ(Names(p), (Lines{"a", "b", "d", "c"}));
  // The index counts after the child is taken out: b, d, c remain, and place 2 lies between d and
  // c.
  p->FindChild("a")->SetSiblingIndex(2);
  EXPECT_EQ(Names(p), (Lines{"b", "d", "a", "c"}));
  // A negative index is held at the first place.
  p->FindChild("d")->SetSiblingIndex(-5);
  EXPECT_EQ(Names(p), (Lines{"d", "b", "a", "c"}));
  EXPECT_EQ(p->FindChild("a")->GetSiblingIndex(), 2);
  // A new child and a reparented one go last.
  GameObject* x = Make("x");
  x->SetParent(p);
  EXPECT_EQ(Names(p), (Lines{"d", "b", "a", "c", "x"}));

  // Roots of a scene have an order too.
  GameObject* r2 = Make("R2");
  // Only P comes before it; x left the roots when it got a parent.
  EXPECT_EQ(r2->GetSiblingIndex(), 1);
  r2->SetAsFirstSibling();
  EXPECT_EQ(r2->GetSiblingIndex(), 0);
  EXPECT_EQ(p->GetSiblingIndex(), 1);
}

TEST_F(TransformTest, FindChildAndPath) {
  GameObject* root = Make("Root");
  GameObject* leaf = Make("Leaf", Make("Mid", root));
  EXPECT_EQ(root->FindChild("Mid/Leaf"), leaf);
  // Each step of the path looks at direct children only, so a deeper name needs its full path.
  EXPECT_EQ(root->FindChild("Leaf"), nullptr);
  // An empty path means the object itself here, while GameObject::Find gives null for it.
  EXPECT_EQ(root->FindChild(""), root);
  EXPECT_EQ(leaf->Path(), "Root/Mid/Leaf");
  EXPECT_EQ(GameObject::Find("Root/Mid/Leaf"), leaf);
}

}  // namespace
}  // namespace mc::test
