// The delivery rush: when it starts, what each delivery asks for, sending,
// the chest, the end by time and the pause.
#include "events_test_support.h"
#include "game/services/stored_time.h"
#include "game/ui/screen_util.h"
#include "game/events/delivery_rush.h"
#include "tests/game/link_stand_ins.h"

namespace mc::testing {
namespace {

// The served clock of these tests; every stored start, end and pause below is worked out from it,
// so the expected times are exact.
const DateTime kNow = Utc(2027, 2, 3, 10);
// Paths from the board's root. The intro announces a rush; the info window, opened from its
// button, holds the order, the send button and the chest.
const std::string kInfo = "GameField/DeliveryRushInfo";
const std::string kIntro = "GameField/DeliveryRush";

// Chain a: six orderable items; b: b_1 not orderable, b_4 from level 5; c:
// c_3 from location 1; e: eight items from level 4.
const char* kRushChains = R"({"chains": [
  {"name": "a", "tiles": [{"sprite": "optic_1", "availableForOrder": true}, {"sprite": "optic_2", "availableForOrder": true},
    {"sprite": "optic_3", "availableForOrder": true}, {"sprite": "optic_4", "availableForOrder": true},
    {"sprite": "optic_5", "availableForOrder": true}, {"sprite": "optic_6", "availableForOrder": true}]},
  {"name": "b", "tiles": [{"sprite": "book_1"}, {"sprite": "book_2", "availableForOrder": true},
    {"sprite": "book_3", "availableForOrder": true}, {"sprite": "book_4", "availableForOrder": true, "minLvlForOrder": 5}]},
  {"name": "c", "tiles": [{"sprite": "shelf_1", "availableForOrder": true}, {"sprite": "shelf_2", "availableForOrder": true},
    {"sprite": "shelf_3", "availableForOrder": true, "minLocation": 1}]},
  {"name": "energy", "tiles": [{"sprite": "energy_1", "script": "add:1"}]},
  {"name": "e", "tiles": [{"sprite": "photo_1", "availableForOrder": true, "minLvlForOrder": 4},
    {"sprite": "photo_2", "availableForOrder": true, "minLvlForOrder": 4}, {"sprite": "photo_3", "availableForOrder": true, "minLvlForOrder": 4},
    {"sprite": "photo_4", "availableForOrder": true, "minLvlForOrder": 4}, {"sprite": "photo_5", "availableForOrder": true, "minLvlForOrder": 4},
    {"sprite": "photo_6", "availableForOrder": true, "minLvlForOrder": 4}, {"sprite": "film_1", "availableForOrder": true, "minLvlForOrder": 4},
    {"sprite": "film_2", "availableForOrder": true, "minLvlForOrder": 4}]},
  {"name": "treasurechest", "tiles": [{"name": "treasurechest", "tileName": "chest", "container": ["a_1"]}]},
  {"name": "chest", "tiles": [{"name": "chest", "tileName": "chest", "container": ["a_1"]}]},
  {"name": "xp", "tiles": [{"script": "add:1"}]},
  {"name": "coin", "tiles": [{"script": "add:1"}]}
]})";

// Builds a board on which a rush can start by itself, and keeps its info window at hand. The
// rush's state lives in the store, so the tests check it through keys as well as on screen.
class RushTest : public EventsTest {
 protected:
  // The defaults just meet the start conditions: level 4, and 25 hours played where 24 are needed.
  // Level, start time and the empty board are stored before Build, so the screen comes up with
  // them in place.
  void Ready(int lvl = 4, double hoursPlayed = 25) {
    Serve(kNow, SampleConfig());
    Backend::SetInt("Lvl", lvl);
    WriteStoredTime("GameStart", kNow.AddHours(-hoursPlayed));
    Backend::SetString("Board", ";");
    Build("main", kRushChains);
    rush = Find<DeliveryRushInfo>(kInfo);
    ASSERT_TRUE(rush);
  }
  // Lays out every item of the delivery.
  void Deliverable() {
    // One item for each entry of the stored order. The checkmarks are renewed before the window,
    // which then shows its send button.
    for (const auto& name : DeliveryRushInfo::GetOrder()) Put(name);
    f->UpdateBoardCheckmarsk();
    rush->UpdateInfo(*f);
  }
  DeliveryRushInfo* rush = nullptr;
};

