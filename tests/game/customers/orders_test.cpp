// Orders: what customers may order and what it costs, who comes to the row,
// and how the orders are matched against the board.
#include <climits>

#include "customers_test_support.h"
#include "engine/core/log.h"
#include "game/customers/order_rules.h"

namespace mc {
namespace {

class OrdersTest : public testing::CustomersTest {
 protected:
  // Only the named story character (and every regular one) on the board.
  void OnlyStory(const std::string& name) {
    std::vector<Ref<BoardCharacter>> kept;
    for (auto& c : f->characters)
      if (c && (!c->collectable || c->gameObject()->name == name)) kept.push_back(c);
    f->characters = kept;
  }
  std::string CandidatesText(int lvl, int loc, int step, std::vector<std::string> exclude = {}) {
    std::string out;
    for (const auto& c : OrderCandidates(*f, lvl, loc, step, exclude))
      out += c.item->gameObject()->name + ":" + std::to_string(c.price) + " ";
    return out;
  }
};

TEST_F(OrdersTest, CandidatesFollowLevelLocationAndPriceStep) {
  Build();
  struct Case {
    int lvl, loc, step;
    std::vector<std::string> exclude;
    const char* want;
  };
  const Case cases[] = {
      {0, 0, 1, {}, "optic_1:1 optic_2:2 "},
      {1, 0, 1, {}, "optic_1:1 optic_2:2 shelf_1:1 "},
      {3, 0, 1, {}, "optic_1:1 optic_2:2 optic_3:3 shelf_1:1 "},
      // The k-th candidate of a chain costs k steps.
      {3, 1, 10, {}, "optic_1:10 optic_2:20 optic_3:30 shelf_1:10 shelf_2:20 "},
      // What the card orders already neither comes again nor counts.
      {3, 0, 1, {"optic_2"}, "optic_1:1 optic_3:2 shelf_1:1 "},
      {9, 0, 1, {}, "optic_1:1 optic_2:2 optic_3:3 optic_4:4 shelf_1:1 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CandidatesText(c.lvl, c.loc, c.step, c.exclude), c.want) << c.lvl << " " << c.loc << " " << c.step;

  struct Rank {
    const char* name;
    int lvl, loc, want;
  };
  const Rank ranks[] = {{"optic_3", 3, 0, 3}, {"optic_3", 0, 0, 2}, {"optic_1", 0, 0, 1},
                        {"shelf_3", 2, 1, 2}, {"camera_1", 5, 0, 0}, {"nothing", 5, 0, 0}};
  for (const auto& r : ranks) EXPECT_EQ(OrderValue(*f, r.name, r.lvl, r.loc), r.want) << r.name << " " << r.lvl;
}

TEST_F(OrdersTest, AForcedOrderIsWorthItsRankTimesThePriceStep) {
  Backend::SetInt("Lvl", 3);
  Build();
  Config("CustomerPriceIncrease", "10");
  Config("BasicCustomers", "grocer,optic_3");
  ChapterLoaded();
  auto cards = Cards();
  ASSERT_FALSE(cards.empty());
  EXPECT_EQ(Who(cards[0]), "grocer");
  EXPECT_EQ(Orders(cards[0]), (std::vector<std::string>{"optic_3"}));
  EXPECT_EQ(cards[0]->_reward, 30);
  EXPECT_EQ(cards[0]->GetReward(), 30);
}

TEST_F(OrdersTest, TheNumberOfCustomersFollowsThePlayerLevel) {
  struct Case {
    int lvl;
    bool storyCost;
    int limit;
    const char* maxCustomers;
    int cards;
  };
  const Case cases[] = {
      {0, false, 0, "", 0}, {1, false, 0, "", 0},  // only a story customer may come
      {0, true, 0, "", 1},  {1, true, 0, "", 1},
      {2, false, 0, "", 4}, {3, false, 0, "", 4}, {4, false, 0, "", 5}, {9, false, 0, "", 6},
      {9, false, 2, "", 2}, {9, false, 0, "3", 3},
      // Three story characters could order the mission: one of them comes.
      {3, true, 0, "", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.lvl) + (c.storyCost ? " with a mission" : ""));
    Backend::DeleteKeys("");  // a fresh store for each case
    Backend::SetInt("Tutorial", -1);
    Backend::SetInt("Lvl", c.lvl);
    story = {};
    Build();
    if (c.storyCost) story.cost = std::vector<std::string>{"optic_1"};
    f->limitCustomers = c.limit;
    if (*c.maxCustomers) Config("MaxCustomers", c.maxCustomers);
    ChapterLoaded();
    auto cards = Cards();
    EXPECT_EQ(static_cast<int>(cards.size()), c.cards);
    EXPECT_EQ(customers->GetCustomersCount(true), c.storyCost ? 1 : 0);
    if (c.storyCost) {
      EXPECT_TRUE(cards.at(0)->IsStoryCard());  // first after the row's own child
    }
    // Filling again brings nobody more.
    customers->UpdateCustomers();
    EXPECT_EQ(static_cast<int>(Cards().size()), c.cards);
    GameObject::DestroyImmediate(f->gameObject());
    GameObject::DestroyImmediate(backend->gameObject());
  }
}

TEST_F(OrdersTest, TheStoryCharacterOrdersTheMissionCost) {
  Build();
  OnlyStory("anna");
  story.cost = std::vector<std::string>{"optic_2", "not_an_item", "shelf_1"};
  ChapterLoaded();
  auto cards = Cards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(Who(cards[0]), "anna");
  EXPECT_EQ(Orders(cards[0]), (std::vector<std::string>{"optic_2", "shelf_1"}));
  EXPECT_EQ(cards[0]->_reward, 2 + 0);  // shelf_1 is not orderable yet: rank 0
  // Met on the row: anna joins the collection.
  EXPECT_TRUE(Character("anna")->Unlocked());
  // In the first chapter only story customers come, whatever the level.
  Backend::SetInt("Lvl", 5);
  story.chapter = "chapter00";
  customers->UpdateCustomers();
  EXPECT_EQ(Cards().size(), 1u);
  story.chapter = "chapter01";
  customers->UpdateCustomers();
  EXPECT_EQ(Cards().size(), 6u);
}

TEST_F(OrdersTest, ScriptedFirstCustomersAdvanceEvenWhenTheirCharacterIsTaken) {
  Backend::SetInt("Lvl", 3);
  Build();
  Config("BasicCustomers", "grocer;grocer,optic_2;postman,nope");
  ChapterLoaded();
  auto cards = Cards();
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_EQ(Who(cards[0]), "grocer");
  // The second entry's character was on a card: a free regular one came, with its item.
  EXPECT_NE(Who(cards[1]), "grocer");
  EXPECT_EQ(Orders(cards[1]), (std::vector<std::string>{"optic_2"}));
  // An unknown item gives a random order.
  EXPECT_EQ(cards[2]->orders.size(), 1u);
  EXPECT_EQ(Backend::GetInt("BasicCustomer"), 3);  // the fourth card found the list used up
}

TEST_F(OrdersTest, AScriptedStoryCharacterNeverBringsASecondMissionCard) {
  Backend::SetInt("Lvl", 3);
  Build();
  story.cost = std::vector<std::string>{"optic_1"};
  Config("BasicCustomers", "anna;bruno;eve");
  ChapterLoaded();
  EXPECT_EQ(customers->GetCustomersCount(true), 1);
  EXPECT_EQ(Cards().size(), 4u);
}

TEST_F(OrdersTest, EmptyListsPlaceNothingAndSayWhy) {
  Backend::SetInt("Lvl", 3);
  Build();
  f->characters.clear();
  ChapterLoaded();
  EXPECT_TRUE(Cards().empty());
  EXPECT_EQ(customers->FindCharacter("grocer"), nullptr);
  EXPECT_TRUE(Log::Contains("no characters on this board"));
  // A saved row with no character to find places nothing either.
  Backend::SetString("Customers", "grocer,optic_1;");
  customers->RestoreCustomers();
  EXPECT_TRUE(Cards().empty());
}

TEST_F(OrdersTest, OrdersAreReadyOnlyWhenDistinctBoardItemsOutsideBubblesServeThem) {
  Build();
  OnlyStory("anna");
  story.cost = std::vector<std::string>{"optic_1", "optic_1", "optic_2"};
  ChapterLoaded();
  CustomerSlot* card = Cards().at(0);
  Tile* a = Put("optic_1", 10);
  Put("optic_2", 11);
  Match();
  // One optic_1 serves one of the two orders for it.
  EXPECT_EQ(card->CheckedCount(), 2);
  EXPECT_FALSE(Ready(card));
  EXPECT_NE(a->checkmark.get(), nullptr);
  // A second one in a bubble does not count and gets no checkmark.
  Tile* b = Put("optic_1", 12);
  b->bubble = GameObject::Create("bubble", b->gameObject());
  Match();
  EXPECT_EQ(card->CheckedCount(), 2);
  EXPECT_FALSE(Ready(card));
  EXPECT_EQ(b->checkmark.get(), nullptr);
  // Freed from its bubble it does.
  GameObject::DestroyImmediate(b->bubble.get());
  Match();
  EXPECT_TRUE(Ready(card));
  EXPECT_TRUE(card->OrderCompleted());
  EXPECT_NE(b->checkmark.get(), nullptr);
}

TEST_F(OrdersTest, AnUnlimitedAllowanceStaysUnlimitedAndALimitedOneSaturates) {
  Build();
  SpriteCharacter* anna = Character("anna");
  anna->maxOrders = 0;
  anna->AddMoreOrders(2);
  EXPECT_EQ(anna->maxOrders, 0);
  EXPECT_EQ(anna->GetRemainingOrders(), INT_MAX);
  anna->maxOrders = INT_MAX;
  anna->AddMoreOrders(2);
  EXPECT_EQ(anna->maxOrders, INT_MAX);
  anna->maxOrders = 4;
  anna->AddMoreOrders(2);
  EXPECT_EQ(anna->maxOrders, 6);
  EXPECT_EQ(Backend::GetInt("anna_max"), 6);
  Backend::SetInt("anna_order", INT_MIN);
  EXPECT_EQ(anna->GetRemainingOrders(), INT_MAX);
}

}  // namespace
}  // namespace mc
