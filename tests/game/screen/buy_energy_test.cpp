// The energy window: prices, purchases and the advert offer.
#include "game/ui/message_box.h"
#include "game/screens/window_builders.h"
#include "game/customers/buy_energy.h"
#include "game/services/stored_time.h"
#include "game/services/game_events.h"
#include "screen_test_support.h"

namespace mc {
namespace {

// Drives the energy window through its buttons and checks the result in the stored Backend values,
// the window's texts and the message box. The message box is built beside the window under the
// same root because the advert button answers there. The usual path is to set the stored values,
// call OpenFully, click, and compare the balances. A successful purchase starts the closing
// animation, so buying again needs that animation to end and the window to be opened afresh.
class BuyEnergyTest : public testing::ScreenTest {
 protected:
  BuyEnergyTest() {
    root = GameObject::Create("Screen");
    window = BuildBuyEnergy(root);
    box = BuildMessageBox(root);
  }
  void OpenFully() {
    window->Show();
    Frames(30);
  }
  GameObject* root;
  BuyEnergy* window;
  MessageBox* box;
};

TEST_F(BuyEnergyTest, FourthPurchaseCostsFortyAndNeedsTheGems) {
  // Three earlier purchases give a price of 25 + 3 × 5 = 40, so 39 gems must leave every stored
  // value alone and 40 must buy 100 points.
  Backend::SetInt("EnergyCount", 3);
  Backend::SetInt("Energy", 20);
  Backend::SetInt("Gems", 39);
  OpenFully();
  EXPECT_EQ(window->price->text, "40");
  window->buy->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 39);
  EXPECT_EQ(Backend::GetInt("Energy"), 20);
  EXPECT_EQ(Backend::GetInt("EnergyCount"), 3);
  EXPECT_FALSE(window->closing());

  Backend::SetInt("Gems", 40);
  window->buy->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 0);
  EXPECT_EQ(Backend::GetInt("Energy"), 120);
  EXPECT_EQ(Backend::GetInt("EnergyCount"), 4);
  EXPECT_EQ(GameEvents::last.ev, "spend_hard");
  EXPECT_EQ(GameEvents::last.param, "40");
  EXPECT_EQ(GameEvents::last.param2, "energy");
  EXPECT_TRUE(window->closing());
  // A press during the closing animation buys nothing more.
  Backend::SetInt("Gems", 100);
  window->buy->Click();
  EXPECT_EQ(Backend::GetInt("EnergyCount"), 4);
}

TEST_F(BuyEnergyTest, PricesRiseToTheCap) {
  Backend::SetInt("Gems", 10000);
  std::vector<int> paid;
  for (int i = 0; i < 11; ++i) {
    OpenFully();
    int before = Backend::GetInt("Gems");
    window->buy->Click();
    paid.push_back(before - Backend::GetInt("Gems"));
    // Lets the window finish closing; a click while it still closes would buy nothing and record a
    // 0.
    Frames(60);
  }
  // The cap is reached at the ninth purchase: 25 + 8 × 5 = 65.
  EXPECT_EQ(paid, (std::vector<int>{25, 30, 35, 40, 45, 50, 55, 60, 65, 65, 65}));
}

TEST_F(BuyEnergyTest, AdvertAnswersNotReady) {
  OpenFully();
  window->advert->Click();
  EXPECT_TRUE(box->visible());
  EXPECT_EQ(box->title->text, "buyenergy");
  EXPECT_EQ(box->text->text, "adisnotready");
}

TEST_F(BuyEnergyTest, AdvertAmountAndItsDailyReset) {
  Backend::SetInt("EnergyForReward", 2);
  WriteStoredTime("EnergyForRewardStart", Now().AddHours(-23));
  OpenFully();
  EXPECT_EQ(window->adAmount->text, "20");
  Frames(60);
  // At exactly 24 hours the stored count is dropped, so the offer returns from 20 to its full 40;
  // at 23 hours it still held.
  WriteStoredTime("EnergyForRewardStart", Now().AddHours(-24));
  OpenFully();
  EXPECT_EQ(window->adAmount->text, "40");
  EXPECT_FALSE(Backend::HasKey("EnergyForReward"));
  Backend::SetInt("EnergyForReward", 9);
  EXPECT_EQ(BuyEnergy::AdvertEnergy(), 5);
}

TEST_F(BuyEnergyTest, BackgroundClosesOnlyWhenConfigured) {
  OpenFully();
  window->background->Click();
  EXPECT_FALSE(window->closing());
  window->close->Click();
  EXPECT_TRUE(window->closing());
  Frames(60);
  EXPECT_FALSE(window->visible());
}

}  // namespace
}  // namespace mc