// Level 4 and 24 hours are the defaults, and exactly 24 hours is enough. A stored DeliveryRushLvl
// or DeliveryRushStart takes the place of its default: level 5 fails against a stored 6, and 5
// hours pass against a stored 2.
TEST_F(RushTest, StartConditions) {
  Serve(kNow);
  struct Case { int lvl; double hours; const char* extra; bool starts; };
  const Case cases[] = {
      {3, 100, "", false},  // shown level 4
      {4, 24, "", true},
      {4, 23.9, "", false},
      {4, 100, "cooldown", false},
      {4, 100, "running", false},
      {5, 30, "DeliveryRushLvl", false},   // stored 6 needed
      {4, 5, "DeliveryRushStart", true},   // stored 2 hours
  };
  for (const auto& c : cases) {
    Backend::SetInt("Lvl", c.lvl);
    WriteStoredTime("GameStart", kNow.AddHours(-c.hours));
    const std::string extra = c.extra;
    // A pause that ends three hours from now still blocks the start.
    if (extra == "cooldown") WriteStoredTime("DeliveryRushCooldown", kNow.AddHours(3));
    if (extra == "running") Backend::SetInt("DeliveryRushInfo", 1);
    if (extra == "DeliveryRushLvl") Backend::SetInt("DeliveryRushLvl", 6);
    if (extra == "DeliveryRushStart") Backend::SetInt("DeliveryRushStart", 2);
    EXPECT_EQ(DeliveryRushInfo::StartConditions(), c.starts) << c.lvl << " " << c.hours << " " << c.extra;
    // The keys go after each case; a cooldown left behind would make the later cases fail for the
    // wrong reason.
    for (const char* k : {"DeliveryRushCooldown", "DeliveryRushInfo", "DeliveryRushLvl", "DeliveryRushStart"})
      Backend::DeleteKey(k);
  }
  // The last case leaves level 5, which is high enough, so it is the missing start time alone that
  // refuses here.
  Backend::DeleteKey("GameStart");
  EXPECT_FALSE(DeliveryRushInfo::StartConditions());
}

TEST_F(RushTest, ARushWaitsForTheStorySceneToEnd) {
  Ready();
  StoryStandIn story;
  story.playsAScene = true;
  // Well past the five seconds that a rush waits after the app's start, so only the scene is
  // holding it back.
  Frames(400);
  EXPECT_FALSE(Backend::HasKey("DeliveryRushInfo"));
  EXPECT_FALSE(ShownAt(kIntro));
  story.playsAScene = false;
  // The wait has already run out, so the rush follows the scene almost at once.
  Frames(2);
  EXPECT_EQ(Backend::GetInt("DeliveryRushInfo", 0), 1);
  EXPECT_TRUE(ShownAt(kIntro));
}

// Candidates takes the delivery's number from 0, the level and the location. Items are named by
// chain and place, as in a_3, whatever their sprite is called.
TEST_F(RushTest, LaterDeliveriesAndHigherLevelsSkipTheLowItems) {
  Ready();
  auto names = [&](int n, int lvl, int loc) {
    std::string out;
    for (const auto& c : DeliveryRushInfo::Candidates(*f, n, lvl, loc))
      out += c.item + ":" + std::to_string(c.price) + " ";
    return out;
  };
  // Level 6 on the first delivery: from the third place of each chain on;
  // prices run up 10 per orderable item of the chain.
  const std::string e3 = "e_3:30 e_4:40 e_5:50 e_6:60 e_7:70 e_8:80 ";
  // The cut goes by place but the price by orderable items: b_1 cannot be ordered, so b_3 is the
  // second orderable one and costs 20. c_3 has the right place but needs location 1.
  EXPECT_EQ(names(0, 6, 0), "a_3:30 a_4:40 a_5:50 a_6:60 b_3:20 b_4:30 " + e3);
  // Nothing is cut at level 0; b_4 and chain e are missing because of their own minimum levels.
  EXPECT_EQ(names(0, 0, 0), "a_1:10 a_2:20 a_3:30 a_4:40 a_5:50 a_6:60 b_2:10 b_3:20 c_1:10 c_2:20 ");
  EXPECT_EQ(names(0, 0, 1), "a_1:10 a_2:20 a_3:30 a_4:40 a_5:50 a_6:60 b_2:10 b_3:20 c_1:10 c_2:20 c_3:30 ");
  // The cut stops at the fifth place.
  EXPECT_EQ(names(4, 8, 0), "a_5:50 a_6:60 e_5:50 e_6:60 e_7:70 e_8:80 ");
  // With the cut at its limit, a later delivery and a higher level change nothing.
  EXPECT_EQ(names(9, 20, 0), names(4, 8, 0));
  // A board that names its chains asks only for those.
  f->boardChains = {"b", "e"};
  // Chain b is allowed too, but its four places all lie below the cut.
  EXPECT_EQ(names(4, 8, 0), "e_5:50 e_6:60 e_7:70 e_8:80 ");
}

