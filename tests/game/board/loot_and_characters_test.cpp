// Loot boxes (character pool, drop list, what they give, their frames) and
// characters (experience curve, level-up price, multipliers, allowance,
// configuration).
#include <gtest/gtest.h>

#include <climits>

#include "board_test_support.h"
#include "game/board/loot_box.h"
#include "game/customers/sprite_character.h"
#include "tests/game/link_stand_ins.h"

namespace mc::test {
namespace {

class LootAndCharacters : public BoardTest {
 protected:
  SpriteCharacter* Character(const std::string& name) {
    for (auto& c : field_->characters)
      if (c && c->gameObject()->name == name) return SpriteCharacter::Of(c.get());
    return nullptr;
  }
  std::vector<std::string> Pool(const std::string& item) {
    std::vector<std::string> out;
    for (auto* c : LootBox::CharacterPool(*field_, *field_->FindTile(item)))
      out.push_back(c->gameObject()->name);
    return out;
  }
};

TEST_F(LootAndCharacters, TheCharacterPoolFollowsCardLegendaryDropListAndAvailability) {
  StartEmptyBoard();
  using V = std::vector<std::string>;
  EXPECT_EQ(Pool("card_ann"), V{"ann"});  // the card's own character, always
  EXPECT_EQ(Pool("cardqueen"), V{"lea"});
  EXPECT_EQ(Pool("chestqueen"), V{"lea"});
  EXPECT_EQ(Pool("chest"), V{});  // nobody unlocked, no drop list
  Backend::SetInt("abe_unlock", 1);
  Backend::SetInt("lea_unlock", 1);  // legendary ones never count as available
  EXPECT_EQ(Pool("chest"), V{"abe"});
  EXPECT_EQ(Pool("card"), V{"abe"});

  field_->determinatedDrop = true;
  field_->boardDroplist = "ABA";
  EXPECT_EQ(Pool("chest"), (V{"ann", "abe"}));
  EXPECT_EQ(Backend::GetInt("Drop", -1), 1);
  EXPECT_EQ(Pool("chest"), V{"bob"});
  EXPECT_EQ(Backend::GetInt("Drop", -1), 2);
  EXPECT_EQ(Pool("chest"), (V{"ann", "abe"}));
  EXPECT_EQ(Backend::GetInt("Drop", -1), 0);
  // A letter nobody carries falls back to the available characters; a stored
  // position past the end starts the list again.
  field_->boardDroplist = "Z";
  EXPECT_EQ(Pool("chest"), V{"abe"});
  field_->boardDroplist = "AB";
  Backend::SetInt("Drop", 9);
  EXPECT_EQ(Pool("chest"), (V{"ann", "abe"}));
  EXPECT_EQ(Backend::GetInt("Drop", -1), 1);
  // The card rule comes before the drop list and does not move it.
  EXPECT_EQ(Pool("card_ann"), V{"ann"});
  EXPECT_EQ(Backend::GetInt("Drop", -1), 1);
}

TEST_F(LootAndCharacters, AChestOpensGivesTwoItemsAndAwardsItsCharacter) {
  StartEmptyBoard();
  Backend::SetInt("abe_unlock", 1);
  SpriteCharacter* shown = nullptr;
  bool addExp = false;
  BoardScreenStandIn screen(field_->screen);
  screen.showCustomerInfo = [&](BoardCharacter* c, bool add) {
    shown = SpriteCharacter::Of(c);
    addExp = add;
  };
  Place("chest", 10);
  Settle();
  TapCell(10);
  TapCell(10);
  LootBox* box = LootBox::instance.get();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(NameAt(10), "");
  EXPECT_EQ(box->_customer.get(), Character("abe"));
  ASSERT_EQ(box->items.size(), 2u);
  EXPECT_EQ(Backend::GetString("Inventory", ""), "," + box->items[0] + "," + box->items[1]);
  // Past the tutorial a reward starts no inventory help (only its step 7 does).
  EXPECT_EQ(Backend::GetInt("tutorial7", 0), 0);
  EXPECT_TRUE(box->chest->activeSelf());
  EXPECT_FALSE(box->content->activeSelf());
  // A press on the chest opens it; a press a second later hands over.
  Frames(30);
  TapAt(box->chest->position());
  EXPECT_TRUE(box->content->activeSelf());
  EXPECT_EQ(shown, nullptr);
  Frames(70);
  EXPECT_TRUE(box->customerNameObj->activeSelf());
  TapAt({540, 960, 0});
  EXPECT_EQ(shown, Character("abe"));
  EXPECT_TRUE(addExp);
  Step();
  EXPECT_FALSE(LootBox::instance);
  Settle();
  EXPECT_EQ(field_->BoardText(), "");
}

TEST_F(LootAndCharacters, ACardGivesNoItemsAndItsExperienceReachesTheCharacter) {
  StartEmptyBoard();
  Place("card_ann", 10);
  Settle();
  TapCell(10);
  TapCell(10);
  LootBox* box = LootBox::instance.get();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->onlyOneCard);
  EXPECT_TRUE(box->items.empty());
  EXPECT_EQ(Backend::GetString("Inventory", ""), "");
  EXPECT_FALSE(box->chest->activeSelf());
  Frames(30);
  TapAt({540, 960, 0});  // too early: the card stays
  EXPECT_TRUE(LootBox::instance);
  Frames(40);
  TapAt({540, 960, 0});
  Step();
  EXPECT_FALSE(LootBox::instance);
  // Without a character window the card still counts.
  EXPECT_EQ(Character("ann")->GetExp(), 1);
}

TEST_F(LootAndCharacters, TheExperienceCurveGivesTheLevel) {
  StartEmptyBoard();
  SpriteCharacter* ann = Character("ann");
  struct Case { int exp, lvl; };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 1}, Case{5, 2}, Case{39, 5},
                       Case{40, 6}, Case{54, 6}, Case{55, 7}, Case{70, 8}, Case{1000, 70}}) {
    Backend::SetInt("ann_exp", c.exp);
    EXPECT_EQ(ann->GetLvl(), c.lvl) << c.exp;
  }
  EXPECT_EQ(SpriteCharacter::GetExpForLvl(7), 55);
  EXPECT_EQ(SpriteCharacter::GetExpForLvl(9), 85);
  EXPECT_EQ(Character("walk")->GetLvl(), 0);  // a regular character has no level
  Backend::SetInt("ann_exp", 3);
  ann->AddExp(-10);
  EXPECT_EQ(ann->GetExp(), 0);
  ann->AddExp(4);
  EXPECT_EQ(ann->GetLevelupExp(), 1);
  ann->LevelupNoPlates();
  EXPECT_EQ(ann->GetExp(), 5);
}

