// bench_nav: the grid path finder against the textbook A* baseline on the
// Moving-AI maps and their scenario files, and a path on a sample location.
//
//   bench_nav [--maps=DIR] [benchmark options]
//
// The maps come from --maps, else the MC_MAPS environment variable, else the
// shared folder beside the repository; without them the map benchmarks are
// skipped and the location benchmarks still run. Each map gives one
// benchmark per finder; an iteration searches every scenario of the map.
// The finders' costs are compared scenario by scenario (the fast one's
// "mismatches" counter), and a table of totals follows the benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/headless_game.h"
#include "bench/nav/astar_baseline.h"
#include "engine/nav/grid_path_finder.h"
#include "game/world/location.h"
#include "game/world/navigation.h"
#include "game/world/scene_registry.h"

namespace mc::bench {
namespace {

struct Scenario {
  nav::GridPoint start, goal;
};

// One map with its scenarios and the figures both finders leave for the final table. The
// benchmarks write into it through a pointer, so it has to outlive them and stay at the same
// address.
struct MapSet {
  std::string name;
  nav::WalkGrid grid;
  std::vector<Scenario> scenarios;
  std::vector<double> baselineCost;  // filled by the baseline's run
  // Seconds and expanded cells are overwritten by every iteration, so they describe one pass over
  // the scenarios, not a sum of passes.
  double fastSeconds = 0, baselineSeconds = 0;
  long fastExpanded = 0, baselineExpanded = 0;
  // Stays -1 until the fast finder has been compared with baseline costs, which tells "not
  // compared" apart from "no differences".
  int mismatches = -1;
  double prepareMs = 0;
  std::size_t memory = 0;
};

// The registered benchmarks keep pointers to the elements, so nothing may be added once
// registration has begun.
std::vector<MapSet>& Maps() {
  static std::vector<MapSet> maps;
  return maps;
}

// Reads header lines in any order up to "map", then one text line per grid row. A file that cannot
// be opened yields no size and so returns false.
bool LoadMap(const std::string& path, nav::WalkGrid& grid) {
  std::ifstream in(path);
  std::string line;
  int w = 0, h = 0;
  while (std::getline(in, line)) {
    // atoi skips the blank after the keyword, so "height 512" gives 512; a missing or unreadable
    // number leaves 0 and fails the size check.
    if (line.rfind("height", 0) == 0) h = std::atoi(line.c_str() + 6);
    else if (line.rfind("width", 0) == 0) w = std::atoi(line.c_str() + 5);
    else if (line == "map") break;
  }
  if (w <= 0 || h <= 0) return false;
  grid.Resize(w, h, false);
  // Only '.' and 'G' are walkable. Rows may be short or missing: their remaining cells are not set
  // and keep what Resize gave them.
  for (int y = 0; y < h && std::getline(in, line); ++y)
    for (int x = 0; x < w && x < static_cast<int>(line.size()); ++x) grid.Set(x, y, line[x] == '.' || line[x] == 'G');
  return true;
}

// Takes the start and goal of each line whose nine columns all parse and skips the others. The
// optimal length must be present but is not kept, since costs are checked against the baseline. No
// usable line counts as failure.
bool LoadScenarios(const std::string& path, std::vector<Scenario>& out) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;  // "version 1"
  while (std::getline(in, line)) {
    std::istringstream s(line);
    int bucket, w, h, sx, sy, gx, gy;
    std::string map;
    double optimal;
    if (s >> bucket >> map >> w >> h >> sx >> sy >> gx >> gy >> optimal) out.push_back({{sx, sy}, {gx, gy}});
  }
  return !out.empty();
}

void BaselineOnMap(benchmark::State& state, MapSet* m) {
  AStarBaseline finder;
  nav::PathResult r;
  for (auto _ : state) {
    // Cleared on each pass so that entry i stays the cost of scenario i, which is how FastOnMap
    // looks it up.
    m->baselineCost.clear();
    long expanded = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const Scenario& s : m->scenarios) {
      finder.Search(m->grid, s.start, s.goal, r);
      // A real cost is 0 or more, so -1 can stand for "no path" without being mistaken for one.
      m->baselineCost.push_back(r.found ? r.cost : -1);
      expanded += r.expanded;
    }
    m->baselineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m->baselineExpanded = expanded;
  }
  state.counters["scenarios"] = static_cast<double>(m->scenarios.size());
  state.counters["expanded"] = static_cast<double>(m->baselineExpanded);
}

