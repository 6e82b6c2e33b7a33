// Seeded random play on a busy board: taps, drags, served orders and
// character windows in any order. After every burst, once the board has
// settled, the row, the board, the store and the balances must agree.
#include <algorithm>
#include <set>

#include "customers_test_support.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"

namespace mc {
namespace {

class RandomPlay : public testing::CustomersTest, public ::testing::WithParamInterface<int> {};

TEST_P(RandomPlay, TheRowTheStoreAndTheBalancesStayConsistent) {
  Random::Seed(static_cast<std::uint64_t>(GetParam()));
  beforeBuild = [] {
    Backend::SetInt("Lvl", 4);
    Backend::SetString("Board", "3,4,gen_1,0,50,;1,1,shelf_5,0,20,;5,7,camera_2,0,10,;");
  };
  Build();
  story.cost = std::vector<std::string>{"optic_2", "optic_1"};
  story.onNextMission = [this] {
    story.cost = std::vector<std::string>{Random::Range(0, 2) ? "optic_3" : "shelf_1"};
    links::customers->DeleteCollectables();
    links::customers->NextOrder();
  };
  ChapterLoaded();
  const int gems = Backend::GetInt("Gems");
  for (int burst = 0; burst < 40; ++burst) {
    for (int k = 0; k < 25; ++k) {
      const int a = Random::Range(0, GameField::kCells), b = Random::Range(0, GameField::kCells);
      const int generators[] = {31, 8, 54};
      switch (Random::Range(0, 6)) {
        case 0: {
          const int g = generators[Random::Range(0, 3)];
          TapCell(g);
          TapCell(g);
          break;
        }
        case 1: TapCell(a); break;
        case 2: DragCells(a, b); break;
        case 3: {
          auto cards = Cards();
          if (!cards.empty()) {
            CustomerSlot* c = cards[Random::Range(0, static_cast<int>(cards.size()))];
            if (Ready(c)) c->completeOrder->GetComponent<Button>()->Click();
          }
          break;
        }
        case 4:
          if (story.onApplied) {
            auto ev = std::move(story.onApplied);
            story.onApplied = nullptr;
            ev();
            f->Play();
          }
          break;
        default: Frames(Random::Range(1, 40)); break;
      }
    }
    // The burst ends with a drop still in the air, every eighth burst with
    // no other item of its kind on the board (every generator here drops
    // optic_1): the matching must see it once it has landed, with nothing
    // else changing the board after it.
    if (burst % 8 == 7) f->RemoveTileFromBoard("optic_1");
    Frames(2);
    for (int i = 0; i < GameField::kCells; ++i) {
      Tile* g = f->TileAt(i);
      if (!g || !g->energy || g->currentEnergy < 1 || g->InBubble()) continue;
      Backend::SetInt("Energy", std::max(Backend::GetInt("Energy", 0), 1));
      TapCell(i);
      TapCell(i);
      break;
    }
    Frames(150);  // every flight and fade is over
    SCOPED_TRACE("burst " + std::to_string(burst));
    // The stored row is the row, card for card in the screen's order.
    std::vector<std::string> row;
    std::set<const SpriteCharacter*> seen;
    int story = 0;
    // Every card whose ordered items all lie on the board (outside bubbles,
    // one each) shows its serve button, and no other card does.
    std::multiset<std::string> onBoard;
    for (int i = 0; i < GameField::kCells; ++i)
      if (Tile* t = f->TileAt(i); t && !t->InBubble()) onBoard.insert(t->gameObject()->name);
    for (CustomerSlot* c : Cards()) {
      std::multiset<std::string> left = onBoard;
      bool all = !c->orders.empty();
      for (const auto& o : c->orders) {
        auto at = left.find(o->gameObject()->name);
        if (at == left.end()) {
          all = false;
          break;
        }
        left.erase(at);
      }
      EXPECT_EQ(Ready(c), all) << Who(c) << " orders " << Orders(c).size() << " items";
    }
    for (CustomerSlot* c : Cards()) {
      ASSERT_TRUE(c->character);
      EXPECT_TRUE(seen.insert(c->character.get()).second) << "two cards of " << Who(c);
      EXPECT_LE(c->orders.size(), c->slots.size());
      EXPECT_FALSE(c->completing) << "a served card stayed";
      story += c->IsStoryCard();
      std::string entry = Who(c);
      for (std::size_t i = 0; i < c->orders.size() && i < 2; ++i) entry += "," + c->orders[i]->gameObject()->name;
      row.push_back(entry);
    }
    EXPECT_LE(story, 1);
    EXPECT_EQ(text::Split(Backend::GetString("Customers"), ';'), row);
    EXPECT_GE(Backend::GetInt("Coins"), 0);
    EXPECT_GE(Backend::GetInt("Gems"), gems);
    EXPECT_EQ(topBar()->heldStars, 0);
    EXPECT_EQ(topBar()->heldGems, 0);
  }
  EXPECT_GT(Backend::GetInt("OrderId"), 0) << "no order was ever served";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlay, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace mc