TEST_F(LootAndCharacters, ExperienceNearTheLargestIntegerEndsAtTheLastLevel) {
  StartEmptyBoard();
  SpriteCharacter* ann = Character("ann");
  constexpr int kLast = SpriteCharacter::kMaxLvl;
  constexpr int kLastStart = static_cast<int>(15LL * kLast - 50);
  EXPECT_EQ(SpriteCharacter::GetExpForLvl(kLast), kLastStart);
  EXPECT_EQ(SpriteCharacter::GetExpForLvl(kLast + 1), INT_MAX);
  EXPECT_EQ(SpriteCharacter::GetExpForLvl(INT_MAX), INT_MAX);
  struct Case { int exp, lvl; };
  for (const Case c : {Case{INT_MAX, kLast}, Case{INT_MAX - 1, kLast}, Case{kLastStart, kLast},
                       Case{kLastStart - 1, kLast - 1}, Case{-5, 0}}) {
    Backend::SetInt("ann_exp", c.exp);
    EXPECT_EQ(ann->GetLvl(), c.lvl) << c.exp;
    EXPECT_GE(ann->GetLevelupExp(), 0) << c.exp;
    EXPECT_GE(ann->GetLevelupPrice(), 0) << c.exp;
    EXPECT_GT(ann->GetRewardMultiplier(), 0) << c.exp;
  }
  // The last level has no next one to buy.
  Backend::SetInt("ann_exp", INT_MAX - 1);
  ann->LevelupNoPlates();
  EXPECT_EQ(ann->GetExp(), INT_MAX - 1);
  ann->AddExp(INT_MAX);
  EXPECT_EQ(ann->GetExp(), INT_MAX);
}

TEST_F(LootAndCharacters, LevelUpPriceAndRewardMultiplier) {
  StartEmptyBoard();
  SpriteCharacter* ann = Character("ann");
  SpriteCharacter* lea = Character("lea");
  struct Case { SpriteCharacter* c; int exp; int price; float reward; };
  for (const Case k : {Case{ann, 0, 150, 3.0f}, Case{ann, 1, 75, 3.0f}, Case{ann, 2, 225, 4.0f},
                       Case{lea, 0, 250, 5.0f}}) {
    Backend::SetInt(k.c->gameObject()->name + "_exp", k.exp);
    EXPECT_EQ(k.c->GetLevelupPrice(), k.price) << k.c->gameObject()->name << " " << k.exp;
    EXPECT_FLOAT_EQ(k.c->GetRewardMultiplier(), k.reward);
  }
  EXPECT_FLOAT_EQ(Character("walk")->GetRewardMultiplier(), 1.0f);
  Backend::LegendaryLevelupFactor = 50;
  Backend::SetInt("lea_exp", 0);
  EXPECT_EQ(lea->GetLevelupPrice(), 125);
  Backend::LegendaryLevelupFactor = 100;
}

