// Layouts, fading groups and picture sizes.
#include "tests/engine/ui_test_support.h"

namespace mc::test {
namespace {

using LayoutTest = UiTest;

TEST_F(LayoutTest, GridPlacesCellsInIndexOrderFromTheTopLeft) {
  GameObject* grid = Make("Grid");
  auto* g = grid->AddComponent<GridLayout>();
  g->cellSize = {100, 50, 0};
  g->spacing = {10, 5, 0};
  g->columns = 2;
  for (int i = 0; i < 5; ++i) Make(Numbered("c", i), grid);
  engine.Step(0.01);  // the layout applies itself every frame
  // 2 columns x 3 rows: 210 x 160 centred on the grid.
  const Vec3 expected[] = {{-55, 55, 0}, {55, 55, 0}, {-55, 0, 0}, {55, 0, 0}, {-55, -55, 0}};
  // The grid is 2 * 100 + 10 = 210 wide and 3 * 50 + 2 * 5 = 160 high. The first centre is at -105
  // + 50 = -55 and 80 - 25 = 55; each column adds 110, each row takes off 55.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(grid->GetChild(i)->localPosition, expected[i]) << i;

  // Reordering children reorders the cells.
  grid->GetChild(4)->SetAsFirstSibling();
  // Applied by hand, so the new order shows without another frame.
  g->Apply();
  EXPECT_EQ(grid->FindChild("c4")->localPosition, expected[0]);
  EXPECT_EQ(grid->FindChild("c0")->localPosition, expected[1]);
}

TEST_F(LayoutTest, GridCanCentreItsLastRow) {
  GameObject* grid = Make("Grid");
  auto* g = grid->AddComponent<GridLayout>();
  g->cellSize = {100, 50, 0};
  g->spacing = {10, 0, 0};
  g->columns = 4;
  g->centreLastRow = true;
  for (int i = 0; i < 6; ++i) Make(Numbered("c", i), grid);
  g->Apply();
  // A full first row across 430 units, then the two left over in the middle.
  EXPECT_EQ(grid->GetChild(0)->localPosition, (Vec3{-165, 25, 0}));
  // The outer centres lie half a cell inside the 430 units: 215 - 50 = 165. Two rows of 50 without
  // a gap put the centres at 25 and -25.
  EXPECT_EQ(grid->GetChild(3)->localPosition, (Vec3{165, 25, 0}));
  // The two cells left over take 210 units, so they sit at -55 and 55 and not under the first two
  // columns.
  EXPECT_EQ(grid->GetChild(4)->localPosition, (Vec3{-55, -25, 0}));
  EXPECT_EQ(grid->GetChild(5)->localPosition, (Vec3{55, -25, 0}));
  // One short row is the last row too.
  for (int i = 5; i >= 1; --i) GameObject::DestroyImmediate(grid->GetChild(i));
  g->Apply();
  // A single cell is centred both ways, although four columns are set.
  EXPECT_EQ(grid->GetChild(0)->localPosition, (Vec3{0, 0, 0}));
}

TEST_F(LayoutTest, GridWithNoChildrenOrNoColumnsLeavesThingsAlone) {
  GameObject* grid = Make("Grid");
  auto* g = grid->AddComponent<GridLayout>();
  g->Apply();
  GameObject* c = Make("c", grid);
  c->localPosition = {7, 7, 0};
  // No column means no place for a cell, so Apply must leave the children where they are and not
  // divide by the count.
  g->columns = 0;
  g->Apply();
  EXPECT_EQ(c->localPosition, (Vec3{7, 7, 0}));
  g->columns = 1;
  g->Apply();
  // The same call with one column does move the child, so the check above wasn't met by an idle
  // layout.
  EXPECT_EQ(c->localPosition, (Vec3{0, 0, 0}));
}

TEST_F(LayoutTest, LinearLayoutCentresTheShownChildren) {
  GameObject* row = Make("Row");
  auto* l = row->AddComponent<LinearLayout>();
  l->itemSize = 100;
  l->spacing = 20;
  GameObject* a = Make("a", row);
  GameObject* hidden = Make("hidden", row);
  GameObject* b = Make("b", row);
  hidden->SetActive(false);
  hidden->localPosition = {9, 9, 0};
  l->Apply();
  // The hidden child takes no place. Two items need 2 * 100 + 20 = 220 units, so the first centre
  // is at -110 + 50 = -60; with three it would be at -120.
  EXPECT_EQ(a->localPosition, (Vec3{-60, 0, 0}));
  EXPECT_EQ(b->localPosition, (Vec3{60, 0, 0}));
  EXPECT_EQ(hidden->localPosition, (Vec3{9, 9, 0}));
  l->vertical = true;
  l->Apply();
  EXPECT_EQ(a->localPosition, (Vec3{0, 60, 0}));  // first on top
  EXPECT_EQ(b->localPosition, (Vec3{0, -60, 0}));
}

TEST_F(LayoutTest, EffectiveAlphaMultipliesEveryGroupAbove) {
  GameObject* window = Make("Window");
  GameObject* panel = Make("Panel", window);
  GameObject* icon = Make("Icon", panel);
  EXPECT_FLOAT_EQ(EffectiveAlpha(icon), 1.f);
  window->AddComponent<CanvasGroup>()->alpha = 0.5f;
  panel->AddComponent<CanvasGroup>()->alpha = 0.4f;
  // The icon has no group and counts as 1, which leaves 0.5 * 0.4 = 0.2. An object's own group is
  // part of its product too.
  EXPECT_FLOAT_EQ(EffectiveAlpha(icon), 0.2f);
  EXPECT_FLOAT_EQ(EffectiveAlpha(panel), 0.2f);
  EXPECT_FLOAT_EQ(EffectiveAlpha(window), 0.5f);
  icon->AddComponent<CanvasGroup>()->alpha = 0;
  EXPECT_FLOAT_EQ(EffectiveAlpha(icon), 0.f);
}

TEST_F(LayoutTest, SetNativeSizeUsesTheKnownPictureSize) {
  // The picture sizes are shared by the whole program, so they are cleared before and after to
  // keep other tests apart.
  Sprites::Clear();
  Sprites::SetSize("coin", 64, 32);
  GameObject* o = Make("Coin");
  Image* img = o->AddComponent<Image>();
  img->sprite = "coin";
  img->SetNativeSize();
  // The test adds only an Image, so the rect must have come with it or with SetNativeSize.
  ASSERT_NE(o->GetComponent<RectTransform>(), nullptr);
  EXPECT_EQ(o->GetComponent<RectTransform>()->size, (Vec3{64, 32, 0}));
  img->sprite = "unknown";
  img->SetNativeSize();
  // An unknown picture sets 100 x 100 and doesn't keep the size of the last one.
  EXPECT_EQ(o->GetComponent<RectTransform>()->size, (Vec3{100, 100, 0}));
  EXPECT_TRUE(Sprites::Has("coin"));
  EXPECT_FALSE(Sprites::Has("unknown"));
  Sprites::Clear();
}

}  // namespace
}  // namespace mc::test