TEST_F(RushTest, FiveDeliveriesThenTheChestThenThePause) {
  Ready();
  // At sixty frames a second this is just short of five seconds.
  Frames(290);
  EXPECT_FALSE(Backend::HasKey("DeliveryRushInfo"));
  Frames(20);  // the rush starts five seconds after the app did
  ASSERT_EQ(Backend::GetInt("DeliveryRushInfo", 0), 1);
  EXPECT_EQ(Backend::GetInt("DeliveryRushId", 0), 1);
  EXPECT_EQ(ReadStoredTime("DeliveryRushEnd")->ToString(), kNow.AddHours(24).ToString());
  EXPECT_TRUE(ShownAt(kIntro));
  EXPECT_FALSE(rush->visible());
  Press(kIntro + "/frame/awesome");
  Frames(60);
  ASSERT_TRUE(rush->visible());
  EXPECT_TRUE(IsShown(f->deliveryRushPlay.get()));
  // Entries in each delivery's order: one more each time, up to six.
  const std::size_t sizes[] = {3, 4, 5, 6, 6};
  int stars = 0;
  for (int k = 0; k < 5; ++k) {
    // A copy made before sending, because the check for taken items below needs this order and not
    // the one that follows it.
    const auto order = DeliveryRushInfo::GetOrder();
    ASSERT_EQ(order.size(), sizes[k]) << k;
    EXPECT_EQ(TextAt(kInfo + "/frame/stageBar/stageProgress"), std::to_string(k) + "/5");
    EXPECT_FALSE(ShownAt(kInfo + "/frame/send"));
    Deliverable();
    ASSERT_TRUE(ShownAt(kInfo + "/frame/send")) << k;
    EXPECT_TRUE(IsShown(f->deliveryRushPlay->FindChild("checkmark")));
    const int reward = Backend::GetInt("DeliveryRushOrderReward", 0);
    EXPECT_EQ(TextAt(kInfo + "/frame/reward/rewardCount"), "+" + std::to_string(reward));
    Press(kInfo + "/frame/send");
    stars += reward;
    // Committed at once: a restart during the star's flight loses nothing.
    EXPECT_EQ(Backend::GetInt("Coins", 0), stars);
    EXPECT_EQ(Backend::GetInt("DeliveryRushOrderNumber", 0), k + 1);
    for (const auto& name : order) EXPECT_EQ(Count(name), 0) << name;
    // Lets the star land and the window move on before the next pass reads its progress.
    Frames(60);
  }
  EXPECT_FALSE(Backend::HasKey("DeliveryRushInfo"));
  EXPECT_FALSE(Backend::HasKey("DeliveryRushEnd"));
  EXPECT_FALSE(Backend::HasKey("DeliveryRushOrder"));
  EXPECT_EQ(ReadStoredTime("DeliveryRushCooldown")->ToString(), kNow.AddHours(12).ToString());
  ASSERT_TRUE(ShownAt(kInfo + "/frame/claimWindow"));
  EXPECT_FALSE(ShownAt(kInfo + "/frame/reward/rewardCount"));
  // The rush is over, but its button stays to lead back to the unclaimed chest.
  EXPECT_TRUE(IsShown(f->deliveryRushPlay.get()));
  EXPECT_EQ(Backend::GetInt("DeliveryRushClaim", 0), 1);
  auto* claim = Find<Button>(kInfo + "/frame/claimWindow/claim");
  claim->Click();
  // The second click must not give a second chest; the inventory below holds exactly one.
  claim->Click();
  Frames(60);
  EXPECT_EQ(Backend::GetString("Inventory", ""), ",treasurechest");
  EXPECT_FALSE(Backend::HasKey("DeliveryRushClaim"));
  EXPECT_FALSE(rush->visible());
  EXPECT_FALSE(IsShown(f->deliveryRushPlay.get()));
  // No rush during the pause; the next one after it.
  Later(11.9 * 3600);
  Frames(10);
  EXPECT_FALSE(Backend::HasKey("DeliveryRushInfo"));
  // 11.9 and 0.2 hours make 12.1, just past the twelve-hour pause. Ten frames are enough now, as
  // the five seconds count from the app's start and not from the end of the pause.
  Later(0.2 * 3600);
  Frames(10);
  EXPECT_FALSE(Backend::HasKey("DeliveryRushCooldown"));
  EXPECT_EQ(Backend::GetInt("DeliveryRushId", 0), 2);
  // The new rush begins again with a delivery of three.
  EXPECT_EQ(DeliveryRushInfo::GetOrder().size(), 3u);
}