TEST_F(LootAndCharacters, OrderAllowanceAndCompletedOrders) {
  StartEngine();
  Backend::SetInt("abe_max", 2);   // a stored allowance replaces the designer's
  Backend::SetInt("bob_order", 1);
  StartEmptyBoard();
  SpriteCharacter* ann = Character("ann");
  EXPECT_EQ(ann->GetRemainingOrders(), 3);
  Backend::SetInt("ann_order", 1);
  EXPECT_EQ(ann->GetRemainingOrders(), 2);
  ann->AddMoreOrders(2);
  EXPECT_EQ(Backend::GetInt("ann_max", 0), 5);
  EXPECT_EQ(Character("abe")->maxOrders, 2);
  EXPECT_EQ(Character("bob")->GetRemainingOrders(), INT_MAX);  // maxOrders 0
  SpriteCharacter* walk = Character("walk");
  EXPECT_EQ(walk->GetRemainingOrders(), INT_MAX);
  walk->CompleteOrder();
  walk->CompleteOrder();
  EXPECT_EQ(Backend::GetInt("walk_order", 0), 2);
  int completed = 0;
  ann->CompleteOrder();  // no story runner: nothing happens
  EXPECT_EQ(Backend::GetInt("ann_order", 0), 1);
  StoryStandIn story;
  story.completeMission = [&] { ++completed; };
  ann->CompleteOrder();
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(ann->CanOrder());
}

TEST_F(LootAndCharacters, ACreatedCharacterRaisesAStaleAllowance) {
  StartEngine();
  Backend::SetInt("ann_order", 7);  // more orders done than the allowance of 3
  StartEmptyBoard();
  EXPECT_EQ(Character("ann")->maxOrders, 8);
  EXPECT_EQ(Backend::GetInt("ann_max", 0), 8);
}

TEST_F(LootAndCharacters, ConfigurationOfStoryCharacters) {
  StartEngine();
  Config("A_add", "0");             // never below 1
  Config("A_max", "2");             // lower than 3: kept
  Config("A_orders", "optic_2,nope,key_1");
  Config("CollectableFactor", "4.5");
  Config("LegendaryFactor", "many");  // does not parse: multiplier kept
  StartEmptyBoard();
  SpriteCharacter* ann = Character("ann");
  EXPECT_EQ(ann->addOrders, 1);
  EXPECT_EQ(ann->maxOrders, 3);
  ASSERT_EQ(ann->orders.size(), 3u);
  EXPECT_EQ(ann->orders[0]->gameObject()->name, "optic_2");
  EXPECT_EQ(ann->orders[1].get(), nullptr);  // no old entry and no "set_1_3" in this catalogue
  EXPECT_EQ(ann->orders[2]->gameObject()->name, "key_1");
  EXPECT_FLOAT_EQ(ann->multiplier, 4.5f);
  EXPECT_FLOAT_EQ(Character("lea")->multiplier, 3.0f);
  EXPECT_EQ(Character("walk")->multiplier, 3.0f);  // regular characters ignore it

  // With an old list of two, an unknown name keeps the old entry at its place.
  Config("A_orders", "optic_3,nope,key_2");
  ann->orders = {field_->FindTile("item_1"), field_->FindTile("item_2")};
  Config("A_max", "6");
  ann->ApplyConfig(*field_);
  EXPECT_EQ(ann->orders[1]->gameObject()->name, "item_2");
  EXPECT_EQ(ann->maxOrders, 6);
  EXPECT_EQ(Backend::GetInt("ann_max", 0), 6);
}

TEST_F(LootAndCharacters, StoryOrdersComeFromTheStoryRunner) {
  StartEmptyBoard();
  SpriteCharacter* ann = Character("ann");
  EXPECT_FALSE(ann->GetNextOrder(*field_).has_value());  // no runner: no order
  StoryStandIn story;
  story.storyOrders = [] {
    return std::optional<std::vector<std::string>>(std::vector<std::string>{"optic_1", "nope", "key_1"});
  };
  auto order = ann->GetNextOrder(*field_);
  ASSERT_TRUE(order.has_value());
  ASSERT_EQ(order->size(), 2u);
  EXPECT_EQ((*order)[1]->gameObject()->name, "key_1");
  story.storyOrders = [] { return std::optional<std::vector<std::string>>(); };
  EXPECT_FALSE(ann->GetNextOrder(*field_).has_value());  // mission done
  EXPECT_FALSE(Character("walk")->GetNextOrder(*field_).has_value());
}

}  // namespace
}  // namespace mc::test
