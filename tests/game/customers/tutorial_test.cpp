// The board tutorial: its overlay and hand, every step from a fresh game to
// the end, and the one-time helps.
#include "customers_test_support.h"
#include "engine/core/log.h"
#include "game/board/tutorial_steps.h"
#include "game/customers/new_level.h"

namespace mc {
namespace {

class TutorialTest : public testing::CustomersTest {
 protected:
  Tutorial* overlay() { return Tutorial::instance.get(); }
  bool OverlayShows(const std::string& key) {
    return overlay() && overlay()->gameObject()->activeSelf() && overlay()->showing && overlay()->text &&
           overlay()->text->text == key;
  }
  Vec3 CutOut() { return overlay()->visibleArea->gameObject()->position(); }
  Vec3 MarkerAt(const std::string& name) { return f->gameObject()->FindChild(name)->position(); }
  void Near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 0.5f);
    EXPECT_NEAR(a.y, b.y, 0.5f);
  }
  // A new player's board: the generator in the centre, a locked item beside
  // it and a crate next to that.
  void FreshGame() {
    beforeBuild = [] {
      Backend::SetInt("Tutorial", 0);
      Backend::SetString("Board", "3,4,gen_1,0,50,;2,3,optic_1,1,0,;1,3,crate_1,0,0,;");
    };
    story.chaptersLeft = true;
    Build();
    std::vector<Ref<BoardCharacter>> kept;
    for (auto& c : f->characters)
      if (c && (!c->collectable || c->gameObject()->name == "anna")) kept.push_back(c);
    f->characters = kept;
    story.cost = std::vector<std::string>{"optic_3"};
    // Finishing the mission: experience, the story card leaves, the next order.
    story.onNextMission = [this] {
      ++story.paid;
      Backend::SetInt("Exp", Backend::GetInt("Exp") + 1);
      links::customers->DeleteCollectables();
      links::customers->NextOrder();
    };
  }
  int CellOf(const std::string& item) {
    for (int i = 0; i < GameField::kCells; ++i)
      if (Tile* t = f->TileAt(i); t && t->name() == item) return i;
    return -1;
  }
};

TEST_F(TutorialTest, TheOverlayTakesPressesOnlyWithAnActionAndItsHandLoops) {
  Build();
  int pressed = 0;
  const RectTransform::Box box{100, 200, 300, 300};
  Tutorial::Show("key", [&] { ++pressed; }, box, 1, 2, true, {10, 10, 0}, {110, 10, 0});
  ASSERT_TRUE(Tutorial::Shown());
  EXPECT_TRUE(overlay()->cg->blocksRaycasts);
  auto* area = overlay()->visibleArea.get();
  EXPECT_FLOAT_EQ(area->size.x, 200 * 1.1f);
  EXPECT_FLOAT_EQ(area->size.y, 100 * 2 * 1.1f);
  Near(CutOut(), {200, 250, 0});
  // A press anywhere runs the action once.
  TapAt({540, 1500, 0});
  TapAt({540, 1500, 0});
  EXPECT_EQ(pressed, 1);
  // Shown again while set up, only the cut-out follows.
  Tutorial::Show("other", nullptr, {0, 0, 100, 100}, 1, 1, true, {}, {});
  EXPECT_EQ(overlay()->text->text, "key");
  Near(CutOut(), {50, 50, 0});
  // Reset: stays until the next step replaces it, which takes no presses.
  Tutorial::Close(true);
  EXPECT_TRUE(Tutorial::Shown());
  Tutorial::Show("other", nullptr, box, 1, 1, true, {10, 10, 0}, {110, 10, 0});
  EXPECT_EQ(overlay()->text->text, "other");
  EXPECT_FALSE(overlay()->cg->blocksRaycasts);
  // The hand: fades in at its start, slides for a second, fades out, again.
  auto* hand = overlay()->hand.get();
  Frames(19);
  EXPECT_EQ(overlay()->t, 0);
  Near(hand->position(), {10, 10, 0});
  Frames(31);
  EXPECT_NEAR(overlay()->t, 0.5f, 0.05f);
  Near(hand->position(), {10 + 100 * overlay()->t, 10, 0});
  Frames(40);
  EXPECT_LT(overlay()->handcg->alpha, 1);
  Frames(30);
  EXPECT_LT(overlay()->t, 0.3f);
  Tutorial::Close(false);
  EXPECT_FALSE(Tutorial::Shown());
  EXPECT_FLOAT_EQ(overlay()->cg->alpha, 0);
}

