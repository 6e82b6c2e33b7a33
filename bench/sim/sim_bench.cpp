// How many game seconds a bot plays in a second of CPU time, three ways:
//   - the sample story, start to end (it asks for no waiting: a bot serves
//     its whole story in 5 to 15 game minutes at a player's pace of one
//     action a game second, and every action plays its flights and fades in
//     frames of 1/60 s);
//   - a game day past the story, where energy runs out and the bot waits
//     for it as a player does (the economy's steady state);
//   - a day of `idle` alone on a settled board (the quick wait itself).
// bench/sim/hundred_bots.sh times 100 bots of the sample story on the machine.
#include <ctime>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/mergecase/app.h"
#include "app/sim/bot_run.h"
#include "app/sim/sim_options.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/services/backend.h"

namespace {

namespace fs = std::filesystem;

double Cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

mc::sim::BotRunOptions Options(std::uint64_t seed, double hours, bool playOn) {
  const std::string dir = (fs::temp_directory_path() / ("mc-bench-sim-" + std::to_string(seed))).string();
  mc::sim::BotRunOptions o;
  o.contentDir = MC_CONTENT_DIR;
  o.configFile = std::string(MC_CONTENT_DIR) + "/config/config.txt";
  o.configName = "A";
  o.seed = seed;
  o.clock = mc::sim::DefaultStart();
  o.hours = hours;
  o.playOn = playOn;
  o.dataDir = dir + "/data";
  o.outDir = dir + "/out";
  return o;
}

void Report(benchmark::State& state, double game, double cpu, long turns) {
  state.counters["game_s_per_cpu_s"] = cpu > 0 ? game / cpu : 0;
  state.counters["game_hours"] = benchmark::Counter(game / 3600, benchmark::Counter::kAvgIterations);
  state.counters["turns"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kAvgIterations);
}

void BM_BotPlaysTheSampleStory(benchmark::State& state) {
  double game = 0, cpu = 0;
  long turns = 0;
  std::uint64_t seed = 0;
  for (auto _ : state) {
    const mc::sim::BotResult r = mc::sim::RunBot(Options(++seed, 24, false));
    if (!r.finished) state.SkipWithError("a bot did not finish the sample story");
    game += r.hours * 3600;
    cpu += r.cpuSeconds;
    turns += r.turns;
  }
  Report(state, game, cpu, turns);
}
BENCHMARK(BM_BotPlaysTheSampleStory)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BotPlaysAGameDayPastTheStory(benchmark::State& state) {
  double game = 0, cpu = 0;
  long turns = 0;
  std::uint64_t seed = 100;
  for (auto _ : state) {
    const mc::sim::BotResult r = mc::sim::RunBot(Options(++seed, 24, true));
    game += r.hours * 3600;
    cpu += r.cpuSeconds;
    turns += r.turns;
  }
  Report(state, game, cpu, turns);
}
BENCHMARK(BM_BotPlaysAGameDayPastTheStory)->Unit(benchmark::kMillisecond)->Iterations(2);

// The board after the story, energy spent: the day refills it point by point.
std::unique_ptr<mc::App> SettledBoard(const std::string& dir) {
  mc::Log::SetEcho(false);
  mc::AppOptions o;
  o.headless = true;
  o.dataDir = dir;
  o.seed = 1;
  o.skipTutorial = true;
  o.clock = mc::DateTime::FromBinary(mc::sim::DefaultStart());
  mc::Backend::ResetProcessState();
  auto app = std::make_unique<mc::App>(o);
  app->Init();
  app->automation().Run("settle 30");
  app->automation().Run("set CurrentChapter 99");
  app->automation().Run("set Energy 0");
  app.reset();
  mc::Backend::ResetProcessState();
  app = std::make_unique<mc::App>(o);
  app->Init();
  for (int i = 0; i < 100; ++i) app->automation().Run("wait 0.1");
  app->automation().Run("tap GameField/MessageBox/frame/okCenter");
  app->automation().Run("settle");
  return app;
}

void BM_IdleAGameDayOnTheBoard(benchmark::State& state) {
  const std::string dir = (fs::temp_directory_path() / "mc-bench-idle").string();
  fs::remove_all(dir);
  auto app = SettledBoard(dir);
  double game = 0, cpu = 0;
  long calls = 0;
  for (auto _ : state) {
    const double start = Cpu();
    for (double passed = 0; passed < 86400; ++calls)
      passed += mc::text::ParseDouble(app->automation().Run("idle " + std::to_string(86400 - passed)).value_or(""))
                    .value_or(86400);
    cpu += Cpu() - start;
    game += 86400;
  }
  state.counters["game_s_per_cpu_s"] = cpu > 0 ? game / cpu : 0;
  state.counters["idles"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  app.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_IdleAGameDayOnTheBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
