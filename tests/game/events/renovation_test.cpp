// Renovation: prices, stored choices, requirements, payments, the frame, the
// event board's points and their hourly trickle.
#include "events_test_support.h"
#include "game/ui/screen_util.h"
#include "game/customers/coins.h"
#include "game/services/stored_time.h"
#include "game/locations/renovation.h"
#include "game/locations/renovation_view.h"

namespace mc::testing {
namespace {

using renovation::Location;
using renovation::LocationUpgrade;
using renovation::Paintbrush;

TEST(RenovationPrices, ByPlaceInTheRowAndByVariant) {
  struct Case { int start, increase, k, price; };
  const Case cases[] = {{55, 10, 0, 50}, {55, 10, 1, 60}, {55, 10, 2, 70}, {5, 10, 0, 10},
                        {5, 0, 4, 10},   {99, 1, 0, 90},  {150, 10, 3, 180}, {-40, 5, 0, 10}};
  for (const auto& c : cases)
    EXPECT_EQ(Location::UpgradePrice(c.start, c.increase, c.k), c.price) << c.start << "+" << c.increase << "*" << c.k;
  EXPECT_EQ(Paintbrush::Prices(100, 4), (std::vector<int>{100, 30, 140, 160}));
  EXPECT_EQ(Paintbrush::Prices(10, 3), (std::vector<int>{10, 7, 50}));
}

TEST(RenovationState, StoredForm) {
  Log::SetEcho(false);
  EXPECT_EQ(LocationUpgrade::Serialise(1, {true, true, false}), "1,1,1,0,");
  EXPECT_EQ(LocationUpgrade::Serialise(-1, {false, false}), "-1,0,0,");
  struct Case { const char* stored; int current; std::vector<bool> unlock; };
  const Case cases[] = {
      {"1,1,1,0,", 1, {true, true, false}},
      {"-1,0,0,", -1, {false, false, false}},
      {"7,1,", -1, {true, false, false}},        // a variant the row does not have
      {"2,1,x,1,", 2, {true, false, true}},      // an unreadable flag is skipped in place
      {"", -1, {false, false, false}},
      {"0,1,1,1,1,1,", 0, {true, true, true}},   // flags past the row are dropped
  };
  for (const auto& c : cases) {
    int current = 5;
    std::vector<bool> unlock;
    LocationUpgrade::Parse(c.stored, 3, current, unlock);
    EXPECT_EQ(current, c.current) << c.stored;
    EXPECT_EQ(unlock, c.unlock) << c.stored;
  }
}

class RenovationTest : public EventsTest {
 protected:
  RenovationView* View() { return Find<RenovationView>("GameField/Renovation"); }
  Location* Picture(const std::string& name) { return Find<Location>("GameField/Renovation/" + name); }
  Paintbrush* Brush(const std::string& location, const std::string& upgrade) {
    return Find<Paintbrush>("GameField/Renovation/" + location + "/paintbrush_" + upgrade);
  }
  // Location mode, then the renovation view, as the player gets there.
  void Renovate() {
    f->SetMode(GameField::kLocationMode);
    Frames(2);
    Press("GameField/RenovateButton/button");
    Frames(60);
  }
  void Start(DateTime now = Utc(2027, 1, 5, 12), const std::string& kind = "main", const std::string& extra = "") {
    Serve(now, SampleConfig(extra));
    Backend::SetInt("TutorialRenovationPlay", 1);
    Build(kind);
    Frames(2);
  }
};

TEST_F(RenovationTest, TheRowIsPricedByTheActiveLocation) {
  Backend::SetInt("ActiveLocation", 0);
  Start();
  Location* cafe = Picture("cafe1");
  ASSERT_TRUE(cafe);
  ASSERT_EQ(cafe->upgrades.size(), 6u);
  EXPECT_EQ(cafe->upgrades[0]->price, 50);  // start price 50 x (0 + 1)
  EXPECT_EQ(cafe->upgrades[5]->price, 100);
  // In the third cafe the first cafe's row costs three times as much.
  Backend::SetInt("ActiveLocation", 2);
  cafe->Build(*f);
  EXPECT_EQ(cafe->upgrades[0]->price, 150);
  EXPECT_EQ(cafe->upgrades[1]->price, 160);
  // The configuration sets the row.
  backend->remoteConfig = Backend::GetConfigFromString(SampleConfig("cafe1_StartPrice = 55\ncafe1_PriceIncrease = 20"));
  cafe->Build(*f);
  EXPECT_EQ(cafe->upgrades[0]->price, 50);
  EXPECT_EQ(cafe->upgrades[1]->price, 70);
  // The view shows the picture of the location the player is in.
  Backend::SetInt("ActiveLocation", 1);
  Frames(2);
  EXPECT_FALSE(ShownAt("GameField/Renovation/cafe1"));
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe2"));
  EXPECT_EQ(View()->Active(), Picture("cafe2"));
}

TEST_F(RenovationTest, StoredChoicesShowWhenTheLocationIsBuilt) {
  Backend::SetString("cafe1_floor", "2,0,0,1,");
  Backend::SetString("cafe1_wall", "-1,0,0,0,");
  Backend::SetString("cafe1_plant", "1,1,1,0,");
  Start();
  const std::string floor = "GameField/Renovation/cafe1/floor";
  EXPECT_TRUE(ShownAt(floor + "/variant2"));
  EXPECT_FALSE(ShownAt(floor + "/variant0"));
  EXPECT_FALSE(ShownAt(floor + "/deactivate"));
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe1/wall/deactivate"));
  EXPECT_FALSE(ShownAt("GameField/Renovation/cafe1/wall/variant0"));
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe1/plant/variant1"));
  EXPECT_EQ(Picture("cafe1")->UpgradesCount(), 2);
}

TEST_F(RenovationTest, RequirementsEvenInACycle) {
  Start();
  Location* cafe = Picture("cafe1");
  auto* floor = cafe->upgrades[0].get();
  auto* wall = cafe->upgrades[1].get();
  auto* counter = cafe->upgrades[2].get();
  EXPECT_FALSE(counter->RequirementsMet(false));  // the counter needs the floor
  floor->Accept(0);
  EXPECT_TRUE(counter->RequirementsMet(true));
  // A designer's loop: the floor needs the wall and the wall the counter.
  floor->required = {wall};
  wall->required = {counter};
  EXPECT_FALSE(counter->RequirementsMet(true));  // the wall has no variant yet
  wall->Accept(0);
  EXPECT_FALSE(counter->RequirementsMet(true));  // the counter itself on the way round
  counter->Accept(0);
  EXPECT_TRUE(counter->RequirementsMet(true));
  EXPECT_TRUE(floor->RequirementsMet(true));
}

TEST_F(RenovationTest, PayingByPlaceAndChoosingAgainForFree) {
  Backend::SetInt("Coins", 60);
  Backend::SetInt("Gems", 20);
  Start();
  Renovate();
  ASSERT_TRUE(IsShown(f->renovationBack.get()));
  Paintbrush* pb = Brush("cafe1", "floor");
  ASSERT_TRUE(pb);
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe1/paintbrush_floor/paint/yes"));
  EXPECT_EQ(TextAt("GameField/Renovation/cafe1/paintbrush_floor/paint/yes/price"), "50");
  // Counter and table wait for the floor; the wall's marker shows.
  EXPECT_FALSE(ShownAt("GameField/Renovation/cafe1/paintbrush_counter/paint"));
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe1/paintbrush_wall/paint"));
  Press("GameField/Renovation/cafe1/paintbrush_floor/paint/yes");
  Frames(40);
  EXPECT_EQ(Backend::GetInt("Coins", 0), 10);
  EXPECT_EQ(Backend::GetString("cafe1_floor", ""), "0,1,0,0,");
  ASSERT_TRUE(ShownAt("GameField/Renovation/frame_floor"));
  EXPECT_TRUE(ShownAt("GameField/Renovation/frame_floor/button0/checkmark"));
  EXPECT_FALSE(ShownAt("GameField/Renovation/frame_floor/button0/priceObj"));
  EXPECT_EQ(TextAt("GameField/Renovation/frame_floor/button1/priceObj/price"), "17");
  // Variant 1 for gems.
  Press("GameField/Renovation/frame_floor/button1");
  EXPECT_TRUE(ShownAt("GameField/Renovation/frame_floor/button1/outline"));
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe1/floor/variant1"));
  EXPECT_FALSE(ShownAt("GameField/Renovation/cafe1/floor/variant0"));
  Press("GameField/Renovation/frame_floor/accept");
  EXPECT_EQ(Backend::GetInt("Gems", 0), 3);
  EXPECT_EQ(Backend::GetString("cafe1_floor", ""), "1,1,1,0,");
  Frames(60);
  EXPECT_FALSE(ShownAt("GameField/Renovation/frame_floor"));
  // Back to variant 0: bought before, so free, and variant 1 stays bought.
  Press("GameField/Renovation/cafe1/paintbrush_floor/paint");
  Frames(20);
  Press("GameField/Renovation/frame_floor/button0");
  Press("GameField/Renovation/frame_floor/accept");
  EXPECT_EQ(Backend::GetString("cafe1_floor", ""), "0,1,1,0,");
  EXPECT_EQ(Backend::GetInt("Coins", 0), 10);
  EXPECT_EQ(Backend::GetInt("Gems", 0), 3);
  // The wall costs 60 stars: with 10 its offer opens the out-of-stars window.
  Frames(20);
  Press("GameField/Renovation/cafe1/paintbrush_wall/paint/initialUpgrade");
  Frames(5);
  EXPECT_TRUE(IsShown(f->coinsWindow.get()));  // the wall's stars are not there
}

TEST_F(RenovationTest, AdvertsAndCancelLeaveTheChoiceAlone) {
  Backend::SetString("cafe1_wall", "0,1,0,0,");
  Start();
  Renovate();
  Press("GameField/Renovation/cafe1/paintbrush_wall/paint");
  Frames(20);
  Press("GameField/Renovation/frame_wall/button2");
  Press("GameField/Renovation/frame_wall/accept");
  // No advert network: the advert is not ready.
  EXPECT_TRUE(MessageBox::Shown());
  EXPECT_EQ(Find<Text>("GameField/MessageBox/frame/text")->text, LocalizationLoader::Localize("adisnotready"));
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe1/wall/variant0"));
  EXPECT_FALSE(ShownAt("GameField/Renovation/cafe1/wall/variant2"));
  EXPECT_EQ(Backend::GetString("cafe1_wall", ""), "0,1,0,0,");
  Find<Button>("GameField/MessageBox/frame/okCenter")->Click();
  Frames(30);
  Press("GameField/Renovation/cafe1/paintbrush_wall/paint");
  Frames(20);
  Press("GameField/Renovation/frame_wall/button1");
  Press("GameField/Renovation/frame_wall/cancel");
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe1/wall/variant0"));
  EXPECT_FALSE(ShownAt("GameField/Renovation/cafe1/wall/variant1"));
  // Leaving the view closes every frame.
  Press("GameField/Renovation/cafe1/paintbrush_wall/paint");
  Frames(20);
  Press("GameField/BottomBar/renovationBack");
  Frames(60);
  EXPECT_FALSE(ShownAt("GameField/Renovation/frame_wall"));
}

TEST_F(RenovationTest, TheMapNotificationWhenAnUpgradeIsAffordable) {
  Start();
  Frames(3);
  EXPECT_EQ(Backend::GetInt("MapNotification", 0), 0);
  Backend::SetInt("Coins", 49);
  Frames(3);
  EXPECT_EQ(Backend::GetInt("MapNotification", 0), 0);
  Backend::SetInt("Coins", 50);
  Frames(3);
  EXPECT_EQ(Backend::GetInt("MapNotification", 0), 1);
  EXPECT_TRUE(ShownAt("GameField/BottomBar/map/dot"));
}

TEST_F(RenovationTest, OnTheFairTheFirstVariantPaysPointsAndAnHourlyTrickle) {
  const DateTime now = Utc(2027, 1, 8, 12);
  Backend::SetInt("FairCoins", 30);
  Start(now, "fair", "fairEventExpHrDivider = 0");  // a divider of 0 reads as 1
  Renovate();
  Paintbrush* pb = Brush("fair", "1");
  ASSERT_TRUE(pb);
  EXPECT_EQ(pb->prices[0], 10);
  EXPECT_EQ(pb->expHrDivider, 1);
  EXPECT_EQ(TextAt("GameField/Renovation/fair/paintbrush_1/paint/expCount"), "+10");
  EXPECT_EQ(TextAt("GameField/Renovation/fair/paintbrush_1/paint/expPerHourPaintbrush"), "+10 per hour");
  Press("GameField/Renovation/fair/paintbrush_1/paint/yes");
  EXPECT_EQ(Backend::GetInt("FairCoins", 0), 20);
  EXPECT_EQ(Backend::GetInt("FairExp", 0), 10);  // at once, not when the hat lands
  EXPECT_EQ(Backend::GetInt("fair_upgrades", 0), 1);
  EXPECT_EQ(Backend::GetInt("fair+1_val", 0), 10);
  EXPECT_EQ(ReadStoredTime("fair+1_time")->ToString(), now.ToString());
  // 59 minutes pay nothing and keep counting; 2.5 hours pay 25 and restart.
  Later(59 * 60.0);
  Frames(3);
  EXPECT_EQ(Backend::GetInt("FairExp", 0), 10);
  EXPECT_EQ(ReadStoredTime("fair+1_time")->ToString(), now.ToString());
  Later(1.5 * 3600 + 60);
  Frames(3);
  EXPECT_EQ(Backend::GetInt("FairExp", 0), 35);
  EXPECT_EQ(ReadStoredTime("fair+1_time")->ToString(), now.AddHours(2.5).ToString());
  // The third stall needed the first: its marker shows now.
  EXPECT_TRUE(ShownAt("GameField/Renovation/fair/paintbrush_3/paint"));
}

TEST_F(RenovationTest, AChoiceSurvivesARestart) {
  Backend::SetInt("Coins", 100);
  Start();
  Renovate();
  Press("GameField/Renovation/cafe1/paintbrush_plant/paint/yes");
  Frames(30);
  Press("GameField/Renovation/frame_plant/button1");
  Press("GameField/Renovation/frame_plant/accept");
  const std::string stored = Backend::GetString("cafe1_plant", "");
  ASSERT_EQ(stored, "1,1,1,0,");
  // A new process: the board screen is built again from the store.
  GameObject::DestroyImmediate(f->gameObject());
  Build();
  Frames(2);
  EXPECT_TRUE(ShownAt("GameField/Renovation/cafe1/plant/variant1"));
  EXPECT_FALSE(ShownAt("GameField/Renovation/cafe1/plant/deactivate"));
  EXPECT_EQ(Backend::GetString("cafe1_plant", ""), stored);
}

}  // namespace
}  // namespace mc::testing
