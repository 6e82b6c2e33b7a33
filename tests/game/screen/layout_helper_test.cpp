// The layout helpers: places by the parent's edges and the screen's, rows
// and columns by the items' own sizes, and what takes room in them.
#include "engine/core/input.h"
#include "game/ui/layout.h"
#include "game/ui/screen_widgets.h"
#include "screen_test_support.h"

namespace mc {
namespace {

using layout::Align;

class LayoutHelperTest : public testing::ScreenTest {
 protected:
  // A 1000 x 200 bar with its centre at the origin.
  GameObject* Bar() { return widgets::Rect(nullptr, "bar", {}, {1000, 200, 0}); }
  static float Left(GameObject* o) { return o->GetComponent<RectTransform>()->WorldBox().left; }
  static float Right(GameObject* o) { return o->GetComponent<RectTransform>()->WorldBox().right; }
};

TEST_F(LayoutHelperTest, PlaceKeepsToTheParentsEdgesInsideThePadding) {
  GameObject* bar = Bar();
  GameObject* o = widgets::Rect(bar, "o", {}, {100, 50, 0});
  struct Case {
    Align h, v;
    Vec3 at;
  };
  const Case cases[] = {{Align::Start, Align::Start, {-440, -65, 0}},
                        {Align::End, Align::End, {440, 65, 0}},
                        {Align::Center, Align::End, {0, 65, 0}}};
  for (const Case& c : cases) {
    layout::Place(o, c.h, c.v, layout::Padding::Sides(10, 10));
    EXPECT_FLOAT_EQ(o->localPosition.x, c.at.x);
    EXPECT_FLOAT_EQ(o->localPosition.y, c.at.y);
  }
  // A rectangle pivoted at its left edge lines up by its edges all the same.
  o->GetComponent<RectTransform>()->pivot = {0, 0.5f, 0};
  layout::Place(o, Align::End, Align::Center);
  EXPECT_FLOAT_EQ(Right(o), 500);
}

TEST_F(LayoutHelperTest, AnchorToScreenWorksWhateverTheParent) {
  GameObject* parent = widgets::Rect(nullptr, "p", {300, 700, 0}, {10, 10, 0});
  parent->localScale = {2, 2, 1};
  GameObject* o = widgets::Rect(parent, "o", {}, {50, 20, 0});  // 100 x 40 on screen
  layout::AnchorToScreen(o, Align::End, Align::End, {0, 16, 30, 0});
  const auto box = o->GetComponent<RectTransform>()->WorldBox();
  EXPECT_NEAR(box.right, Screen::width - 16.0f, 1e-3);
  EXPECT_NEAR(box.top, Screen::height - 30.0f, 1e-3);
  EXPECT_NEAR(box.width(), 100, 1e-3);
}

TEST_F(LayoutHelperTest, RowsSkipWhatIsHiddenAndNeverOverlap) {
  GameObject* bar = Bar();
  GameObject* a = widgets::Rect(bar, "a", {}, {200, 80, 0});
  GameObject* hidden = widgets::Rect(bar, "hidden", {}, {300, 80, 0});
  hidden->SetActive(false);
  // A holder whose only child is hidden (an event's button between events).
  GameObject* holder = widgets::Rect(bar, "holder", {}, {120, 80, 0});
  widgets::Rect(holder, "button", {}, {120, 80, 0})->SetActive(false);
  GameObject* b = widgets::Rect(bar, "b", {}, {100, 80, 0});
  EXPECT_FALSE(layout::TakesRoom(hidden));
  EXPECT_FALSE(layout::TakesRoom(holder));

  layout::Row({a, hidden, holder, b}, 20, Align::Start, Align::Center, {10, 0, 0, 0});
  EXPECT_FLOAT_EQ(Left(a), -490);
  EXPECT_FLOAT_EQ(Left(b), Right(a) + 20);
  layout::Row({a, hidden, holder, b}, 20, Align::End);
  EXPECT_FLOAT_EQ(Right(b), 500);
  // Spread: the free room shared out evenly, at the ends too.
  layout::Row({a, hidden, holder, b}, 0, Align::Spread);
  EXPECT_FLOAT_EQ(Left(a) + 500, 700 / 3.0f);
  EXPECT_FLOAT_EQ(Left(b) - Right(a), 700 / 3.0f);

  // A row that keeps itself laid out moves the others aside when one shows.
  auto* row = bar->AddComponent<layout::RowLayout>();
  row->spacing = 10;
  row->items = {Ref<GameObject>(a), Ref<GameObject>(hidden), Ref<GameObject>(b)};
  row->Apply();
  const float before = Left(b);
  hidden->SetActive(true);
  row->Apply();
  EXPECT_GE(Left(hidden), Right(a) + 10 - 1e-3);
  EXPECT_GE(Left(b), Right(hidden) + 10 - 1e-3);
  EXPECT_GT(Left(b), before);
}

TEST_F(LayoutHelperTest, ColumnsRunFromTheTop) {
  GameObject* box = widgets::Rect(nullptr, "box", {}, {200, 1000, 0});
  GameObject* a = widgets::Rect(box, "a", {}, {100, 100, 0});
  GameObject* b = widgets::Rect(box, "b", {}, {100, 200, 0});
  layout::Column({a, b}, 10, Align::Start, Align::Start);
  EXPECT_FLOAT_EQ(a->GetComponent<RectTransform>()->WorldBox().top, 500);
  EXPECT_FLOAT_EQ(b->GetComponent<RectTransform>()->WorldBox().top, 390);
  EXPECT_FLOAT_EQ(Left(a), -100);
}

}  // namespace
}  // namespace mc
