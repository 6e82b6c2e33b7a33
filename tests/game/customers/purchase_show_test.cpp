// What a purchase shows: the bought thing flies from where it was bought to
// where it went, and the top bar's counters count to their new values.
#include "customers_test_support.h"
#include "game/board/purchase_flight.h"
#include "engine/core/random.h"
#include "game/customers/buy_energy.h"

namespace mc {
namespace {

class PurchaseShowTest : public testing::CustomersTest {
 protected:
  void SetUp() override {
    Build(false);
    Step();
  }
  // The purchase flights under way (the board's children of that name).
  std::vector<GameObject*> Flights() {
    std::vector<GameObject*> out;
    for (auto& c : f->gameObject()->children())
      if (c->name == "PurchaseFlight" && c->activeSelf()) out.push_back(c.get());
    return out;
  }
  // Runs frames until the flight lands (at most two seconds); the last place
  // it was seen at.
  Vec3 FlyOut(GameObject* flight) {
    Ref<GameObject> r(flight);
    Vec3 last = flight->position();
    for (int i = 0; i < 120 && r; ++i) {
      last = r->position();
      Step();
    }
    EXPECT_FALSE(r) << "still flying";
    return last;
  }
  // The counter's values, frame by frame, until it stops changing.
  std::vector<int> Count(const Ref<Text>& label, int frames) {
    std::vector<int> seen;
    for (int i = 0; i < frames; ++i) {
      Step();
      const int v = std::stoi(TextOf(label));
      if (seen.empty() || seen.back() != v) seen.push_back(v);
    }
    return seen;
  }
};

TEST_F(PurchaseShowTest, AShopItemFliesFromItsRowToTheInventoryWhileTheGemsCountDown) {
  Backend::SetString("DailyDeal", "optic_1,2,30,2;");
  Backend::SetString("DailyDealStart", Backend::currentTime().ToStamp());
  Backend::SetInt("Gems", 100);
  f->shop->GetComponent<Button>()->Click();
  Frames(30);
  ASSERT_EQ(TextOf(f->gemsLabel), "100");
  Shop* shop = Shop::instance.get();
  ShopSlot* row = shop->container->FindChild("slot0")->GetComponent<ShopSlot>();
  const Vec3 from = row->icon->gameObject()->position();
  const auto draws = Random::StateDigest();
  row->buyGem->Click();
  // The store has it all at once; what flies only shows it.
  EXPECT_EQ(Backend::GetInt("Gems"), 70);
  EXPECT_EQ(Backend::GetString("Inventory"), ",optic_1");
  EXPECT_EQ(Random::StateDigest(), draws);
  auto flights = Flights();
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_LT(Vec3::Distance(flights[0]->position(), from), 1);
  EXPECT_EQ(flights[0]->GetComponent<Image>()->sprite, row->icon->sprite);
  Step();
  ASSERT_TRUE(f->inventory->activeInHierarchy());
  const Vec3 target = purchase::InventoryPlace(*f);
  EXPECT_LT(Vec3::Distance(target, f->inventory->position()), 1);
  // The gems count down over a short time, the flight lands on the button.
  auto gems = Count(f->gemsLabel, 15);
  flights = Flights();
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_GT(Vec3::Distance(flights[0]->position(), from), 40);  // on its way
  EXPECT_LT(Vec3::Distance(FlyOut(flights[0]), target), 40);
  EXPECT_TRUE(Flights().empty());
  for (int v : Count(f->gemsLabel, 30))
    if (v != gems.back()) gems.push_back(v);
  EXPECT_GT(gems.size(), 3u);
  EXPECT_EQ(gems.back(), 70);
  for (std::size_t i = 1; i < gems.size(); ++i) EXPECT_LT(gems[i], gems[i - 1]);
  for (std::size_t i = 0; i + 1 < gems.size(); ++i) EXPECT_GT(gems[i], 70);
  EXPECT_TRUE(shop->visible());  // the shop stays open for the next purchase
}

TEST_F(PurchaseShowTest, BoughtEnergyShowsWhenItsPictureReachesTheCounterAndCountsUp) {
  Backend::SetInt("Energy", 5);
  Backend::SetInt("Gems", 200);
  Frames(40);
  ASSERT_EQ(TextOf(f->energyLabel), "5");
  auto* window = f->energyWindow->GetComponent<BuyEnergy>();
  window->Show();
  Frames(30);
  const auto draws = Random::StateDigest();
  window->buy->Click();
  EXPECT_EQ(Backend::GetInt("Energy"), 105);
  EXPECT_EQ(Random::StateDigest(), draws);
  auto flights = Flights();
  ASSERT_EQ(flights.size(), 1u);
  Ref<GameObject> flight(flights[0]);
  const Vec3 counter = f->energyLabel->gameObject()->position();
  // In flight the counter keeps what it had; the gems already count down.
  Frames(10);
  EXPECT_EQ(TextOf(f->energyLabel), "5");
  EXPECT_LT(std::stoi(TextOf(f->gemsLabel)), 200);
  EXPECT_LT(Vec3::Distance(FlyOut(flights[0]), counter), 40);
  // Landed: up to 105 through values between.
  const auto energy = Count(f->energyLabel, 40);
  EXPECT_GT(energy.size(), 3u);
  EXPECT_EQ(energy.back(), 105);
  for (std::size_t i = 1; i < energy.size(); ++i) EXPECT_GT(energy[i], energy[i - 1]);
  EXPECT_EQ(topBar()->heldEnergy, 0);
  EXPECT_FALSE(topBar()->counting());
}

TEST_F(PurchaseShowTest, CountersStepByOneAtOnceAndShowEveryBoardItsOwnValueAtOnce) {
  Backend::SetInt("Energy", 40);
  Frames(40);
  ASSERT_EQ(TextOf(f->energyLabel), "40");
  // A generator's single point shows at the next frame, as before.
  Backend::SetInt("Energy", 39);
  Frames(2);
  EXPECT_EQ(TextOf(f->energyLabel), "39");
  CountingNumber n;
  EXPECT_EQ(n.Show(10, 0), 10);  // the first value shows as it is
  EXPECT_EQ(n.Show(20, 0), 10);  // a new one starts from what was shown
  int last = 10;
  for (int i = 0; i < 40; ++i) {
    const int v = n.Show(20, 1.0f / 60);
    EXPECT_GE(v, last);
    last = v;
  }
  EXPECT_EQ(last, 20);
  EXPECT_FALSE(n.counting());
  // Back down from the middle of a count: from what shows, never a jump.
  n.Show(0, 0.1f);
  const int mid = n.Show(0, 0.1f);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 20);
  n.Jump(7);
  EXPECT_EQ(n.Show(7, 0.1f), 7);
}

}  // namespace
}  // namespace mc