// The library may call this function several times while it settles on an iteration count. Each
// call prepares a new finder and overwrites the map's figures.
void FastOnMap(benchmark::State& state, MapSet* m) {
  nav::GridPathFinder finder;
  const auto p0 = std::chrono::steady_clock::now();
  // Prepared before the timed loop, so this cost appears as prepare_ms and is not part of the
  // search time.
  finder.Prepare(m->grid);
  m->prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p0).count();
  m->memory = finder.MemoryBytes();
  nav::PathResult r;
  int mismatches = 0;
  for (auto _ : state) {
    mismatches = 0;
    long expanded = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < m->scenarios.size(); ++i) {
      const Scenario& s = m->scenarios[i];
      finder.Search(m->grid, s.start, s.goal, r);
      expanded += r.expanded;
      // The tolerance absorbs rounding in sums of sqrt(2). Two failures compare as -1 with -1 and
      // agree; a path found by only one finder differs by at least 1 and is counted.
      if (i < m->baselineCost.size() && std::fabs((r.found ? r.cost : -1) - m->baselineCost[i]) > 1e-6) ++mismatches;
    }
    m->fastSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m->fastExpanded = expanded;
  }
  // If the baseline was filtered out on the command line there is nothing to compare with: the
  // table then shows -1, while the counter below shows 0.
  if (!m->baselineCost.empty()) m->mismatches = mismatches;
  state.counters["scenarios"] = static_cast<double>(m->scenarios.size());
  state.counters["expanded"] = static_cast<double>(m->fastExpanded);
  state.counters["mismatches"] = mismatches;
  state.counters["prepare_ms"] = m->prepareMs;
  state.counters["memory_MB"] = static_cast<double>(m->memory) / 1e6;
}

// ---------------------------------------------------------------- a sample location

struct SampleLocation {
  // Declared first so that the engine exists before the constructor body uses it and is destroyed
  // after the other members.
  HeadlessGame game;
  Location* location = nullptr;
  Vec3 from, to;
  std::string error;

  explicit SampleLocation(const std::string& name) {
    game.engine->scenes().Register(name, [](Scene&) {});
    game.engine->scenes().LoadScene(name);
    LocationLoadResult r = LocationLoader::BuildFile(std::string(MC_CONTENT_DIR) + "/locations", name + ".json");
    error = r.error;
    location = r.location;
    SceneRegistry reg(nullptr);
    reg.Rebuild();
    // Across the room: from the first move point to the farthest one.
    float best = -1;
    // Both loops run over all points, so this picks the pair lying farthest apart. Starting from
    // -1 lets a single point pair with itself at distance 0; with no points, from and to are left
    // as they were.
    for (auto& a : reg.movePoints)
      for (auto& b : reg.movePoints) {
        const float d = Vec3::Distance(*a->groundPosition(), *b->groundPosition());
        if (d > best) {
          best = d;
          from = *a->groundPosition();
          to = *b->groundPosition();
        }
      }
  }
};

void LocationPath(benchmark::State& state, const char* name) {
  SampleLocation s(name);
  // A location that did not load marks this benchmark as failed and returns before the loop, so
  // the remaining benchmarks still run.
  if (!s.error.empty() || !s.location || !s.location->navigation) {
    state.SkipWithError(("location " + std::string(name) + ": " + s.error).c_str());
    return;
  }
  NavigationComponent& nav = *s.location->navigation;
  std::size_t cells = 0;
  for (auto _ : state) {
    auto p = nav.GetPath(s.from, s.to);
    cells = p ? p->size() : 0;
    benchmark::DoNotOptimize(p);
  }
  NavigationData& d = *nav._data;
  state.counters["path_cells"] = static_cast<double>(cells);
  state.counters["grid_cells"] = d.width() * d.height();
  state.counters["grid_bytes"] = static_cast<double>(d.MemoryBytes());
  state.counters["finder_bytes"] = static_cast<double>(nav._pathFinder ? nav._pathFinder->MemoryBytes() : 0);
}