TEST_F(TutorialTest, TheLoopingHandTapsFromTheLowerRight) {
  Build();
  GameObject* o = GameObject::Create("hand", f->gameObject());
  o->localPosition = {100, 100, 0};
  auto* h = o->AddComponent<HandAnimation>();
  h->distance = 40;
  Step();
  Near(o->localPosition, {140, 60, 0});
  EXPECT_LT(h->handcg->alpha, 0.1f);
  Frames(80);  // a third of a second to fade in, a second to slide
  Near(o->localPosition, {100, 100, 0});
  Frames(30);  // faded out, back at the start
  Near(o->localPosition, {140, 60, 0});
}

TEST_F(TutorialTest, AFreshGamePlaysEveryStepToTheEnd) {
  FreshGame();
  EXPECT_EQ(f->mode, 1);  // a new player starts in the location
  ChapterLoaded();
  Step();
  EXPECT_FALSE(Tutorial::Shown());
  f->play->GetComponent<Button>()->Click();
  Step();
  // Step 0: the first card, and a press anywhere goes on.
  ASSERT_TRUE(OverlayShows("tutorial0"));
  // To the location and back: the overlay goes with the board and returns with it.
  f->SetMode(GameField::kLocationMode);
  Step();
  EXPECT_FALSE(Tutorial::Shown());
  f->play->GetComponent<Button>()->Click();
  Step();
  ASSERT_TRUE(OverlayShows("tutorial0"));
  EXPECT_TRUE(overlay()->cg->blocksRaycasts);
  EXPECT_EQ(Backend::GetInt("Tutorial-1"), 1);
  Near(MarkerAt("b"), Cards().at(0)->GetComponent<RectTransform>()->WorldBox().center());
  Near(CutOut(), MarkerAt("b"));
  for (auto* o : {&f->shop, &f->map, &f->storage, &f->topUI}) EXPECT_FALSE((*o)->activeSelf());
  Frames(30);
  TapAt(CellPos(40));
  EXPECT_EQ(f->TutorialStep(), 1);
  EXPECT_EQ(Backend::GetInt("Tutorial1"), 1);
  EXPECT_EQ(GameEvents::last.ev, "tutorial");
  Step();
  // Step 1: the generator; presses reach the board.
  ASSERT_TRUE(OverlayShows("tutorial1"));
  EXPECT_FALSE(overlay()->cg->blocksRaycasts);
  Near(CutOut(), CellPos(31));
  Near(overlay()->hb, CellPos(31));
  TapCell(31);
  TapCell(31);
  EXPECT_EQ(f->TutorialStep(), 2);
  Frames(60);
  EXPECT_EQ(CellOf("optic_1"), 23);  // the locked one; the new one is in 24
  ASSERT_NE(f->TileAt(24), nullptr);
  // Step 2: onto the locked item only.
  ASSERT_TRUE(OverlayShows("tutorial2"));
  Near(overlay()->ha, CellPos(24));
  Near(overlay()->hb, CellPos(23));
  DragCells(24, 23);
  EXPECT_EQ(f->TutorialStep(), 3);
  Frames(30);
  EXPECT_EQ(f->TileAt(23)->name(), "optic_2");
  EXPECT_EQ(f->TileAt(22)->name(), "optic_1");  // out of the crate
  ASSERT_TRUE(OverlayShows("tutorial1"));
  TapCell(31);
  TapCell(31);
  EXPECT_EQ(f->TutorialStep(), 4);
  Frames(60);
  ASSERT_TRUE(OverlayShows("tutorial2"));
  DragCells(24, 22);
  EXPECT_EQ(f->TutorialStep(), 5);
  Frames(30);
  ASSERT_TRUE(OverlayShows("tutorial4"));
  Near(overlay()->ha, CellPos(23));
  DragCells(23, 22);
  EXPECT_EQ(f->TutorialStep(), 6);
  Frames(30);
  EXPECT_EQ(f->TileAt(22)->name(), "optic_3");
  // Step 6: the first card's order is ready; serving it ends the step.
  ASSERT_TRUE(OverlayShows("tutorial5"));
  CustomerSlot* card = Cards().at(0);
  ASSERT_TRUE(Ready(card));
  Near(overlay()->hb, card->completeOrder->position());
  Complete(card);
  EXPECT_EQ(f->TutorialStep(), 7);
  EXPECT_FALSE(Tutorial::Shown());
  for (auto* o : {&f->shop, &f->map, &f->storage, &f->topUI}) EXPECT_TRUE((*o)->activeSelf());
  // The star lands: the tasks window spends it, the mission ends, a level is reached.
  Frames(90);
  ASSERT_EQ(story.tasksOpened, 1);
  story.onApplied();
  EXPECT_EQ(story.paid, 1);
  EXPECT_EQ(f->mode, 1);
  Frames(40);
  ASSERT_TRUE(screen.newLevel->visible());
  screen.newLevel->reward->Click();
  EXPECT_EQ(f->mode, 0);
  EXPECT_EQ(Backend::GetInt("tutorial7"), 1);
  Frames(70);
  // Step 7: the inventory help, once its reward is in.
  ASSERT_TRUE(OverlayShows("tutorial7"));
  EXPECT_TRUE(overlay()->cg->blocksRaycasts);
  Frames(30);
  overlay()->btn->Click();
  EXPECT_FALSE(Tutorial::Shown());
  Frames(90);
  EXPECT_EQ(f->TutorialStep(), 9);
  const int shelf = CellOf("shelf_5");
  ASSERT_GE(shelf, 0);
  ASSERT_TRUE(OverlayShows("tutorial11"));
  Near(CutOut(), CellPos(shelf));
  // Step 9: only the new generator is used; its drop ends the tutorial.
  TapCell(31);
  TapCell(31);
  EXPECT_EQ(f->TutorialStep(), 9);
  TapCell(shelf);
  TapCell(shelf);
  EXPECT_EQ(f->TutorialStep(), -1);
  EXPECT_FALSE(Tutorial::Shown());
  // A later reward opens no inventory help.
  f->AddItem("optic_1", false);
  Frames(90);
  EXPECT_FALSE(Tutorial::Shown());
}

