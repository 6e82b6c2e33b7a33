// Level-ups on a real board: the window, its rewards, the inventory and the
// pay-out of every level when experience covers several at once.
#include "board_screen_support.h"
#include "tests/game/link_stand_ins.h"

namespace mc {
namespace {

class LevelUpTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override { Build(true); }
  NewLevel* window() { return screen.newLevel; }
  // Presses the reward button once the window is fully open and lets it close.
  void TakeReward() {
    Frames(30);
    ASSERT_TRUE(window()->visible());
    window()->reward->Click();
    Frames(40);
  }
};

TEST_F(LevelUpTest, RewardGoesToTheInventoryAndFromThereOntoTheBoard) {
  Backend::SetInt("Exp", 1);  // level 1 begins at 1
  Step();
  ASSERT_TRUE(window()->visible());
  EXPECT_EQ(Backend::GetInt("Lvl"), 1);
  EXPECT_TRUE(window()->newLvlIcon->activeSelf());
  EXPECT_FALSE(window()->close->gameObject()->activeSelf());
  EXPECT_EQ(window()->lvl->text, "1");  // the level before the level-up, shown + 1
  EXPECT_EQ(window()->rewardNames, (std::vector<std::string>{"shelf_5"}));
  Step();
  EXPECT_EQ(window()->rewards->childCount(), 1u);
  // The back key cannot leave a level-up.
  engine_.input().PressKey(kBackKey);
  Frames(30);
  EXPECT_TRUE(window()->visible());

  TakeReward();
  EXPECT_FALSE(window()->visible());
  EXPECT_EQ(screen.inventory->Names(Inventory()), (std::vector<std::string>{"shelf_5"}));
  ASSERT_TRUE(Shown(f->inventory));
  EXPECT_EQ(f->inventoryCount->text, "1");

  f->inventory->GetComponent<Button>()->Click();
  // The entry leaves the list only when the item has landed.
  EXPECT_TRUE(screen.inventory->dropping());
  EXPECT_EQ(screen.inventory->Names(Inventory()).size(), 1u);
  Frames(40);  // the half-second flight
  EXPECT_TRUE(f->HasTileOnBoard("shelf_5"));
  EXPECT_TRUE(screen.inventory->Names(Inventory()).empty());
  EXPECT_FALSE(Shown(f->inventory));
}

TEST_F(LevelUpTest, ARewardTakenWhileAStorySceneAlreadyPlaysLeavesThePlayerWithTheScene) {
  // The window opened between two chapters; the next chapter's opening
  // began behind it, in the location.
  StoryStandIn story;
  story.chaptersLeft = true;
  f->map->GetComponent<Button>()->Click();
  ASSERT_FALSE(f->IsPlaying());
  Backend::SetInt("Exp", 1);
  Step();
  ASSERT_TRUE(window()->visible());
  story.playsAScene = true;
  TakeReward();
  EXPECT_FALSE(window()->visible());
  EXPECT_FALSE(f->IsPlaying());
  EXPECT_EQ(screen.inventory->Names(Inventory()), (std::vector<std::string>{"shelf_5"}));
  // With no scene playing the reward leads to the board.
  story.playsAScene = false;
  Backend::SetInt("Exp", 6);
  Step();
  ASSERT_TRUE(window()->visible());
  TakeReward();
  EXPECT_TRUE(f->IsPlaying());
}

TEST_F(LevelUpTest, EveryLevelOfALargeGainIsPaid) {
  // Experience 11 reaches level 3 at once (levels begin at 1, 6 and 11).
  Backend::SetInt("Exp", 11);
  Step();
  ASSERT_TRUE(window()->visible());
  EXPECT_EQ(Backend::GetInt("Lvl"), 1);
  // While the first reward waits, the next level-up does not replace it.
  Frames(20);
  EXPECT_EQ(Backend::GetInt("Lvl"), 1);
  EXPECT_EQ(window()->rewardNames, (std::vector<std::string>{"shelf_5"}));
  TakeReward();
  Frames(5);
  EXPECT_EQ(Backend::GetInt("Lvl"), 2);
  TakeReward();
  Frames(5);
  EXPECT_EQ(Backend::GetInt("Lvl"), 3);
  TakeReward();
  Frames(5);
  EXPECT_EQ(Backend::GetInt("Lvl"), 3);
  EXPECT_FALSE(window()->visible());
  EXPECT_EQ(screen.inventory->Names(Inventory()),
            (std::vector<std::string>{"shelf_5", "unlimenergy_1", "unlimenergy_1"}));
}

TEST_F(LevelUpTest, ViewShowsProgressAndClosesByTheBackKey) {
  Backend::SetInt("Lvl", 2);
  Backend::SetInt("Exp", 8);  // level 2 begins at 6, level 3 at 11
  f->addLvl->GetComponent<Button>()->Click();
  ASSERT_TRUE(window()->visible());
  EXPECT_FALSE(window()->levelUp);
  EXPECT_EQ(window()->lvl->text, "3");
  EXPECT_EQ(window()->nextLvl->text, "4");
  EXPECT_EQ(window()->expText->text, "2/5");
  EXPECT_NEAR(window()->fill->fillAmount, 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(window()->rewardGroup->alpha, 0.5f);
  EXPECT_FALSE(window()->reward->interactable);
  EXPECT_EQ(Backend::GetInt("Lvl"), 2);
  Frames(30);
  engine_.input().PressKey(kBackKey);
  Frames(40);
  EXPECT_FALSE(window()->visible());
}

TEST_F(LevelUpTest, StartRaisesExperienceToTheStoredLevel) {
  // A second board screen reads the stored level when it starts.
  GameObject::DestroyImmediate(screen.core.root);
  Backend::SetInt("Lvl", 3);
  Backend::SetInt("Exp", 2);
  Build(false);
  EXPECT_EQ(Backend::GetInt("Exp"), 11);
}

TEST_F(LevelUpTest, ConfiguredCurveSkipsABadEntryWithALogLine) {
  GameObject::DestroyImmediate(screen.core.root);
  backend->remoteConfig.emplace();
  backend->remoteConfig->Set("LvlForExp", "0,5,1O,15");
  Backend::SetInt("Lvl", 2);
  Log::ClearCaptured();
  Build(true);
  EXPECT_EQ(f->lvlForExp, (std::vector<int>{0, 5, 15}));
  EXPECT_TRUE(Log::Contains("LvlForExp: entry '1O'"));
  EXPECT_EQ(Backend::GetInt("Exp"), 15);  // raised to where level 2 begins
  // Levels 2 and 3 both begin at 15; one more point reaches level 3.
  Step();
  EXPECT_FALSE(window()->visible());
  Backend::SetInt("Exp", 16);
  Step();
  EXPECT_TRUE(window()->visible());
  EXPECT_EQ(Backend::GetInt("Lvl"), 3);
}

}  // namespace
}  // namespace mc
