// Customers benchmarks, on the whole board screen built from the sample
// content with a full board (every cell holds an item) and a full customers
// row (the most cards the level allows) whose every order lies on the board:
//   - one board-screen frame (goal: still 50 us or less);
//   - a frame that re-matches the orders (the update-orders frame: matching,
//     checkmarks, hints scheduled, the board saved);
//   - the matching of every card against the board alone (goal: 5 us or less).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/common/headless_game.h"
#include "game/board/field_cell.h"
#include "game/board/game_field.h"
#include "game/screens/board_screen_builder.h"
#include "game/board/tile.h"
#include "game/common/links.h"
#include "game/customers/customer_slot.h"
#include "game/customers/customers.h"
#include "game/customers/sprite_character.h"

namespace mc {
namespace {

// The story as the row sees it: a mission of three items, so the story's
// card is there too.
struct Story : links::StoryLink {
  Story() { links::story.Bind(this); }
  ~Story() override { links::story.Unbind(this); }
  std::string ChapterId() const override { return "chapter01"; }
  std::optional<std::vector<std::string>> StoryOrders() const override {
    return std::vector<std::string>{"optic_2", "shelf_2", "book_1"};
  }
};

struct FullRow : bench::HeadlessGame {
  Story story;
  GameField* field = nullptr;
  Customers* customers = nullptr;

  FullRow() {
    Backend::SetInt("Lvl", 9);
    Backend::SetInt("Exp", 100);
    engine->scenes().Register("game", [this](Scene& s) { field = BuildBoardScreen(s).field; });
    engine->scenes().LoadScene("game");
    for (int i = 0; i < 5; ++i) engine->Step(1.0 / 60);
    customers = field->GetComponent<Customers>();
    links::customers->InitCustomers();
    // Every order on the board, the rest of the board filled with items no
    // card asks for (pairs, so the hint search has work too).
    std::vector<std::string> wanted;
    for (CustomerSlot* card : customers->Cards())
      for (auto& o : card->orders) wanted.push_back(o->gameObject()->name);
    const char* others[] = {"crate_1", "key_5", "key_5", "film_5", "film_5", "bag_5"};
    int next = 0;
    for (int i = 0; i < GameField::kCells; ++i) {
      if (field->Cell(i)->tile()) continue;
      const std::string name = next < static_cast<int>(wanted.size()) ? wanted[next] : others[i % 6];
      ++next;
      field->Spawn(field->FindTile(name), field->Cell(i), false);
    }
    field->SetUpdateOrders();
    for (int i = 0; i < 180; ++i) engine->Step(1.0 / 60);
  }
  int Ready() {
    int n = 0;
    for (CustomerSlot* card : customers->Cards()) n += card->OrderCompleted();
    return n;
  }
};

void Counters(benchmark::State& state, FullRow& s) {
  state.counters["cards"] = static_cast<double>(s.customers->Cards().size());
  state.counters["ready"] = s.Ready();
  int items = 0;
  for (int i = 0; i < GameField::kCells; ++i) items += s.field->TileAt(i) != nullptr;
  state.counters["items"] = items;
}

void BM_BoardScreenFrameWithFullCustomersRow(benchmark::State& state) {
  FullRow s;
  for (auto _ : state) s.engine->Step(1.0 / 60);
  Counters(state, s);
}
BENCHMARK(BM_BoardScreenFrameWithFullCustomersRow)->Unit(benchmark::kMicrosecond);

void BM_BoardScreenFrameThatMatchesTheOrders(benchmark::State& state) {
  FullRow s;
  for (auto _ : state) {
    s.field->SetUpdateOrders();
    s.engine->Step(1.0 / 60);
  }
  Counters(state, s);
}
BENCHMARK(BM_BoardScreenFrameThatMatchesTheOrders)->Unit(benchmark::kMicrosecond);

void BM_OrderMatchingOnAFullBoard(benchmark::State& state) {
  FullRow s;
  for (auto _ : state) s.customers->UpdateOrders();
  Counters(state, s);
}
BENCHMARK(BM_OrderMatchingOnAFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mc

BENCHMARK_MAIN();
