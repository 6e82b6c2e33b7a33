// Replay benchmark: a 10-minute session of the game, recorded headless,
// played again from its file as `mergecase --replay FILE` plays it (the file
// read and checked, the game built, every frame played and checked, the
// final store and scene tree compared).
//
//   bench_replay
// Goal: a 10-minute session replays in under 0.5 s.
//
// The session is a player's: it taps generators, drags items over the
// board, opens and closes windows and waits, 36,000 frames of 1/60 s in all.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

#include "app/mergecase/app.h"
#include "engine/core/log.h"
#include "game/services/backend.h"

namespace mc {
namespace {

namespace fs = std::filesystem;

const std::string& Folder() {
  static const std::string dir = (fs::temp_directory_path() / ("mergecase-bench-replay-" + std::to_string(::getpid()))).string();
  return dir;
}

// Records the session once; returns its replay file.
const std::string& Recording() {
  static const std::string file = [] {
    fs::remove_all(Folder());
    AppOptions o;
    o.headless = true;
    o.dataDir = Folder() + "/played";
    o.seed = 17;
    o.skipTutorial = true;
    o.clock = DateTime::FromCivil(2026, 12, 23, 9, 0, 0, DateTimeKind::Local);
    std::string path;
    Backend::ResetProcessState();
    {
      App app(o);
      if (!app.Init()) return std::string();
      Automation& a = app.automation();
      a.Run("set chapter00_start 1");
      a.Run("wait 3");
      for (int i = 0; app.engine().unscaledTime < 596; ++i) {
        const int cell = (i * 5) % 63, to = (i * 11 + 3) % 63;
        a.Run("tap GameField/Board/Field/" + std::to_string(cell));
        a.Run("drag GameField/Board/Field/" + std::to_string(cell) + " GameField/Board/Field/" + std::to_string(to));
        if (i % 10 == 0) a.Run("tap GameField/BottomBar/play");
        if (i % 7 == 0) a.Run("key back");
        a.Run("wait 3");
      }
      a.Run("wait " + std::to_string(600 - app.engine().unscaledTime));
      path = app.recorder()->path();
    }
    Backend::ResetProcessState();
    return path;
  }();
  return file;
}

void BM_ReplayTenMinutes(benchmark::State& state) {
  Log::SetEcho(false);
  const std::string& file = Recording();
  if (file.empty()) {
    state.SkipWithError("the session could not be recorded");
    return;
  }
  std::uint64_t frames = 0;
  for (auto _ : state) {
    Backend::ResetProcessState();
    AppOptions o;
    o.replay = file;
    o.headless = true;
    App app(o);
    if (!app.Init()) {
      state.SkipWithError("the replay was refused");
      return;
    }
    std::cout.setstate(std::ios::failbit);  // its report lines
    const int code = app.Run();
    std::cout.clear();
    if (code != 0) {
      state.SkipWithError("the replay did not match its recording");
      return;
    }
    frames = app.engine().frameCount;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["game_seconds"] = static_cast<double>(frames) / 60.0;
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_ReplayTenMinutes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace mc

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(mc::Folder());
  return 0;
}