TEST_F(RushTest, TheDayEndsTheRushWithoutAChest) {
  Ready();
  Frames(310);
  Press(kIntro + "/frame/awesome");
  Frames(60);
  ASSERT_TRUE(rush->visible());
  // Leaves nine minutes of the 24 hours, which is under the ten-minute mark for the red label.
  Later(24 * 3600.0 - 9 * 60);
  Frames(70);
  auto* label = Find<Text>(kInfo + "/frame/time");
  EXPECT_EQ(label->text, "0h 09m");
  EXPECT_GT(label->color.r, 0.5f);  // red below ten minutes
  Later(9 * 60.0);
  Frames(70);
  EXPECT_FALSE(Backend::HasKey("DeliveryRushInfo"));
  EXPECT_FALSE(Backend::HasKey("DeliveryRushOrder"));
  // A rush that ran out of time is followed by a pause as well, just like a finished one.
  EXPECT_TRUE(Backend::HasKey("DeliveryRushCooldown"));
  EXPECT_FALSE(rush->visible());
  EXPECT_FALSE(IsShown(f->deliveryRushPlay.get()));
  EXPECT_EQ(Backend::GetString("Inventory", ""), "");
}

TEST_F(RushTest, SendingTakesEveryCopyAndNamesMatchWhole) {
  Ready();
  // Written by hand in the stored form, with a comma before each name. No rush has started yet,
  // since the first five seconds are not over.
  Backend::SetString("DeliveryRushOrder", ",a_2,b_3");
  Backend::SetInt("DeliveryRushInfo", 1);
  WriteStoredTime("DeliveryRushEnd", kNow.AddHours(5));
  EXPECT_TRUE(DeliveryRushInfo::HasTileInOrder("a_2"));
  // A part of an ordered name does not count, nor does a longer name that begins with one.
  EXPECT_FALSE(DeliveryRushInfo::HasTileInOrder("a_"));
  EXPECT_FALSE(DeliveryRushInfo::HasTileInOrder("a_22"));
  Put("a_2");
  // The order names a_2 once, yet sending clears both copies; a_1, which is not in the order,
  // stays.
  Put("a_2");
  Put("b_3");
  Put("a_1");
  rush->Show(*f);
  Frames(30);
  ASSERT_TRUE(ShownAt(kInfo + "/frame/send"));
  Press(kInfo + "/frame/send");
  EXPECT_EQ(Count("a_2"), 0);
  EXPECT_EQ(Count("b_3"), 0);
  EXPECT_EQ(Count("a_1"), 1);
  EXPECT_EQ(Backend::GetInt("DeliveryRushOrderNumber", 0), 1);
}

}  // namespace
}  // namespace mc::testing
