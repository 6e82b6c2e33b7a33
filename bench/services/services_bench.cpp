// Store benchmark: SetInt with 300 mirrored keys, the serialised mirror
// rebuilt and written on every call (goal: 10 us or less per call).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "game/services/backend.h"

namespace mc {
namespace {

void BM_SetIntWith300MirroredKeys(benchmark::State& state) {
  Log::SetEcho(false);
  Platform platform;
  platform.FillHeadless();
  Platform::Set(&platform);
  Backend::ResetProcessState();
  Engine engine;
  Backend::SetInt("Tutorial", -1);
  // Keys of the shapes the game writes: item flags, counters, a board text.
  for (int i = 0; Backend::playerPrefs->size() < 300; ++i)
    Backend::SetInt("Founditem_" + std::to_string(i) + "_lvl", i);
  std::string board;
  for (int i = 0; i < 63; ++i) board += std::to_string(i % 7) + "," + std::to_string(i / 7) + ",bag_3,0,0,;";
  Backend::SetString("Board", board);
  int v = 0;
  for (auto _ : state) Backend::SetInt("Energy", ++v);
  state.counters["mirrored_keys"] = static_cast<double>(Backend::playerPrefs->size());
  state.counters["mirror_bytes"] =
      static_cast<double>(platform.prefs->GetString("PlayerPrefs", "").size());
  Platform::Set(nullptr);
}
BENCHMARK(BM_SetIntWith300MirroredKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mc

BENCHMARK_MAIN();