TEST_F(TutorialTest, TheMapAndCustomersHelpsShowOnceEach) {
  Backend::SetInt("Lvl", 3);
  Build();
  story.chaptersLeft = true;
  ChapterLoaded();
  ASSERT_GT(f->customersArea->childCount(), 2u);
  f->Play();
  Frames(70);
  ASSERT_TRUE(OverlayShows("tutorial9"));
  EXPECT_EQ(Backend::GetInt("Tutorial9"), 1);
  Near(CutOut(), Cards().at(1)->GetComponent<RectTransform>()->WorldBox().center());
  overlay()->btn->Click();
  EXPECT_FALSE(Tutorial::Shown());
  f->Play();
  Frames(70);
  EXPECT_FALSE(Tutorial::Shown());

  Backend::SetInt("MapNotification", 1);
  Frames(70);
  ASSERT_TRUE(OverlayShows("tutorial6"));
  Near(overlay()->hb, f->map->position());
  overlay()->btn->Click();
  EXPECT_EQ(f->mode, 1);
  EXPECT_FALSE(Tutorial::Shown());
  f->Play();
  Backend::SetInt("MapNotification", 1);
  Frames(70);
  EXPECT_FALSE(Tutorial::Shown());
}

TEST_F(TutorialTest, WithoutAStoryTheBoardSetsUpItsOwnRowAndSkipsTheTutorial) {
  beforeBuild = [] {
    Backend::SetInt("Tutorial", 0);
    Backend::SetInt("Lvl", 3);
  };
  Build(false);
  Step();
  EXPECT_EQ(f->TutorialStep(), -1);
  EXPECT_TRUE(f->updateTutorial);
  EXPECT_EQ(Cards().size(), 4u);
  EXPECT_TRUE(Log::Contains("no story runner"));
}

}  // namespace
}  // namespace mc
