// The character window: cards and bought levels, prices and multipliers,
// the first-time guide; and the collection.
#include "customers_test_support.h"
#include "game/customers/customer_info.h"

namespace mc {
namespace {

// Each test gets a fresh fixture from gtest, so info is fetched anew after every Build() and is a
// plain pointer the tests never delete.
class CharactersTest : public testing::CustomersTest {
 protected:
  void SetUp() override {
    Build();
    info = CustomerInfo::instance.get();
    // A fatal failure in SetUp keeps the test body from running, so the tests use info without
    // checking it again.
    ASSERT_NE(info, nullptr);
  }
  CustomerInfo* info = nullptr;
};

TEST_F(CharactersTest, LevelPricesAndMultipliersFollowTheCardsCollected) {
  struct Case {
    const char* who;
    int exp;
    // A percentage on the price: at 50, anna's 150 for two missing cards becomes 75.
    int factor;  // CollectableLevelupFactor
    int lvl, price;
    const char* multiplier;
  };
  // Anna's prices are 75 per missing card at factor 100, so 375 at level 2 means five cards are
  // missing and 1125 at level 7 means fifteen. Her multiplier starts at 3 and gains one per level:
  // 3 + 7 gives "x 10.0".
  const Case cases[] = {
      {"anna", 0, 100, 0, 150, "x 3.0"},  // 3 x (2 missing x 25) x 100%
      {"anna", 4, 100, 1, 75, "x 4.0"},   // level 1 ends at 5: one card missing
      {"anna", 5, 100, 2, 375, "x 5.0"},
      {"anna", 0, 50, 0, 75, "x 3.0"},
      {"eve", 0, 50, 0, 250, "x 5.0"},    // legendary: its own factor, multiplier 5
      {"anna", 55, 100, 7, 1125, "x 10.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.who) + " " + std::to_string(c.exp));
    Backend::CollectableLevelupFactor = c.factor;
    SpriteCharacter* who = Character(c.who);
    Backend::SetInt(std::string(c.who) + "_exp", c.exp);
    EXPECT_EQ(who->GetLvl(), c.lvl);
    EXPECT_EQ(who->GetLevelupPrice(), c.price);
    info->Show(*who, false);
    EXPECT_EQ(TextOf(info->coins), c.multiplier);
    EXPECT_EQ(TextOf(info->upgradePrice), std::to_string(c.price));
    // The window counts levels from one while GetLvl() counts from zero, so level 0 reads "1" with
    // "2" as the next.
    EXPECT_EQ(TextOf(info->lvl), std::to_string(c.lvl + 1));
    EXPECT_EQ(TextOf(info->nextLvl), std::to_string(c.lvl + 2));
  }
  // The factor is static and outlives this test, so it goes back to 100 for the tests that follow.
  // The loop uses only EXPECT checks, which do not return early, so this line is still reached
  // after a mismatch.
  Backend::CollectableLevelupFactor = 100;
}

TEST_F(CharactersTest, ACardOpenedRaisesTheLevelTheAllowanceAndTheMultiplier) {
  SpriteCharacter* anna = Character("anna");
  Backend::SetInt("anna_exp", 1);
  // Passing true adds one card at once, taking anna from 1 to 2, the count that completes level 0;
  // the texts catch up later.
  info->Show(*anna, true);
  EXPECT_EQ(anna->GetExp(), 2);
  EXPECT_EQ(TextOf(info->coins), "x 3.0");  // shown after a second
  Frames(65);
  EXPECT_EQ(anna->GetLvl(), 1);
  EXPECT_EQ(anna->maxOrders, 6);
  EXPECT_EQ(Backend::GetInt("anna_max"), 6);
  EXPECT_EQ(TextOf(info->coins), "x 4.0");
  EXPECT_EQ(TextOf(info->lvl), "2");
  // Level 1 runs from 2 cards to 5, so with exactly 2 collected none of its three is there yet.
  EXPECT_EQ(TextOf(info->expProgress), "0/3");
  EXPECT_EQ(TextOf(info->ordersleft), "6");
  EXPECT_EQ(TextOf(info->levelupOrders), "8");
  // The bar runs up to full and back to the new level's start.
  Frames(70);
  EXPECT_LT(info->expFill->fillAmount, 0.1f);
  EXPECT_TRUE(anna->Unlocked());
}

TEST_F(CharactersTest, BuyingALevelWithExactlyItsPriceLeavesNoGems) {
  SpriteCharacter* anna = Character("anna");
  // One gem short of the price: confirming must change neither the gems nor the level.
  Backend::SetInt("Gems", 149);
  info->Show(*anna, false);
  info->upgrade->Click();
  EXPECT_TRUE(info->confirmation->activeSelf());
  info->upgradeConfirm->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 149);
  EXPECT_EQ(anna->GetLvl(), 0);
  Backend::SetInt("Gems", 150);
  info->upgradeConfirm->Click();
  EXPECT_EQ(Backend::GetInt("Gems"), 0);
  // Buying a level grants the cards it was missing, here both of level 0, so progress stays
  // counted in cards alone.
  EXPECT_EQ(anna->GetExp(), 2);
  EXPECT_EQ(anna->maxOrders, 6);
  EXPECT_FALSE(info->confirmation->activeSelf());
  EXPECT_EQ(GameEvents::last.param, "150");
  EXPECT_EQ(GameEvents::last.param2, "levelup");
  EXPECT_EQ(TextOf(info->upgradePrice), std::to_string(anna->GetLevelupPrice()));
}

TEST_F(CharactersTest, TheGuideShowsOnceForACharacterOutOfOrders) {
  SpriteCharacter* eve = Character("eve");
  Backend::SetInt("eve_order", 2);  // legendary: never the guide
  info->Show(*eve, false);
  EXPECT_FALSE(info->help1->gameObject()->activeSelf());
  SpriteCharacter* anna = Character("anna");
  // The key holds the orders already used; the level 0 allowance is 4, so none remain, which is
  // what brings up the guide.
  Backend::SetInt("anna_order", 4);
  ASSERT_EQ(anna->GetRemainingOrders(), 0);
  info->Show(*anna, false);
  EXPECT_TRUE(info->help1->gameObject()->activeSelf());
  EXPECT_FALSE(info->close->IsInteractable());
  info->help4_levelup->Click();  // not yet
  EXPECT_EQ(anna->GetLvl(), 0);
  info->help1->Click();
  info->help2->Click();
  info->help3->Click();
  EXPECT_TRUE(info->help4->gameObject()->activeSelf());
  const int gems = Backend::GetInt("Gems");
  info->help4_levelup->Click();
  EXPECT_EQ(anna->GetLvl(), 1);
  // Level 1 raises the allowance to 6, and the 4 used orders still count.
  EXPECT_EQ(anna->GetRemainingOrders(), 2);
  EXPECT_EQ(Backend::GetInt("Gems"), gems);  // free
  EXPECT_EQ(Backend::GetInt("TutorialCustomer"), 1);
  EXPECT_TRUE(info->close->IsInteractable());
  // Uses up the new allowance as well, so anna is out of orders again and only the finished guide
  // keeps help1 hidden.
  Backend::SetInt("anna_order", 6);
  info->Show(*anna, false);
  EXPECT_FALSE(info->help1->gameObject()->activeSelf());
}

TEST_F(CharactersTest, TheCollectionOpensOnlyCharactersMet) {
  Character("anna")->Unlock();
  auto* collection = Characters::instance.get();
  ASSERT_NE(collection, nullptr);
  collection->Show(*f);
  Step();
  EXPECT_FALSE(f->topUI->activeSelf());
  GameObject* list = collection->list.get();
  ASSERT_NE(list->FindChild("anna"), nullptr);
  ASSERT_NE(list->FindChild("eve"), nullptr);
  EXPECT_EQ(list->FindChild("grocer"), nullptr);  // regular characters are not collected
  auto* bruno = list->FindChild("bruno")->GetComponent<CharacterSlot>();
  EXPECT_TRUE(bruno->unknown->activeSelf());
  EXPECT_FALSE(bruno->avatar->gameObject()->activeSelf());
  bruno->button->Click();
  // Clicking the slot of a character not yet met must leave the character window closed.
  EXPECT_FALSE(info->gameObject()->activeSelf());
  auto* anna = list->FindChild("anna")->GetComponent<CharacterSlot>();
  EXPECT_EQ(TextOf(anna->ordersleft), "4");
  anna->button->Click();
  EXPECT_TRUE(info->gameObject()->activeSelf());
  EXPECT_EQ(info->customer.get(), Character("anna"));
  EXPECT_TRUE(f->topUI->activeSelf());
}

TEST_F(CharactersTest, ClosingTheWindowGivesAStoryCardWithoutOrdersAnOrder) {
  // The emptied cost and the reduced cast are set before ChapterLoaded(), so the card under test
  // starts without orders and anna is the only collectable character left.
  story.cost = std::vector<std::string>{};  // a step with no item cost
  std::vector<Ref<BoardCharacter>> kept;
  for (auto& c : f->characters)
    if (c && (!c->collectable || c->gameObject()->name == "anna")) kept.push_back(c);
  f->characters = kept;
  ChapterLoaded();
  CustomerSlot* card = Cards().at(0);
  // Makes sure that the single order found at the end came after this point, not from loading the
  // chapter.
  ASSERT_TRUE(card->orders.empty());
  info->Show(*Character("anna"), false);
  Frames(30);
  info->close->Click();
  Frames(40);
  EXPECT_FALSE(info->gameObject()->activeSelf());
  EXPECT_EQ(card->orders.size(), 1u);
}

}  // namespace
}  // namespace mc
