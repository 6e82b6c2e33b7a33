// Merge hints, the help hand and the checkmarks on a real board.
#include "engine/core/input.h"
#include "board_screen_support.h"
#include "game/screens/board_screen_links.h"

namespace mc {
namespace {

class HintsTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override {
    Build(false);
    hints = screen.hints;
  }
  // The board's own frame does nothing without a game time; the hints run here.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      hints->UpdateHintsNow();
      Step();
    }
  }
  GameObject* hand() { return f->hand->gameObject(); }
  MergeHints* hints = nullptr;
};

TEST_F(HintsTest, PairPulsesAndTheHandShowsTheGestureAtLevelZero) {
  Tile* a = Put("optic_1", 0);
  Tile* b = Put("optic_1", 20);
  hints->UpdateHints(1);
  Run(61);  // the search one second later
  ASSERT_TRUE(f->hintTiles);
  EXPECT_TRUE(MergeHints::CanShowHelpHand());
  EXPECT_EQ(f->handN, 3);
  EXPECT_FALSE(hand()->activeSelf());
  // The gesture starts three seconds after the search, at one item.
  Run(181);
  ASSERT_TRUE(hand()->activeSelf());
  Vec3 start = f->handA;
  EXPECT_TRUE(start == a->gameObject()->position() || start == b->gameObject()->position());
  EXPECT_LT(Vec3::Distance(hand()->position(), f->handA), 1);
  // It fades in, then slides to the other item in about a second.
  Run(30);
  EXPECT_FLOAT_EQ(f->hand->alpha, 1);
  Run(70);
  EXPECT_LT(Vec3::Distance(hand()->position(), f->handB), 1);
  // The pair pulses every four seconds.
  EXPECT_GE(f->hintTile, 0);
  Run(4 * 60);
  EXPECT_GT(a->hintTime + b->hintTime, 0);
}

TEST_F(HintsTest, ThePairStartsAtTheUnlockedItem) {
  Tile* locked = Put("optic_2", 0, true);
  Tile* free = Put("optic_2", 30);
  hints->Search();
  ASSERT_TRUE(f->hintTiles);
  EXPECT_EQ(f->handA, free->gameObject()->position());
  EXPECT_EQ(f->handB, locked->gameObject()->position());
}

TEST_F(HintsTest, NoPairAtMaximumLevelSoTheHandPointsAtTheGenerator) {
  Put("optic_4", 0);
  Put("optic_4", 1);
  Tile* g = Put("gen_1", 9);
  Backend::SetInt("Lvl", 1);
  hints->Search();
  EXPECT_FALSE(f->hintTiles);
  EXPECT_EQ(f->handB, g->gameObject()->position());
  EXPECT_EQ(f->handN, 3);  // 4 − level
  EXPECT_GT(f->handA.x, f->handB.x);
  EXPECT_LT(f->handA.y, f->handB.y);
}

TEST_F(HintsTest, AtLevelTwoThePairPulsesButNoHandShows) {
  Backend::SetInt("Lvl", 2);
  Put("shelf_1", 0);
  Put("shelf_1", 1);
  hints->Search();
  ASSERT_TRUE(f->hintTiles);
  EXPECT_EQ(f->handN, 0);
  Run(5 * 60);
  EXPECT_FALSE(hand()->activeSelf());
}

TEST_F(HintsTest, APressHidesTheHandAndTheSearchFollows) {
  Put("optic_1", 0);
  Put("optic_1", 1);  // each new item schedules a search one second later
  Run(61 + 181);
  ASSERT_TRUE(hand()->activeSelf());
  engine_.input().SetPointer({5, 5, 0}, true);
  Run(1);
  engine_.input().SetPointer({5, 5, 0}, false);
  Run(1);
  EXPECT_FALSE(hand()->activeSelf());
  EXPECT_GT(f->hintUpdated, 0);
  Run(60);
  EXPECT_EQ(f->handN, 3);
}

TEST_F(HintsTest, TheHandStaysAwayWhileTheLocationIsShown) {
  Put("optic_1", 0);
  Put("optic_1", 1);
  Run(61 + 181);
  ASSERT_TRUE(hand()->activeSelf());
  f->mode = 1;  // the map button: the board fades out under the location
  Run(1);
  EXPECT_FALSE(hand()->activeSelf());
  Run(61 + 181);  // the next search finds the pair again but shows nothing
  EXPECT_FALSE(hand()->activeSelf());
  f->mode = 0;
  hints->UpdateHints(1);
  Run(61 + 181);
  EXPECT_TRUE(hand()->activeSelf());
}

TEST_F(HintsTest, BubblesNeverPairNorGetCheckmarks) {
  Tile* a = Put("shelf_3", 0);
  Tile* b = Put("shelf_3", 1);
  GameObject* bubble = GameObject::Instantiate(*f->bubble, b->gameObject());
  b->bubble = bubble;
  hints->Search();
  EXPECT_FALSE(f->hintTiles);
  struct Orders : links::BoardScreenLink {
    bool IsOrdered(Tile* item) const override { return item->name() == "shelf_3"; }
  } orders;
  f->screen.Bind(&orders);
  hints->UpdateBoardCheckmarsk();
  EXPECT_TRUE(a->checkmark);
  EXPECT_FALSE(b->checkmark);
  // Rebuilt from scratch: nobody asks any more, no checkmark stays.
  screen.links->BindTo(*f);
  hints->UpdateBoardCheckmarsk();
  EXPECT_FALSE(a->checkmark);
}

}  // namespace
}  // namespace mc
