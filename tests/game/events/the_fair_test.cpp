// The fair window: the ladder, the revenue, the claim, the back guard and the
// level notice.
#include <algorithm>

#include "events_test_support.h"
#include "game/services/stored_time.h"

namespace mc::testing {
namespace {

// Each path is built from the one before, so the order matters: constants in one file are
// initialised from top to bottom.
const std::string kWindow = "GameField/TheFair_fair";
const std::string kFrame = kWindow + "/frame";
const std::string kList = kFrame + "/scroll/content/rewards";

int CountOf(const std::vector<std::string>& v, const std::string& item) {
  return static_cast<int>(std::count(v.begin(), v.end(), item));
}

TEST(FairLadder, RungsReachedByPoints) {
  const auto ladder = TheFair::DefaultRewards();
  ASSERT_EQ(ladder.size(), 20u);
  // The points are divided by the rung price and the fraction is dropped: 749 / 250 reaches 2
  // rungs, 760 / 250 reaches 3.
  EXPECT_EQ(TheFair::Reached(ladder, 749, 250), (std::vector<std::string>{"shelf_3", "fridge_3"}));
  EXPECT_EQ(TheFair::Reached(ladder, 760, 250), (std::vector<std::string>{"shelf_3", "fridge_3", "booklet_3"}));
  const auto seven = TheFair::Reached(ladder, 1750, 250);
  EXPECT_EQ(seven.size(), 7u);
  EXPECT_EQ(seven.back(), "safe_1");
  EXPECT_EQ(CountOf(seven, "safe_1"), 2);  // rungs 5 and 7
  const auto all = TheFair::Reached(ladder, 5000, 250);
  // A rung with a count gives its item that many times. Rewards come in ladder order, so the last
  // rung's 20 close the list.
  EXPECT_EQ(CountOf(all, "cardqueen"), 1 + 3 + 7 + 20);
  EXPECT_EQ(std::vector<std::string>(all.end() - 20, all.end()), std::vector<std::string>(20, "cardqueen"));
  EXPECT_TRUE(TheFair::Reached(ladder, 0, 250).empty());
  EXPECT_EQ(TheFair::Reached(ladder, 1000, 500).size(), 2u);  // another rung price
}

TEST(FairLadder, CountsAreWholeNumbers) {
  Log::SetEcho(false);
  struct Case { const char* entry; bool ok; int count; };
  // Without a count the rung gives one item. A count that is not a whole number above zero, or a
  // missing name, rejects the whole entry: 2.5 is not cut to 2.
  const Case cases[] = {{"safe_1", true, 1}, {"safe_1:3", true, 3}, {"safe_1:x", false, 0},
                        {"safe_1:0", false, 0}, {"safe_1:-2", false, 0}, {"safe_1:2.5", false, 0},
                        {":4", false, 0}};
  for (const auto& c : cases) {
    auto r = TheFair::ParseRung(c.entry);
    EXPECT_EQ(r.has_value(), c.ok) << c.entry;
    if (r) {
      EXPECT_EQ(r->count, c.count) << c.entry;
    }
  }
}

// Open fills the store before it builds the board, then shows the fair window through its event
// button. The date picks the phase: the event runs on 8 and 9 January and is over on 11 January.
class FairTest : public EventsTest {
 protected:
  // The main board on `now` with `points`, a player at `lvl`.
  void Open(DateTime now, int points, int lvl = 4, bool participant = true, const std::string& extra = "") {
    Serve(now, SampleConfig(extra));
    Backend::SetInt("Lvl", lvl);
    // With 0 points the key stays absent instead of holding 0.
    if (points > 0) Backend::SetInt("FairExp", points);
    if (participant) Backend::SetInt("FairEvent", 1);
    Build();
    button = Find<EventButton>("GameField/BottomBar/EventButton_fair_board");
    fair = Find<TheFair>(kWindow);
    ASSERT_TRUE(button && fair);
    button->ShowFair();
    Frames(30);
  }
  EventButton* button = nullptr;
  TheFair* fair = nullptr;
};

TEST_F(FairTest, TheConfiguredLadderKeepsKnownItemsOnly) {
  // nope_1 and x are unknown and dropped, which leaves two rungs. 760 points would reach three, so
  // both are won. rewardsList keeps the entry as written, with its count, while activeReward
  // repeats the item: shelf_3:2 becomes two entries.
  Open(Utc(2027, 1, 8, 12), 760, 4, true, "fairRewards = nope_1,shelf_3:2,book_3,x:1");
  EXPECT_EQ(fair->rewardsList, (std::vector<std::string>{"shelf_3:2", "book_3"}));
  EXPECT_EQ(fair->activeReward, (std::vector<std::string>{"shelf_3", "shelf_3", "book_3"}));
  EXPECT_EQ(TextAt(kList + "/rung1/amount"), "x 2");
  EXPECT_TRUE(ShownAt(kList + "/rung1/check"));
  EXPECT_TRUE(ShownAt(kList + "/rung2/check"));
  EXPECT_EQ(TextAt(kList + "/rung2/price"), "500");
}

TEST_F(FairTest, ALadderOfUnknownItemsLeavesTheBuiltInOne) {
  Open(Utc(2027, 1, 8, 12), 0, 4, true, "fairRewards = nope_1,alsonope:2");
  EXPECT_EQ(fair->rewardsList, TheFair::DefaultRewards());
}

TEST_F(FairTest, WhileRunningTheWindowLeadsIntoTheEventAndShowsThreeRungs) {
  Open(Utc(2027, 1, 8, 12), 600);
  EXPECT_TRUE(ShownAt(kFrame + "/letsgo"));
  EXPECT_FALSE(ShownAt(kFrame + "/closeButton"));
  EXPECT_TRUE(ShownAt(kFrame + "/close"));
  EXPECT_FALSE(ShownAt(kList + "/claim"));
  // From noon on 8 January to midnight at the start of 11 January.
  EXPECT_EQ(TextAt(kFrame + "/endinObj/endin"), "2d 12h");
  EXPECT_EQ(TextAt(kFrame + "/points/currency"), "600");
  EXPECT_TRUE(ShownAt(kList + "/rung3"));
  EXPECT_FALSE(ShownAt(kList + "/rung4"));
  // Let's go twice: the event is entered once.
  int entered = 0;
  fair->Show(*f, [&] { ++entered; }, nullptr);
  Frames(30);
  auto* go = Find<Button>(kFrame + "/letsgo");
  go->Click();
  go->Click();
  EXPECT_EQ(entered, 1);
  Frames(60);
  button->ShowFair();
  Frames(30);
  Press(kList + "/more");
  EXPECT_TRUE(ShownAt(kList + "/rung20"));
  EXPECT_FALSE(ShownAt(kList + "/more"));
  // The back key closes a window whose event has not ended.
  engine_.input().PressKey(Key::Escape);
  Frames(60);
  EXPECT_FALSE(fair->visible());
}

TEST_F(FairTest, TheClaimPaysOnceIntoTheMainInventoryAndWipesTheEvent) {
  Backend::SetString("Inventory", ",bag_1");
  Backend::SetString("FairBoard", "3,4,tent_1,0,50,;");
  Open(Utc(2027, 1, 11, 9), 800);
  ASSERT_TRUE(fair->eventFinished);
  ASSERT_TRUE(MessageBox::Shown());
  EXPECT_EQ(TextAt("GameField/MessageBox/frame/text"), LocalizationLoader::Localize("thefairfinished"));
  ASSERT_TRUE(ShownAt(kList + "/claim"));
  EXPECT_FALSE(ShownAt(kFrame + "/close"));
  EXPECT_FALSE(ShownAt(kFrame + "/closeButton"));
  // Two taps and the back key while the window goes: one claim.
  auto* claim = Find<Button>(kList + "/claim");
  claim->Click();
  claim->Click();
  engine_.input().PressKey(Key::Escape);
  Frames(60);
  // 800 / 250 reaches three rungs. The items differ from the first three of DefaultRewards, so
  // another ladder is in force here. The item owned before stays in front.
  EXPECT_EQ(Backend::GetString("Inventory", ""), ",bag_1,shelf_3,book_3,optic_4");
  EXPECT_FALSE(Backend::HasKey("FairExp"));
  EXPECT_FALSE(Backend::HasKey("FairEvent"));
  EXPECT_FALSE(Backend::HasKey("FairBoard"));
  EXPECT_FALSE(fair->visible());
  // Nothing opens the window again for this event.
  Seconds(3);
  EXPECT_FALSE(fair->visible());
}

TEST_F(FairTest, TheBackKeyObeysTheEndGuard) {
  Open(Utc(2027, 1, 11, 9), 800);
  ASSERT_TRUE(fair->eventFinished);
  // The notice is dismissed first, so the key and the tap are tried on the fair window itself.
  Find<Button>("GameField/MessageBox/frame/okCenter")->Click();
  Frames(30);
  engine_.input().PressKey(Key::Escape);
  Frames(60);
  EXPECT_TRUE(fair->visible());
  Find<Button>(kWindow + "/background")->Click();
  Frames(60);
  EXPECT_TRUE(fair->visible());
  EXPECT_TRUE(Backend::HasKey("FairExp"));
}

TEST_F(FairTest, AnEndWithoutARewardWipesAtOnce) {
  // 100 points are below the first rung at 250, so there is nothing to claim: the event is wiped
  // without a press and the close button may show.
  Open(Utc(2027, 1, 11, 9), 100);
  EXPECT_TRUE(MessageBox::Shown());
  EXPECT_EQ(TextAt("GameField/MessageBox/frame/text"), LocalizationLoader::Localize("thefairfinished_noreward"));
  EXPECT_FALSE(Backend::HasKey("FairEvent"));
  EXPECT_FALSE(Backend::HasKey("FairExp"));
  EXPECT_FALSE(ShownAt(kList + "/claim"));
  EXPECT_TRUE(ShownAt(kFrame + "/closeButton"));
}

TEST_F(FairTest, APlayerWhoNeverEnteredSeesNoEndAndCannotClaim) {
  // 800 points would reach three rungs, but without FairEvent they bring neither a notice nor a
  // claim.
  Open(Utc(2027, 1, 11, 9), 800, 4, false);
  EXPECT_FALSE(MessageBox::Shown());
  EXPECT_FALSE(ShownAt(kList + "/claim"));
  EXPECT_TRUE(ShownAt(kFrame + "/startinObj"));
  // The window counts to the next start, midnight at the start of 15 January.
  EXPECT_EQ(TextAt(kFrame + "/startinObj/startin"), "3d 15h");
}

TEST_F(FairTest, BelowTheEventLevelOnlyTheNoticeAndTheWayOut) {
  // The player is a participant here too, so it is the level, 3 instead of 4, that hides the way
  // in.
  Open(Utc(2027, 1, 8, 12), 0, 3);
  EXPECT_TRUE(ShownAt(kFrame + "/needLvlObj"));
  EXPECT_FALSE(ShownAt(kFrame + "/letsgo"));
  EXPECT_FALSE(ShownAt(kFrame + "/endinObj"));
  EXPECT_TRUE(ShownAt(kFrame + "/close"));
  EXPECT_TRUE(ShownAt(kFrame + "/closeButton"));
}

TEST_F(FairTest, RevenueJoinsThePointsAndItsPopupShowsOncePerRun) {
  const DateTime now = Utc(2027, 1, 9, 12);
  // 2.5 hours at 4 an hour pay 10, the half hour included, and restart the clock. 59 minutes pay
  // nothing, as a full hour has not passed, but keep their start time so they are not lost. The
  // points go from 50 to 60.
  WriteStoredTime("fair+1_time", now.AddHours(-2.5));
  Backend::SetInt("fair+1_val", 4);
  WriteStoredTime("fair+3_time", now.AddMinutes(-59));
  Backend::SetInt("fair+3_val", 100);
  Open(now, 50);
  EXPECT_TRUE(ShownAt(kFrame + "/revenue"));
  EXPECT_EQ(TextAt(kFrame + "/revenue/earnings"), "+10");
  EXPECT_EQ(Backend::GetInt("FairExp", 0), 60);
  EXPECT_EQ(ReadStoredTime("fair+1_time")->ToString(), now.ToString());
  EXPECT_EQ(ReadStoredTime("fair+3_time")->ToString(), now.AddMinutes(-59).ToString());  // still counting
  Press(kFrame + "/revenue/closeRevenue");
  EXPECT_FALSE(ShownAt(kFrame + "/revenue"));
  fair->CloseWindow();
  Frames(60);
  Later(2 * 3600.0);
  button->ShowFair();
  Frames(5);
  EXPECT_FALSE(ShownAt(kFrame + "/revenue"));
  // The first pays 2 x 4 = 8. The second is paid for its kept 59 minutes too: 100 x 2.983 is
  // 298.3, stored as 298. The points are added even though the popup stays away.
  EXPECT_EQ(Backend::GetInt("FairExp", 0), 60 + 8 + 298);  // 2 h 59 min at 100 an hour
}

}  // namespace
}  // namespace mc::testing
