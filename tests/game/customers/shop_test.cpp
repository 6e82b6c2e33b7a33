// The shop: the daily deal's offers, its stored form, purchases into the
// inventory and the renewals.
#include "customers_test_support.h"
#include "engine/core/log.h"
#include "game/ui/message_box.h"
#include "game/customers/coins.h"
#include "game/customers/daily_deal.h"

namespace mc {
namespace {

// Tests here talk to the shop through stored keys: they write DailyDeal, open the window, click a
// row's button and read the balances, the deal and Inventory back. An offer is stored as name,
// count left, price and payment, closed by a semicolon; payment 2 shows as a gem button, 1 takes
// coins and 0 is free for an advert.
class ShopTest : public testing::CustomersTest {
 protected:
  void SetUp() override {
    Build();
    shop = Shop::instance.get();
    ASSERT_NE(shop, nullptr);
  }
  // The start stamp is written along with the deal because the renewal counts twelve hours from
  // it.
  void SetDeal(const std::string& deal) {
    Backend::SetString("DailyDeal", deal);
    Backend::SetString("DailyDealStart", Now().ToStamp());
  }
  void Open() {
    f->shop->GetComponent<Button>()->Click();
    Frames(30);
  }
  // Rows are found by name, so this gives null when the deal has no such row. Call it again after
  // a click rather than keep the old pointer, since a click can change the rows.
  ShopSlot* Row(int i) {
    GameObject* o = shop->container->FindChild("slot" + std::to_string(i));
    return o ? o->GetComponent<ShopSlot>() : nullptr;
  }
  // A child counts only when it is active and carries a ShopSlot, so hidden rows and other
  // children don't distort the number.
  int Rows() {
    int n = 0;
    for (auto& c : shop->container->children()) n += c->activeSelf() && c->GetComponent<ShopSlot>();
    return n;
  }
  static bool On(const Ref<Button>& b) { return b && b->gameObject()->activeSelf(); }
  // This is the game's clock, which the tests move with ApplyServerTime.
  DateTime Now() { return Backend::currentTime(); }
  Shop* shop = nullptr;
};

// A price is the item's place in its chain times the chain's rate: camera_2 costs 2 * 20 = 40 and
// tool_2 costs 2 * 5 = 10. At level 3 tool_2 is not offered, at level 4 it is.
TEST_F(ShopTest, TheDealOffersFirstAndSecondItemsThatCustomersDoNotOrder) {
  struct Case {
    int lvl;
    const char* offers;
  };
  // camera is a generator chain: 20 gems a level, 5 of each; tool is ordinary: 5 a level.
  const Case cases[] = {{3, "camera_1,5,20,2;camera_2,5,40,2;tool_1,5,5,2;"},
                        {4, "camera_1,5,20,2;camera_2,5,40,2;tool_1,5,5,2;tool_2,5,10,2;"}};
  for (const auto& c : cases) {
    Backend::SetInt("Lvl", c.lvl);
    auto offers = DailyDeal::Make(*f);
    // Sorting by name keeps the comparison independent of the order in which Make returns the
    // offers.
    std::sort(offers.begin(), offers.end(), [](const ShopItem& a, const ShopItem& b) { return a.name < b.name; });
    EXPECT_EQ(DailyDeal::Format(offers), c.offers) << c.lvl;
  }
  // The first frame made one and set the shop's dot.
  EXPECT_FALSE(Backend::GetString("DailyDeal").empty());
  EXPECT_EQ(Backend::GetInt("ShopNotification"), 1);
  Step();
  EXPECT_TRUE(f->shopNotification->activeSelf());
  Open();
  // Opening the window clears the flag that a new deal sets.
  EXPECT_EQ(Backend::GetInt("ShopNotification"), 0);
}

TEST_F(ShopTest, APurchaseLandsInTheInventoryAndCountsDownInTheStore) {
  SetDeal("optic_1,1,10,2;");
  Backend::SetInt("Gems", 50);
  Open();
  ASSERT_EQ(Rows(), 1);
  ShopSlot* row = Row(0);
  EXPECT_TRUE(On(row->buyGem));
  EXPECT_FALSE(On(row->buyCoin));
  EXPECT_EQ(TextOf(row->priceGem), "10");
  EXPECT_EQ(TextOf(row->left), "1 left");
  row->buyGem->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 40);
  // The sold-out offer stays in the deal with a count of 0, which is what lets its row show as
  // finished. All these changes happen within the click, before another frame runs.
  EXPECT_EQ(Backend::GetString("DailyDeal"), "optic_1,0,10,2;");
  EXPECT_EQ(Backend::GetString("Inventory"), ",optic_1");
  EXPECT_EQ(GameEvents::last.ev, "spend_hard");
  EXPECT_EQ(GameEvents::last.param, "10");
  EXPECT_EQ(GameEvents::last.param2, "shop");
  // Sold out: the row says so at once, without buttons.
  row = Row(0);
  EXPECT_EQ(TextOf(row->left), "finished");
  EXPECT_TRUE(row->checkmark->activeSelf());
  EXPECT_FALSE(On(row->buyGem));
  EXPECT_TRUE(shop->visible());
  // The inventory button puts it on the board.
  Step();
  ASSERT_TRUE(f->inventory->activeSelf());
}

TEST_F(ShopTest, PurchasesThatTheBalanceDoesNotCoverBuyNothing) {
  // One offer of each payment, with gems one short of 10 and coins one short of 3.
  SetDeal("optic_1,3,10,2;optic_2,2,3,1;shelf_1,1,0,0;");
  Backend::SetInt("Gems", 9);
  Backend::SetInt("Coins", 2);
  Open();
  Row(0)->buyGem->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 9);
  Row(1)->buyCoin->Click();
  EXPECT_EQ(Backend::GetInt("Coins"), 2);
  Step();
  EXPECT_TRUE(f->coinsWindow->activeSelf());  // the out-of-stars window instead
  // A free offer needs a rewarded advert, and none is ready.
  Row(2)->buyFree->Click();
  EXPECT_TRUE(MessageBox::Shown());
  EXPECT_EQ(Backend::GetString("DailyDeal"), "optic_1,3,10,2;optic_2,2,3,1;shelf_1,1,0,0;");
  EXPECT_EQ(Backend::GetString("Inventory"), "");
  Backend::SetInt("Coins", 5);
  Row(1)->buyCoin->Click();
  // 5 - 3 = 2 coins, and only the count of optic_2 drops, from 2 to 1.
  EXPECT_EQ(Backend::GetInt("Coins"), 2);
  EXPECT_EQ(Backend::GetString("DailyDeal"), "optic_1,3,10,2;optic_2,1,3,1;shelf_1,1,0,0;");
}

