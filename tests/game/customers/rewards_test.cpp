// Completing orders: what is taken, what is paid, the flights and the card
// leaving; the stored row and its restore; what follows a mission step.
#include "customers_test_support.h"
#include "engine/core/log.h"
#include "game/ui/message_box.h"

namespace mc {
namespace {

class RewardsTest : public testing::CustomersTest {
 protected:
  void OnlyStory(const std::string& name) {
    std::vector<Ref<BoardCharacter>> kept;
    for (auto& c : f->characters)
      if (c && (!c->collectable || c->gameObject()->name == name)) kept.push_back(c);
    f->characters = kept;
  }
  CustomerSlot* CardOf(const std::string& who) {
    for (CustomerSlot* c : Cards())
      if (Who(c) == who) return c;
    return nullptr;
  }
  // The board screen goes and comes back on the same store, as after a restart.
  void Restart() {
    GameObject::DestroyImmediate(f->gameObject());
    Step();
    BoardCoreOptions options;
    options.chainsJson = testing::kCustomerChains;
    options.boardsJson = testing::kCustomerBoards;
    options.charactersJson = testing::kCustomerCharacters;
    screen = BuildBoardScreen(*engine_.scenes().persistentScene(), options);
    ASSERT_TRUE(screen.ok());
    f = screen.field;
    customers = f->GetComponent<Customers>();
    Step();
  }
  std::string Row() { return Backend::GetString("Customers", ""); }
};

TEST_F(RewardsTest, TheRewardFollowsTheCurrencyAndTheCharactersMultiplier) {
  struct Case {
    const char* who;
    bool storyCharacter;
    int exp;         // the character's cards (story characters)
    const char* item;
    int reward, stars, gems;
  };
  const Case cases[] = {
      {"anna", true, 2, "optic_2", 8, 1, 0},    // level 1: 3 + 1, times the price 2; pays one star
      {"bruno", true, 0, "optic_2", 6, 0, 6},   // a coin character pays its reward in gems
      {"postman", false, 0, "optic_3", 3, 0, 3},
      {"grocer", false, 0, "optic_2", 2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    Backend::DeleteKeys("");  // a fresh store for each case
    Backend::SetInt("Tutorial", -1);
    Backend::SetInt("Lvl", c.storyCharacter ? 0 : 3);
    story = {};
    Build();
    story.chaptersLeft = true;
    Backend::SetInt(std::string(c.who) + "_exp", c.exp);
    if (c.storyCharacter) {
      OnlyStory(c.who);
      story.cost = std::vector<std::string>{c.item};
    } else {
      Config("BasicCustomers", std::string(c.who) + "," + c.item);
    }
    ChapterLoaded();
    CustomerSlot* card = CardOf(c.who);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetReward(), c.reward);
    const int gems = Backend::GetInt("Gems");
    Put(c.item, 20);
    Match();
    Ref<CustomerSlot> served(card);
    Complete(card);
    // Paid in the store at once; the counters follow when the flights land.
    EXPECT_EQ(Backend::GetInt("Coins"), c.stars);
    EXPECT_EQ(Backend::GetInt("Gems"), gems + c.gems);
    EXPECT_EQ(Backend::GetInt("OrderId"), 1);
    EXPECT_EQ(f->TileAt(20), nullptr);
    EXPECT_EQ(GameEvents::last.ev, "quest");
    EXPECT_NE(GameEvents::last.param.find(";done;" + std::string(c.who) + ";"), std::string::npos);
    Step();
    EXPECT_EQ(TextOf(f->coinsLabel), "0");
    EXPECT_EQ(TextOf(f->gemsLabel), std::to_string(gems));
    Frames(150);
    EXPECT_EQ(TextOf(f->coinsLabel), std::to_string(c.stars));
    EXPECT_EQ(TextOf(f->gemsLabel), std::to_string(gems + c.gems));
    EXPECT_FALSE(served);  // gone (a new customer may be the same character)
    EXPECT_EQ(story.completed, c.storyCharacter ? 1 : 0);
    EXPECT_EQ(Backend::GetInt(std::string(c.who) + "_order"), c.storyCharacter ? 0 : 1);
    EXPECT_EQ(story.tasksOpened, c.stars);
    if (c.stars) {
      // The tasks window spends the star: to the location, the step plays.
      story.onApplied();
      EXPECT_EQ(f->mode, 1);
      EXPECT_EQ(story.paid, 1);
    }
    GameObject::DestroyImmediate(f->gameObject());
    GameObject::DestroyImmediate(backend->gameObject());
    story.Remove();
  }
}

TEST_F(RewardsTest, OneBoardItemNeverServesTwoCardsAndAServedCardIsNeverReadyAgain) {
  Backend::SetInt("Lvl", 3);
  Build();
  Config("BasicCustomers", "grocer,optic_1;tourist,optic_1");
  ChapterLoaded();
  CustomerSlot* grocer = CardOf("grocer");
  CustomerSlot* tourist = CardOf("tourist");
  ASSERT_TRUE(grocer && tourist);
  Put("optic_1", 20);
  Match();
  // Each card is matched on its own: both show their button.
  ASSERT_TRUE(Ready(grocer));
  ASSERT_TRUE(Ready(tourist));
  Complete(grocer);
  EXPECT_EQ(Backend::GetInt("Coins"), 1);
  // The other button, pressed before the row has been matched again, takes nothing.
  tourist->completeOrder->GetComponent<Button>()->Click();
  EXPECT_EQ(Backend::GetInt("Coins"), 1);
  EXPECT_EQ(Backend::GetInt("OrderId"), 1);
  EXPECT_FALSE(tourist->happy);
  Step();
  EXPECT_FALSE(Ready(tourist));
  // A new item of the kind serves the tourist, never the grocer being served.
  Put("optic_1", 21);
  Match();
  EXPECT_FALSE(Ready(grocer));
  EXPECT_TRUE(Ready(tourist));
  grocer->completeOrder->GetComponent<Button>()->Click();
  EXPECT_EQ(Backend::GetInt("Coins"), 1);
  EXPECT_NE(f->TileAt(21), nullptr);
}

TEST_F(RewardsTest, AStoryCardOrderingTwoItemsTakesBothOrNothing) {
  Build();
  OnlyStory("anna");
  story.cost = std::vector<std::string>{"optic_1", "optic_2"};
  ChapterLoaded();
  CustomerSlot* card = Cards().at(0);
  Tile* one = Put("optic_1", 20);
  Put("optic_2", 21);
  Match();
  ASSERT_TRUE(Ready(card));
  // The first order's item went since the row was matched.
  f->DestroyTile(one);
  Complete(card);
  EXPECT_EQ(Backend::GetInt("Coins"), 0);
  EXPECT_EQ(story.completed, 0);
  EXPECT_NE(f->TileAt(21), nullptr);
  EXPECT_FALSE(card->completing);
  Step();
  EXPECT_FALSE(Ready(card));
  Put("optic_1", 22);
  Match();
  Complete(card);
  EXPECT_EQ(Items(), 0);
  EXPECT_EQ(Backend::GetInt("Coins"), 1);
  Frames(150);
  EXPECT_TRUE(Cards().empty());  // the mission is served: nothing more to order
}

TEST_F(RewardsTest, ACardThatGoesDuringItsFlightsLeavesTheCountersRight) {
  Build();
  OnlyStory("anna");
  story.cost = std::vector<std::string>{"optic_1"};
  ChapterLoaded();
  Put("optic_1", 20);
  Match();
  Complete(Cards().at(0));
  // The mission ends before the item has reached the card.
  links::customers->DeleteCollectables();
  EXPECT_TRUE(Cards().empty());
  Frames(150);
  EXPECT_EQ(Backend::GetInt("Coins"), 1);
  EXPECT_EQ(TextOf(f->coinsLabel), "1");
  EXPECT_EQ(topBar()->heldStars, 0);
}

TEST_F(RewardsTest, CoinOrdersOnAnEventBoardPayIntoTheOneGemsKey) {
  Backend::SetInt("Lvl", 3);
  Backend::SetInt("fairLvl", 3);
  Build(true, "fair");
  Config("fairBasicCustomers", "postman,optic_1");
  ChapterLoaded();
  CustomerSlot* card = CardOf("postman");
  ASSERT_NE(card, nullptr);
  const int gems = Backend::GetInt("Gems");
  Put("optic_1", 20);
  Match();
  Complete(card);
  EXPECT_EQ(Backend::GetInt("Gems"), gems + 1);
  EXPECT_FALSE(Backend::HasKey("fairGems"));
  EXPECT_EQ(Backend::GetInt("fairOrderId"), 1);
  EXPECT_FALSE(Backend::HasKey("OrderId"));
}

TEST_F(RewardsTest, TheRowIsStoredOnEveryChangeAndRestoredCardByCard) {
  Backend::SetInt("Lvl", 3);
  Build();
  OnlyStory("anna");
  story.cost = std::vector<std::string>{"shelf_1"};
  Config("BasicCustomers", "grocer,optic_1;postman,optic_2;tourist,optic_3");
  ChapterLoaded();
  EXPECT_EQ(Row(), "anna,shelf_1;grocer,optic_1;postman,optic_2;tourist,optic_3;");
  Put("optic_1", 20);
  Match();
  Complete(CardOf("grocer"));
  // Served: gone from the stored row before it has left the screen.
  EXPECT_EQ(Row(), "anna,shelf_1;postman,optic_2;tourist,optic_3;");
  Frames(150);
  auto cards = Cards();
  ASSERT_EQ(cards.size(), 4u);
  const std::string newcomer = Who(cards[3]);
  const std::string newOrder = Orders(cards[3]).at(0);
  EXPECT_EQ(Row(), "anna,shelf_1;postman,optic_2;tourist,optic_3;" + newcomer + "," + newOrder + ";");

  Restart();
  OnlyStory("anna");
  // The story's customer comes back with its chapter; the others card by card.
  cards = Cards();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(Who(cards[0]), "postman");
  EXPECT_EQ(Orders(cards[0]), (std::vector<std::string>{"optic_2"}));
  EXPECT_EQ(Who(cards[1]), "tourist");
  EXPECT_EQ(Orders(cards[1]), (std::vector<std::string>{"optic_3"}));
  EXPECT_EQ(Who(cards[2]), newcomer);
  EXPECT_EQ(Orders(cards[2]), (std::vector<std::string>{newOrder}));
  ChapterLoaded();
  EXPECT_EQ(Who(Cards().at(0)), "anna");
  EXPECT_EQ(Cards().size(), 4u);
}

TEST_F(RewardsTest, DamagedStoredEntriesAreSkippedOrGetNewOrders) {
  Backend::SetInt("Lvl", 3);
  Backend::SetString("Customers", ",optic_1;grocer,nope;grocer,optic_1;porter,,optic_2;anna,optic_1;");
  Build();
  auto cards = Cards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(Who(cards[0]), "grocer");
  EXPECT_EQ(cards[0]->orders.size(), 1u);  // an unknown item: a new order
  EXPECT_EQ(Who(cards[1]), "porter");
  ASSERT_EQ(cards[1]->orders.size(), 2u);
  EXPECT_EQ(Orders(cards[1])[1], "optic_2");
  EXPECT_TRUE(Log::Contains("names no character"));
}

TEST_F(RewardsTest, ACloudRestoreReplacesTheRowInMemory) {
  Backend::SetInt("Lvl", 3);
  Build();
  ChapterLoaded();
  ASSERT_EQ(Cards().size(), 4u);
  Put("optic_1", 20);
  Match();
  // The cloud copy's store: another board and another row.
  Backend::SetString("Board", "0,0,optic_2,0,0,;");
  Backend::SetString("Customers", "porter,optic_2;");
  ASSERT_TRUE(links::board);
  links::board->ReloadFromStore();
  auto cards = Cards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(Who(cards[0]), "porter");
  EXPECT_EQ(f->TileAt(20), nullptr);
  Frames(2);
  // The row fills up again from there.
  EXPECT_EQ(Cards().size(), 4u);
  EXPECT_EQ(Who(Cards()[0]), "porter");
  Match();
  EXPECT_TRUE(Ready(Cards()[0]));
}

TEST_F(RewardsTest, WithoutAnAdvertTheReviewRequestComesOnceAtItsOrder) {
  Build();
  Backend::SetInt("OrderId", 19);
  customers->NextOrder();
  EXPECT_FALSE(MessageBox::Shown());
  Backend::SetInt("OrderId", 20);
  customers->NextOrder();
  EXPECT_TRUE(MessageBox::Shown());
  EXPECT_EQ(Backend::GetInt("Review"), 1);
  Frames(60);
  MessageBox::instance->cancel->Click();
  Frames(60);
  customers->NextOrder();
  EXPECT_FALSE(MessageBox::Shown());
}

TEST_F(RewardsTest, WowShowsOnePictureThatGrowsAndHidesAfterASecond) {
  Build();
  customers->Wow();
  int shown = 0;
  GameObject* wow = nullptr;
  for (auto& w : f->vowels)
    if (w->activeSelf()) {
      ++shown;
      wow = w.get();
    }
  ASSERT_EQ(shown, 1);
  Frames(30);
  EXPECT_GT(wow->localScale.x, 0.9f);
  EXPECT_FLOAT_EQ(wow->GetComponent<CanvasGroup>()->alpha, 1);
  Frames(40);
  EXPECT_FALSE(wow->activeSelf());
  EXPECT_EQ(customers->GetCaseReward(), 20);
}

}  // namespace
}  // namespace mc