// The same search without the conversion to the location's node list.
void LocationSearchOnly(benchmark::State& state, const char* name) {
  SampleLocation s(name);
  if (!s.error.empty() || !s.location || !s.location->navigation) {
    state.SkipWithError("no location");
    return;
  }
  NavigationComponent& nav = *s.location->navigation;
  const nav::WalkGrid& grid = nav._data->walkGrid();
  // Converted once outside the loop, so the timing covers the grid search alone.
  const CellPos a = nav.GetNodePosition(s.from), b = nav.GetNodePosition(s.to);
  nav::GridPathFinder finder;
  AStarBaseline baseline;
  nav::PathResult r;
  // The benchmark is registered with Arg(0) for the fast finder and Arg(1) for the baseline; both
  // search the same grid between the same cells.
  const bool fast = state.range(0) == 0;
  for (auto _ : state) {
    if (fast) finder.Search(grid, {a.x, a.y}, {b.x, b.y}, r);
    else baseline.Search(grid, {a.x, a.y}, {b.x, b.y}, r);
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(fast ? "fast" : "baseline");
}

// Takes --maps= out of argv by shifting later arguments down, so the benchmark library does not
// see it: with argc 4 and the flag at 1, arguments 2 and 3 move to 1 and 2 and argc becomes 3.
std::string MapsFolder(int& argc, char** argv) {
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--maps=", 0) == 0) {
      dir = a.substr(7);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  // An empty --maps= or an empty variable counts as not given and falls through to the next
  // source.
  if (dir.empty())
    if (const char* e = std::getenv("MC_MAPS"); e && *e) dir = e;
  if (dir.empty()) dir = MC_SHARED_MAPS;
  return dir;
}

void PrintTable() {
  if (Maps().empty()) return;
  double fast = 0, base = 0;
  int mism = 0;
  std::printf("\n%-16s %9s %12s %12s %8s %12s %12s %10s %10s\n", "map", "scenarios", "fast_s", "baseline_s", "ratio",
              "fast_nodes", "base_nodes", "mismatch", "prep_ms");
  for (const MapSet& m : Maps()) {
    std::printf("%-16s %9zu %12.4f %12.4f %8.1f %12ld %12ld %10d %10.1f\n", m.name.c_str(), m.scenarios.size(),
                m.fastSeconds, m.baselineSeconds, m.fastSeconds > 0 ? m.baselineSeconds / m.fastSeconds : 0.0,
                m.fastExpanded, m.baselineExpanded, m.mismatches, m.prepareMs);
    fast += m.fastSeconds;
    base += m.baselineSeconds;
    // The clamp keeps a map that was not compared, at -1, from cancelling a real mismatch in the
    // total.
    mism += std::max(0, m.mismatches);
  }
  std::printf("%-16s %9s %12.4f %12.4f %8.1f %12s %12s %10d\n", "total", "", fast, base, fast > 0 ? base / fast : 0.0,
              "", "", mism);
}

}  // namespace
}  // namespace mc::bench

int main(int argc, char** argv) {
  using namespace mc::bench;
  namespace fs = std::filesystem;
  const std::string dir = MapsFolder(argc, argv);
  std::error_code ec;
  std::vector<std::string> files;
  // With the error_code overloads a missing folder is no exception; it just leaves the list empty.
  if (fs::is_directory(dir, ec))
    for (auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".map" && fs::exists(e.path().string() + ".scen")) files.push_back(e.path().string());
  // Directory order is unspecified; sorting keeps the benchmark and table order the same from run
  // to run.
  std::sort(files.begin(), files.end());
  if (files.empty()) std::printf("bench_nav: no maps with scenarios in %s: the map benchmarks are skipped\n", dir.c_str());
  Maps().reserve(files.size());
  for (const std::string& f : files) {
    MapSet m;
    m.name = fs::path(f).stem().string();
    if (!LoadMap(f, m.grid) || !LoadScenarios(f + ".scen", m.scenarios)) {
      std::printf("bench_nav: %s cannot be read; skipped\n", f.c_str());
      continue;
    }
    Maps().push_back(std::move(m));
  }
  // A second loop, because the addresses passed here are final only after the last push_back.
  for (MapSet& m : Maps()) {
    // The baseline is registered first because the fast run compares itself with the costs it
    // leaves. One pass is enough to fill them.
    benchmark::RegisterBenchmark(("Baseline/" + m.name).c_str(), BaselineOnMap, &m)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Fast/" + m.name).c_str(), FastOnMap, &m)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  }
  for (const char* loc : {"office", "street"}) {
    benchmark::RegisterBenchmark((std::string("LocationPath/") + loc).c_str(), LocationPath, loc);
    benchmark::RegisterBenchmark((std::string("LocationSearch/") + loc).c_str(), LocationSearchOnly, loc)->Arg(0)->Arg(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
