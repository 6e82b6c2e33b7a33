// Board-screen benchmark: one frame of the whole built screen (bars, panel,
// hints, windows) with a full board, a selected item shown in the panel and
// a hint pair pulsing (goal: 50 us or less); and the same frame when the
// hint search runs in it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "engine/ui/ui.h"
#include "bench/common/headless_game.h"
#include "game/board/field_cell.h"
#include "game/board/game_field.h"
#include "game/screens/board_screen_builder.h"
#include "game/board/tile.h"
#include "game/services/backend.h"

namespace mc {
namespace {

struct FullScreen : bench::HeadlessGame {
  GameField* field = nullptr;

  FullScreen() {
    engine->scenes().Register("game", [this](Scene& s) { field = BuildBoardScreen(s).field; });
    engine->scenes().LoadScene("game");
    for (int i = 0; i < 10; ++i) engine->Step(1.0 / 60);
    // Pairs of equal items everywhere, so the search has work and a pair pulses.
    const char* names[] = {"bag_1", "bag_1", "optic_1", "optic_1", "bag_2", "optic_2", "bag_5"};
    for (int i = 0; i < GameField::kCells; ++i)
      if (!field->Cell(i)->tile()) field->Spawn(field->FindTile(names[i % 7]), field->Cell(i), i % 11 == 3);
    field->Tap(field->Cell(10));
    for (int i = 0; i < 120; ++i) engine->Step(1.0 / 60);
  }
};

void BM_BoardScreenFrame(benchmark::State& state) {
  FullScreen s;
  for (auto _ : state) s.engine->Step(1.0 / 60);
  state.counters["components"] = static_cast<double>(s.engine->componentCount());
}
BENCHMARK(BM_BoardScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_BoardScreenFrameWithHintSearch(benchmark::State& state) {
  FullScreen s;
  for (auto _ : state) {
    state.PauseTiming();
    s.field->UpdateHints(1);
    s.engine->Advance(59.0 / 60.0);
    state.ResumeTiming();
    s.engine->Step(1.0 / 60);
  }
}
BENCHMARK(BM_BoardScreenFrameWithHintSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mc

BENCHMARK_MAIN();