TEST_F(ShopTest, TheDealRenewsAfterTwelveHoursOfGameTime) {
  SetDeal("optic_1,0,10,2;");
  const std::string start = Backend::GetString("DailyDealStart");
  Backend::SetInt("ShopNotification", 0);
  Open();
  EXPECT_EQ(TextOf(shop->timer), "refreshin 12hshort 00mshort 00sshort");
  // 11:58:30 of the twelve hours are gone, so 1 minute 30 seconds remain and the deal must still
  // be the old one. The 90 seconds added later reach the limit exactly.
  backend->ApplyServerTime(Now().AddHours(11).AddMinutes(58).AddSeconds(30));
  Step();
  EXPECT_EQ(TextOf(shop->timer), "refreshin 00hshort 01mshort 30sshort");
  EXPECT_EQ(Backend::GetString("DailyDeal"), "optic_1,0,10,2;");
  shop->CloseWindow();
  backend->ApplyServerTime(Now().AddSeconds(90));
  Step();
  // Renewed while the window was closed: a new deal, a new start, the dot.
  EXPECT_NE(Backend::GetString("DailyDeal"), "optic_1,0,10,2;");
  EXPECT_NE(Backend::GetString("DailyDealStart"), start);
  EXPECT_EQ(Backend::GetInt("ShopNotification"), 1);
}

TEST_F(ShopTest, RenewingAtOnceCostsTwentyGemsAndReopensTheShop) {
  SetDeal("optic_1,0,10,2;");
  // One gem short of the price: neither the balance nor the deal may change.
  Backend::SetInt("Gems", 19);
  Open();
  shop->renew->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 19);
  EXPECT_EQ(Backend::GetString("DailyDeal"), "optic_1,0,10,2;");
  Backend::SetInt("Gems", 20);
  shop->renew->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 0);
  EXPECT_EQ(GameEvents::last.param2, "refresh");
  EXPECT_NE(Backend::GetString("DailyDeal"), "optic_1,0,10,2;");
  // The button stays hidden while the window closes and opens again, so a second press can't pay
  // twice.
  EXPECT_FALSE(shop->renew->gameObject()->activeSelf());
  Frames(40);
  EXPECT_FALSE(shop->visible());
  Frames(30);
  EXPECT_TRUE(shop->visible());
  EXPECT_TRUE(shop->renew->gameObject()->activeSelf());
  EXPECT_EQ(Rows(), 3);  // camera_1, camera_2 and tool_1 at level 0
}

TEST_F(ShopTest, TheBackKeyClosesTheShopAndAsksNothingMore) {
  Open();
  EXPECT_TRUE(f->IsPaused());
  engine_.input().PressKey(kBackKey);
  Frames(40);
  EXPECT_FALSE(shop->visible());
  EXPECT_FALSE(MessageBox::Shown());  // no quit question on top
  EXPECT_FALSE(f->IsPaused());
}

TEST_F(ShopTest, ADamagedOfferIsSkippedAndAStaleRowSellsNothing) {
  // Two offers are broken, one by a count that is no number and one by the unknown payment 7; only
  // camera_1 gets a row.
  SetDeal("optic_1,x,10,2;camera_1,2,20,2;tool_1,1,5,7;");
  Backend::SetInt("Gems", 100);
  Open();
  ASSERT_EQ(Rows(), 1);
  EXPECT_TRUE(Log::Contains("is damaged"));
  // The deal is renewed behind the open window: its old row buys nothing.
  SetDeal("tool_1,5,5,2;");
  Row(0)->buyGem->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 100);
  EXPECT_EQ(Backend::GetString("Inventory"), "");
  // No frame runs between the two clicks, so the refused one has already brought the rows up to
  // date: this row now sells tool_1, and 100 - 5 leaves 95.
  Row(0)->buyGem->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 95);
  EXPECT_EQ(Backend::GetString("Inventory"), ",tool_1");
}

}  // namespace
}  // namespace mc
