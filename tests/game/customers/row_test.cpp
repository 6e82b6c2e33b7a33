// The row on screen: scrolled by a drag that never taps a card, scrolled back
// to a ready card with the help hand on the first levels, the story card's
// portrait, and the walking figure.
#include "customers_test_support.h"
#include "game/customers/customer.h"

namespace mc {
namespace {

class RowTest : public testing::CustomersTest {
 protected:
  GameObject* row() { return f->customersArea.get(); }
  Vec3 PlaceOf(CustomerSlot* c) { return c->slots[0]->position(); }
};

TEST_F(RowTest, ADragScrollsTheRowWithinItsEndsAndTapsNoCard) {
  Backend::SetInt("Lvl", 9);
  Build();
  ChapterLoaded();
  ASSERT_EQ(Cards().size(), 6u);
  Frames(30);
  CustomerSlot* first = Cards()[0];
  const Vec3 at = PlaceOf(first);
  DragTo(at, at + Vec3{-400, 0, 0});
  Step();
  const float scale = row()->parent()->lossyScale().x;
  EXPECT_NEAR(row()->localPosition.x, -400 / scale, 30 / scale);
  EXPECT_FALSE(f->itemInfo->activeSelf());  // the press became a scroll
  // Not past either end.
  DragTo({900, at.y, 0}, {-900, at.y, 0});
  DragTo({100, at.y, 0}, {-900, at.y, 0});
  Step();
  const float width = row()->GetComponent<RectTransform>()->size.x;
  const float view = row()->parent()->GetComponent<RectTransform>()->size.x;
  EXPECT_NEAR(row()->localPosition.x, view - width, 0.5f);
  DragTo({100, at.y, 0}, {1000, at.y, 0});
  DragTo({100, at.y, 0}, {1000, at.y, 0});
  DragTo({100, at.y, 0}, {1000, at.y, 0});
  Step();
  EXPECT_FLOAT_EQ(row()->localPosition.x, 0);
  // A plain tap on an order opens its chain.
  TapAt(PlaceOf(Cards()[0]));
  Frames(5);
  EXPECT_TRUE(f->itemInfo->activeSelf());
}

TEST_F(RowTest, OnTheFirstLevelsTheRowScrollsBackToAReadyCardAndTheHandPointsAtIt) {
  Build();
  story.cost = std::vector<std::string>{"optic_1"};
  ChapterLoaded();
  CustomerSlot* card = Cards().at(0);
  row()->localPosition.x = -300;
  Put("optic_1", 30);
  Match();
  EXPECT_FLOAT_EQ(f->moveCustomersArea, 2);
  Frames(20);
  EXPECT_FLOAT_EQ(row()->localPosition.x, 0);
  Frames(10);  // the countdown cut to a tenth of a second runs out
  EXPECT_EQ(f->moveCustomersArea, 0);
  EXPECT_EQ(f->handN, 3);
  EXPECT_GT(f->hintUpdated, 9);
  const Vec3 centre = card->GetComponent<RectTransform>()->WorldBox().center();
  EXPECT_NEAR(f->handB.x, centre.x, 0.5f);
  EXPECT_NEAR(f->handA.y, centre.y - 0.05f * Screen::height, 0.5f);
  // A press stops a scroll-back.
  row()->localPosition.x = -300;
  Match();
  TapAt({540, 300, 0});
  EXPECT_EQ(f->moveCustomersArea, 0);
}

TEST_F(RowTest, TheStoryCardsPortraitOpensTheTasksWindow) {
  Build();
  story.cost = std::vector<std::string>{"optic_1"};
  story.chaptersLeft = true;
  ChapterLoaded();
  CustomerSlot* card = Cards().at(0);
  Frames(30);
  TapAt(card->portrait->gameObject()->position());
  ASSERT_EQ(story.tasksOpened, 1);
  story.onApplied();
  EXPECT_EQ(story.paid, 1);
  EXPECT_EQ(f->mode, 1);
  // The row is part of the board: it fades out with it and comes back with it.
  Frames(40);
  EXPECT_FALSE(row()->parent()->activeSelf());
  f->Play();
  Frames(40);
  EXPECT_TRUE(row()->parent()->activeSelf());
  EXPECT_FLOAT_EQ(row()->parent()->GetComponent<CanvasGroup>()->alpha, 1);
}

TEST_F(RowTest, TheWalkingFigureFollowsItsStepsAndStays) {
  Build();
  GameObject* o = GameObject::Create("walker", f->gameObject());
  o->localPosition = {0, 0, 0};
  auto* w = o->AddComponent<Customer>();
  w->behavior = {{{100, 0, 0}, 1, 180, 0.5f}, {{100, 50, 0}, 0.5f, 0, 0}};
  Frames(31);
  EXPECT_TRUE(w->walk);
  EXPECT_NEAR(o->localPosition.x, 50, 2);
  EXPECT_LT(o->localScale.x, 0);  // turned to face left
  Frames(40);
  EXPECT_FALSE(w->walk);  // resting at the first point
  EXPECT_NEAR(o->localPosition.x, 100, 0.01f);
  Frames(90);
  EXPECT_FALSE(w->walk);
  EXPECT_NEAR(o->localPosition.y, 50, 0.01f);
  EXPECT_GT(o->localScale.x, 0);
  Frames(60);
  EXPECT_NEAR(o->localPosition.y, 50, 0.01f);
}

}  // namespace
}  // namespace mc
