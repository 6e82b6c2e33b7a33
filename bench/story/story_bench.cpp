// Story benchmarks: loading a generated chapter of 2,000 lines (goal: under
// 5 ms), a chapter function of 100,000 instant commands (time per command;
// the native stack does not grow), one runner frame while 20 characters
// walk (goal: under 20 us), and a function of 100,000 SetActive in a
// location, each writing a restore entry (goal: under 0.2 s; the entries
// replace each other and go to the store in one write), alone and each in a
// Parallel group of its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/common/headless_game.h"
#include "game/story/script_parser.h"
#include "game/world/location.h"
#include "game/world/scene_registry.h"

namespace mc {
namespace {

// A chapter as an author writes one: records, missions and step functions
// full of commands, about `lines` lines in all.
std::string GeneratedChapter(int lines) {
  std::string s = R"(
function CreateChapter(df)
  return df:Chapter(0, 0, 'title', {df:Character('vesperin', 'n'), df:Character('anna', 'a')},
    {df:Location('office', {'office'})}, {df:KeyPointPage(0, 'kp', {})}, df:Newspaper('n', 't', 'a', 'w'), {})
end
function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
function PrepareLocation() end
function StartInvestigation() end
function InvestigationStarted() end
)";
  int written = 10;
  int mission = 0;
  std::string missions;
  while (written < lines) {
    ++mission;
    missions += "    df:Mission(" + std::to_string(mission - 1) + ", 'm" + std::to_string(mission) +
                "', {}, {df:SimpleAction(), df:ActionWithTimer(60, 'x')}, 2, {'optic_3'}, {df:Speech({'a', 'b'})}),\n";
    for (int k = 0; k < 2; ++k) {
      s += "function ApplyMission" + std::to_string(mission) + "Action" + std::to_string(k) + "()\n";
      s += "  StartDialog()\n";
      for (int i = 0; i < 6; ++i)
        s += "  Say('anna', 'default', 'line_" + std::to_string(i) + "', 'vesperin', '', '', '', false, false)\n";
      s += "  EndDialog()\n  Parallel(function()\n    Walk('anna', 'office_desk', 1, true)\n"
           "    MoveCamera('anna', 1, 0, 0, false)\n  end)\n  SetActive('door', false)\n  Delay(0.5)\nend\n";
      written += 16;
    }
    written += 1;
  }
  s += "function CreateInvestigation(df)\n  return df:Investigation(1, {\n" + missions + "  })\nend\n";
  return s;
}

struct StoryBench : bench::HeadlessGame {
  ScriptParser* runner = nullptr;
  explicit StoryBench(const std::string& chapter) {
    GameObject* o = GameObject::Create("ScriptParser");
    runner = o->AddComponent<ScriptParser>();
    runner->chapters.push_back({chapter, "generated.lua", {}, ""});
    runner->Init();
    runner->chapterStarted = true;
  }
};

void BM_LoadChapter2000Lines(benchmark::State& state) {
  const std::string text = GeneratedChapter(2000);
  StoryBench b(text);
  std::int64_t lines = 0;
  for (char c : text) lines += c == '\n';
  for (auto _ : state) {
    b.runner->LoadCurrentChapter();
    benchmark::DoNotOptimize(b.runner->investigationData);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["missions"] = b.runner->GetMaxMissions();
}
BENCHMARK(BM_LoadChapter2000Lines)->Unit(benchmark::kMillisecond);

void BM_InstantCommands100k(benchmark::State& state) {
  StoryBench b("");
  b.runner->script->Run("function F() for i = 1, 100000 do Delay(0) end end", "instant.lua");
  for (auto _ : state) {
    bool ended = false;
    b.runner->RunFunc("F", [&ended] { ended = true; });
    if (!ended) state.SkipWithError("the frame did not end inside its call");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  state.counters["ns_per_command"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantCommands100k)->Unit(benchmark::kMillisecond);

// The office with 20 copies of a walking character, each walking between two
// points for as long as the benchmark runs: one runner frame (the whole
// engine frame: the runner's frames and waits, the walkers, the state
// machines and clips, the camera).
// A chapter in the office.
const char* kOfficeChapter = R"(
    function CreateChapter(df) return df:Chapter(0, 0, 't', {}, {}, {}, nil, {}) end
    function CreateInvestigation(df) return df:Investigation(1, {}) end
    function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
    function PrepareLocation() ChangeLocation('office') end
    function StartInvestigation() end)";

// The office loaded under the runner, through the chapter's PrepareLocation.
bool LoadOffice(StoryBench& b) {
  SceneManager& scenes = b.engine->scenes();
  scenes.Register("startup", [](Scene&) {});
  scenes.Register("game", [](Scene&) {});
  LocationScenes::Register(scenes, MC_CONTENT_DIR);
  b.runner->chapterStarted = false;
  for (int i = 0; i < 150 && !Location::Current(); ++i) b.engine->Step(1.0 / 60);
  return Location::Current() != nullptr;
}

void RunEntries(benchmark::State& state, const char* function) {
  StoryBench b(kOfficeChapter);
  if (!LoadOffice(b)) {
    state.SkipWithError("no office");
    return;
  }
  b.runner->script->Run(function, "entries.lua");
  std::int64_t count = 0;
  for (auto _ : state) {
    bool ended = false;
    b.runner->RunFunc("F", [&ended] { ended = true; });
    if (!ended) state.SkipWithError("the frame did not end inside its call");
    count = Backend::GetInt("chapter00_" + std::to_string(b.engine->scenes().BuildIndexOf("office")) + "_state_count");
  }
  state.counters["entries_stored"] = static_cast<double>(count);
}

void BM_SetActive100k(benchmark::State& state) {
  RunEntries(state, R"(
    local names = {'rug', 'desk', 'lamp', 'cabinet', 'plant'}
    function F() for i = 1, 100000 do SetActive(names[i % 5 + 1], i % 2 == 0) end end)");
}
BENCHMARK(BM_SetActive100k)->Unit(benchmark::kMillisecond);

void BM_ParallelSetActive100k(benchmark::State& state) {
  RunEntries(state, R"(
    local names = {'rug', 'desk', 'lamp', 'cabinet', 'plant'}
    function F()
      for i = 1, 100000 do Parallel(function() SetActive(names[i % 5 + 1], i % 2 == 0) end) end
    end)");
}
BENCHMARK(BM_ParallelSetActive100k)->Unit(benchmark::kMillisecond);

void BM_RunnerFrame20Walkers(benchmark::State& state) {
  StoryBench b(R"(
    function CreateChapter(df) return df:Chapter(0, 0, 't', {}, {}, {}, nil, {}) end
    function CreateInvestigation(df) return df:Investigation(1, {}) end
    function CreateInteractiveEnvironment(df) return df:InteractiveEnvironment({}) end
    function PrepareLocation() ChangeLocation('office') end
    function StartInvestigation() end)");
  SceneManager& scenes = b.engine->scenes();
  scenes.Register("startup", [](Scene&) {});
  scenes.Register("game", [](Scene&) {});
  LocationScenes::Register(scenes, MC_CONTENT_DIR);
  b.runner->chapterStarted = false;
  // The scene change goes through the service object: a second, then the load.
  for (int i = 0; i < 150 && !Location::Current(); ++i) b.engine->Step(1.0 / 60);
  Location* office = Location::Current();
  GameObject* anna = office ? office->gameObject()->FindChild("anna") : nullptr;
  if (!anna) {
    state.SkipWithError("no office with anna");
    return;
  }
  for (int i = 0; i < 20; ++i) GameObject::Instantiate(*anna, anna->parent())->name = "walker" + std::to_string(i);
  b.runner->registry()->Rebuild();
  b.runner->script->Run(R"(
    function Back()
      Parallel(function()
        for i = 0, 19 do Walk('walker' .. i, i % 2 == 0 and 'office_window' or 'office_door', 1, true) end
      end)
      Parallel(function()
        for i = 0, 19 do Walk('walker' .. i, i % 2 == 0 and 'office_door' or 'office_window', 1, true) end
      end)
    end)", "walkers.lua");
  b.runner->RunFunc("Back");
  long restarts = 0;
  for (auto _ : state) {
    b.engine->Step(1.0 / 60);
    if (!b.runner->IsBusy()) {
      b.runner->RunFunc("Back");
      ++restarts;
    }
  }
  state.counters["restarts"] = static_cast<double>(restarts);
}
BENCHMARK(BM_RunnerFrame20Walkers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mc

BENCHMARK_MAIN();
