// Board benchmarks: Save() + Load() of a full board (goal: 50 us or less),
// also with the built-in configuration in force as in the game, and one
// frame of a full board whose items animate (goal: 30 us or less).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/device/headless.h"
#include "engine/ui/ui.h"
#include "bench/common/headless_game.h"
#include "game/screens/board_builder.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"

namespace mc {
namespace {

// A running board screen core with every cell filled: generators (some
// recharging), locked items and plain items of the built-in catalogue.
struct FullBoard : bench::HeadlessGame {
  GameField* field = nullptr;

  explicit FullBoard(bool withConfig = false) {
    if (withConfig) {
      std::ifstream in(std::string(MC_CONTENT_DIR) + "/config/config.txt");
      std::stringstream text;
      text << in.rdbuf();
      backend->remoteConfig = Backend::GetConfigFromString(text.str());
    }
    BoardCore core = BuildBoardCore();
    field = core.field;
    engine->Step(1.0 / 60);
    const char* names[] = {"bag_5", "optic_1", "optic_2", "book_3", "shelf_6", "key_2", "set_1_2",
                           "camera_2", "photo_1", "safe_1", "crate_1"};
    for (int i = 0; i < GameField::kCells; ++i) {
      Tile* t = field->Spawn(field->FindTile(names[i % 11]), field->Cell(i), i % 9 == 4);
      if (t && t->maxEnergy > 0 && i % 2 == 0) {
        t->currentEnergy = 0;
        t->rechargeEnd = Backend::currentTime().AddMinutes(5 + i).ToStamp();
        t->StartRecharge();
      }
    }
    for (int i = 0; i < 30; ++i) engine->Step(1.0 / 60);
  }
  void Clear() {
    for (auto& c : field->field)
      if (Tile* t = c->tile()) GameObject::DestroyImmediate(t->gameObject());
  }
};

void SaveLoad(benchmark::State& state, bool withConfig) {
  FullBoard b(withConfig);
  for (auto _ : state) {
    b.field->Save();
    state.PauseTiming();
    b.Clear();
    // A frame between restarts, as in the game: the engine drops the slots
    // of the destroyed items instead of growing its tables for ever.
    b.engine->Step(1.0 / 60);
    state.ResumeTiming();
    b.field->Load();
  }
  benchmark::DoNotOptimize(b.field->BoardText());
}

void BM_SaveLoadFullBoard(benchmark::State& state) { SaveLoad(state, false); }
BENCHMARK(BM_SaveLoadFullBoard)->Unit(benchmark::kMicrosecond);

void BM_SaveLoadFullBoardWithConfig(benchmark::State& state) { SaveLoad(state, true); }
BENCHMARK(BM_SaveLoadFullBoardWithConfig)->Unit(benchmark::kMicrosecond);

void BM_FrameFullBoardAnimating(benchmark::State& state) {
  FullBoard b;
  int frame = 0;
  for (auto _ : state) {
    // Keep pulses and the pop-in running: every frame a few items jelly or hint.
    state.PauseTiming();
    for (int k = 0; k < 4; ++k) {
      Tile* t = b.field->TileAt((frame * 4 + k) % GameField::kCells);
      if (t) (k % 2 ? t->Hint() : t->Jelly());
    }
    ++frame;
    state.ResumeTiming();
    b.engine->Step(1.0 / 60);
  }
}
BENCHMARK(BM_FrameFullBoardAnimating)->Unit(benchmark::kMicrosecond);

// The save alone, for comparison.
void BM_SaveOnly(benchmark::State& state) {
  FullBoard b;
  for (auto _ : state) b.field->Save();
}
BENCHMARK(BM_SaveOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mc

BENCHMARK_MAIN();
