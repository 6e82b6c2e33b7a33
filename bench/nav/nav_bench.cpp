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
//
// Characters in the way: on windows of 64 x 64 and 256 x 256 cells of each
// map (and the whole map), searches with one temporary obstacle (a 3 x 3
// character's footprint blocked on the middle of the unchanged path, the
// search, and the footprint opened again, as the navigation does) against
// the same searches on the unchanged grid; their ratio and the obstacle
// searches' cost mismatches against the baseline follow in a second table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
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

// ---------------------------------------------------------------- temporary obstacles

struct ObstacleSet {
  std::string name;
  nav::WalkGrid grid;
  std::vector<Scenario> pairs;
  std::vector<std::vector<nav::GridPoint>> footprints;  // per pair: the cells it blocks
  double unchangedUs = 0, obstacleUs = 0;
  double rebuiltUs = 0;  // the obstacle searches on tables built for the changed grid
  int mismatches = -1;
};

std::vector<ObstacleSet>& ObstacleSets() {
  static std::vector<ObstacleSet> sets;
  return sets;
}

// A window of `side` cells from the map's top-left corner (all of it when
// larger), with pairs of walkable cells that the unchanged grid connects, and
// for each the obstacle on the middle of its unchanged path.
bool MakeObstacleSet(const MapSet& m, int side, ObstacleSet& out) {
  const int w = std::min(side, m.grid.width()), h = std::min(side, m.grid.height());
  out.name = m.name + "/" + std::to_string(w) + "x" + std::to_string(h);
  out.grid.Resize(w, h, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.grid.Set(x, y, m.grid.Walkable(x, y));
  std::mt19937 rng(7);
  AStarBaseline finder;
  nav::PathResult r;
  for (int tries = 0; tries < 20000 && out.pairs.size() < 200; ++tries) {
    const nav::GridPoint a{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
    const nav::GridPoint b{static_cast<int>(rng() % w), static_cast<int>(rng() % h)};
    if (!out.grid.Walkable(a.x, a.y) || !out.grid.Walkable(b.x, b.y)) continue;
    if (!finder.Search(out.grid, a, b, r) || r.cells.size() < 8) continue;
    const nav::GridPoint mid = r.cells[r.cells.size() / 2];
    std::vector<nav::GridPoint> cells;
    for (int x = mid.x - 1; x <= mid.x + 1; ++x)
      for (int y = mid.y - 1; y <= mid.y + 1; ++y)
        if (out.grid.Walkable(x, y) && !(nav::GridPoint{x, y} == a) && !(nav::GridPoint{x, y} == b))
          cells.push_back({x, y});
    out.pairs.push_back({a, b});
    out.footprints.push_back(std::move(cells));
  }
  return !out.pairs.empty();
}

void UnchangedSearches(benchmark::State& state, ObstacleSet* o) {
  nav::GridPathFinder finder;
  finder.Prepare(o->grid);
  nav::PathResult r;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const Scenario& s : o->pairs) finder.Search(o->grid, s.start, s.goal, r);
    o->unchangedUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                     static_cast<double>(o->pairs.size());
  }
  state.counters["us_per_search"] = o->unchangedUs;
}

void ObstacleSearches(benchmark::State& state, ObstacleSet* o) {
  nav::GridPathFinder finder;
  finder.Prepare(o->grid);
  nav::PathResult r;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < o->pairs.size(); ++i) {
      for (const nav::GridPoint& c : o->footprints[i]) o->grid.Set(c.x, c.y, false);
      finder.Search(o->grid, o->pairs[i].start, o->pairs[i].goal, r);
      for (const nav::GridPoint& c : o->footprints[i]) o->grid.Set(c.x, c.y, true);
    }
    o->obstacleUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                    static_cast<double>(o->pairs.size());
  }
  // Paths as short as A*'s on the changed grid (checked outside the clock),
  // and what the same search costs on tables built for the changed grid (the
  // detour's own cost, without the changed cells' handling).
  AStarBaseline baseline;
  nav::PathResult b;
  int mismatches = 0;
  double rebuilt = 0;
  for (std::size_t i = 0; i < o->pairs.size(); ++i) {
    for (const nav::GridPoint& c : o->footprints[i]) o->grid.Set(c.x, c.y, false);
    const bool fa = finder.Search(o->grid, o->pairs[i].start, o->pairs[i].goal, r);
    const bool fb = baseline.Search(o->grid, o->pairs[i].start, o->pairs[i].goal, b);
    if (fa != fb || (fa && std::fabs(r.cost - b.cost) > 1e-6)) ++mismatches;
    nav::GridPathFinder fresh;
    fresh.Prepare(o->grid);
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 20; ++k) fresh.Search(o->grid, o->pairs[i].start, o->pairs[i].goal, r);
    rebuilt += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / 20;
    for (const nav::GridPoint& c : o->footprints[i]) o->grid.Set(c.x, c.y, true);
  }
  o->rebuiltUs = rebuilt / static_cast<double>(o->pairs.size());
  o->mismatches = mismatches;
  state.counters["us_per_search"] = o->obstacleUs;
  state.counters["mismatches"] = mismatches;
}

void PrintObstacleTable() {
  if (ObstacleSets().empty()) return;
  // ratio: obstacle / unchanged; detour: the changed grid's search on tables
  // built for it / unchanged (what the detour itself costs).
  std::printf("\n%-24s %6s %14s %14s %8s %12s %8s %10s\n", "window", "pairs", "unchanged_us", "obstacle_us",
              "ratio", "rebuilt_us", "detour", "mismatch");
  for (const ObstacleSet& o : ObstacleSets()) {
    const double u = o.unchangedUs > 0 ? o.unchangedUs : 1;
    std::printf("%-24s %6zu %14.2f %14.2f %8.2f %12.2f %8.2f %10d\n", o.name.c_str(), o.pairs.size(), o.unchangedUs,
                o.obstacleUs, o.obstacleUs / u, o.rebuiltUs, o.rebuiltUs / u, o.mismatches);
  }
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
  if (fs::is_directory(dir, ec))
    for (auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".map" && fs::exists(e.path().string() + ".scen")) files.push_back(e.path().string());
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
  for (MapSet& m : Maps()) {
    benchmark::RegisterBenchmark(("Baseline/" + m.name).c_str(), BaselineOnMap, &m)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Fast/" + m.name).c_str(), FastOnMap, &m)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  }
  ObstacleSets().reserve(Maps().size() * 3);
  for (const MapSet& m : Maps())
    for (int side : {64, 256, 1 << 20}) {
      ObstacleSet o;
      if (MakeObstacleSet(m, side, o)) ObstacleSets().push_back(std::move(o));
    }
  for (ObstacleSet& o : ObstacleSets()) {
    benchmark::RegisterBenchmark(("Unchanged/" + o.name).c_str(), UnchangedSearches, &o)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    benchmark::RegisterBenchmark(("Obstacle/" + o.name).c_str(), ObstacleSearches, &o)->Unit(benchmark::kMillisecond)->MinTime(0.5);
  }
  for (const char* loc : {"office", "street"}) {
    benchmark::RegisterBenchmark((std::string("LocationPath/") + loc).c_str(), LocationPath, loc);
    benchmark::RegisterBenchmark((std::string("LocationSearch/") + loc).c_str(), LocationSearchOnly, loc)->Arg(0)->Arg(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  PrintObstacleTable();
  return 0;
}
