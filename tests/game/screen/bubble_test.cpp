// The bubble clock and the advert offer of a bubble item.
#include "board_screen_support.h"

namespace mc {
namespace {

class BubbleTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override {
    Build(false);
    bubbles = screen.bubbles;
  }
  Tile* MakeBubble(int cell) {
    Tile* t = Put("optic_2", cell);
    GameObject* b = GameObject::Instantiate(*f->bubble, t->gameObject());
    b->SetActive(true);
    t->bubble = b;
    f->bubbleAd = t;
    f->bubbleAdDelay = 0;  // as a merge sets it when the bubble is made
    return t;
  }
  // Runs the clock for `seconds` in frames of 0.1 s.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      bubbles->UpdateAds();
      Step(0.1);
    }
  }
  BubbleAds* bubbles = nullptr;
};

TEST_F(BubbleTest, BurstsSixtySecondsAfterItWasMadeAndTheNextComesLater) {
  Ref<Tile> t(MakeBubble(12));
  Run(59.5);
  EXPECT_TRUE(f->bubbleAd);
  EXPECT_TRUE(f->TileAt(12));
  Run(0.6);
  EXPECT_FALSE(f->bubbleAd);
  EXPECT_FALSE(f->TileAt(12));
  EXPECT_NEAR(f->bubbleAdDelay, 120, 0.11);
  Run(1);
  EXPECT_FALSE(t);  // shrunk away
  // A new bubble may be made once the countdown is back at 0: 120 s later.
  Run(118.5);
  EXPECT_GT(f->bubbleAdDelay, 0);
  Run(1);
  EXPECT_LE(f->bubbleAdDelay, 0);
}

TEST_F(BubbleTest, DraggedBubbleBurstsAfterTheDrop) {
  Tile* t = MakeBubble(12);
  f->bubbleAdDelay = -59.95f;
  f->activeTile = t;
  Run(2);
  EXPECT_TRUE(f->bubbleAd);
  EXPECT_TRUE(t->InBubble());
  f->activeTile.reset();  // dropped
  Run(0.1);
  EXPECT_FALSE(f->bubbleAd);
  EXPECT_NEAR(f->bubbleAdDelay, 120, 0.11);
}

TEST_F(BubbleTest, ShownBubbleClearsThePanelWhenItBursts) {
  Tile* t = MakeBubble(12);
  screen.infoPanel->UpdateInfo(t);
  // Watching: no advert, the not-ready message, and the bubble still bursts on time.
  f->watch->GetComponent<Button>()->Click();
  EXPECT_TRUE(screen.messageBox->visible());
  EXPECT_EQ(screen.messageBox->text->text, "adisnotready");
  Run(60.1);
  EXPECT_FALSE(f->bubbleAd);
  EXPECT_FALSE(f->infoTile);
  EXPECT_EQ(f->infoHeaderCenter->text, "taptoseeinformation");
}

}  // namespace
}  // namespace mc
