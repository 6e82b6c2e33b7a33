// Engine benchmarks: one frame over a populated scene, and Instantiate.
//
//   bench_engine --benchmark_filter=Frame
// Frame goal: Engine::Step(1/60) over 1,000 updating objects with UI in at most 25 us.
// The frame calls only the phases a component has, and the pointer phase
// replays its last walk while the trees keep their shape.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace mc {
namespace {

// A typical small per-frame job: turn a little and keep a running value.
class Spinner : public ComponentOf<Spinner> {
 public:
  float speed = 30;
  float phase = 0;
  void Update() override {
    phase += Time::deltaTime() * speed;
    gameObject()->localRotation = phase;
  }
};

// A component with references into its own template, as every builder makes.
class Wiring : public ComponentOf<Wiring> {
 public:
  Ref<GameObject> root;
  Ref<Image> picture;
  std::vector<Ref<GameObject>> parts;
  int value = 0;
  void RemapRefs(const RefRemapper& map) override {
    map(root);
    map(picture);
    map(parts);
  }
};

constexpr int kObjects = 1000;

// Appending (rather than "o" + to_string) sidesteps a false -Wrestrict in GCC 12 at -O3.
std::string Name(const char* prefix, std::size_t n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

enum Shape { kFlat = 0, kNested = 1 };

// 1,000 objects, flat under one root or as trees five levels deep.
std::vector<GameObject*> BuildScene(Shape shape, bool ui) {
  std::vector<GameObject*> all;
  auto make = [&](GameObject* parent) {
    GameObject* o = GameObject::Create(Name("o", all.size()), parent);
    o->localPosition = {static_cast<float>(all.size() % 40) * 25.f, static_cast<float>(all.size() / 40) * 25.f};
    if (parent) o->localPosition = {5, 5};
    o->AddComponent<Spinner>();
    if (ui) {
      o->AddComponent<RectTransform>()->size = {20, 20, 0};
      o->AddComponent<Image>();
    }
    all.push_back(o);
    return o;
  };
  if (shape == kFlat) {
    for (int i = 0; i < kObjects; ++i) make(nullptr);
    return all;
  }
  // Levels of 8, 24, 72, 216 and the rest: every object has about three children.
  std::vector<GameObject*> level;
  for (int i = 0; i < 8; ++i) level.push_back(make(nullptr));
  for (int depth = 1; depth < 5; ++depth) {
    std::vector<GameObject*> next;
    const int count = depth < 4 ? static_cast<int>(level.size()) * 3 : kObjects - static_cast<int>(all.size());
    for (int i = 0; i < count; ++i) next.push_back(make(level[i * level.size() / count]));
    level = std::move(next);
  }
  return all;
}

void RunFrames(benchmark::State& state, bool ui, bool movePointer) {
  Log::SetEcho(false);
  Engine engine;
  if (ui) EventSystem::Install();
  BuildScene(static_cast<Shape>(state.range(0)), ui);
  engine.Step(1.0 / 60.0);  // start everything
  float x = 0;
  for (auto _ : state) {
    if (movePointer) {
      x = x > 900 ? 0 : x + 3;
      engine.input().SetPointer({x, 300}, false);
    }
    engine.Step(1.0 / 60.0);
  }
  state.counters["objects"] = static_cast<double>(engine.componentCount()) / (ui ? 3 : 1);
  if (ui) EventSystem::Reset();
}

void BM_Frame(benchmark::State& state) { RunFrames(state, false, false); }
void BM_FrameWithUi(benchmark::State& state) { RunFrames(state, true, false); }
void BM_FrameWithUiMovingPointer(benchmark::State& state) { RunFrames(state, true, true); }

BENCHMARK(BM_Frame)->ArgName("nested")->Arg(kFlat)->Arg(kNested)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithUi)->ArgName("nested")->Arg(kFlat)->Arg(kNested)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithUiMovingPointer)->ArgName("nested")->Arg(kFlat)->Arg(kNested)->Unit(benchmark::kMicrosecond);

// A 50-object template (a root, 7 rows of 7 cells) with 3 components on each.
GameObject* BuildTemplate() {
  GameObject* root = GameObject::Create("Window");
  std::vector<GameObject*> parts{root};
  auto dress = [](GameObject* o) {
    o->AddComponent<RectTransform>();
    o->AddComponent<Image>();
    o->AddComponent<Wiring>();
  };
  dress(root);
  for (int r = 0; r < 7; ++r) {
    GameObject* row = GameObject::Create(Name("Row", r), root);
    dress(row);
    parts.push_back(row);
    for (int c = 0; c < 6; ++c) {
      GameObject* cell = GameObject::Create(Name("Cell", c), row);
      dress(cell);
      parts.push_back(cell);
    }
  }
  for (GameObject* p : parts) {
    auto* w = p->GetComponent<Wiring>();
    w->root = root;
    w->picture = p->GetComponent<Image>();
    w->parts = {parts[0], parts[parts.size() / 2], parts.back()};
  }
  root->SetActive(false);
  return root;
}

// Destroys the copies, untimed, once there are 256 of them, so that the
// copying benchmarks measure copies into a scene of a steady size.
void DropCopiesNowAndThen(std::vector<GameObject*>& copies, Engine& engine, benchmark::State& state) {
  if (copies.size() < 256) return;
  state.PauseTiming();
  for (GameObject* c : copies) GameObject::DestroyImmediate(c);
  copies.clear();
  engine.Step(0);
  state.ResumeTiming();
}

void BM_Instantiate50(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  GameObject* tpl = BuildTemplate();
  std::vector<GameObject*> copies;
  for (auto _ : state) {
    copies.push_back(GameObject::Instantiate(*tpl));
    DropCopiesNowAndThen(copies, engine, state);
  }
  state.counters["objects"] = 50;
}
BENCHMARK(BM_Instantiate50)->Unit(benchmark::kMicrosecond);

// A one-object template with a rectangle and a picture, copied under a
// parent: what a board item's marks (lock, energy, timer) cost each.
void BM_InstantiateSmall(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  GameObject* tpl = GameObject::Create("Mark");
  tpl->AddComponent<RectTransform>();
  tpl->AddComponent<Image>()->sprite = "energy_mark";
  tpl->SetActive(false);
  std::vector<GameObject*> items;
  for (int i = 0; i < 64; ++i) items.push_back(GameObject::Create(Name("Item", i)));
  std::vector<GameObject*> copies;
  std::size_t n = 0;
  for (auto _ : state) {
    copies.push_back(GameObject::Instantiate(*tpl, items[n++ % items.size()]));
    DropCopiesNowAndThen(copies, engine, state);
  }
}
BENCHMARK(BM_InstantiateSmall)->Unit(benchmark::kMicrosecond);

// Instantiate and destroy at the end of the frame: the whole life of a
// short-lived window.
void BM_InstantiateAndDestroy50(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  GameObject* tpl = BuildTemplate();
  for (auto _ : state) {
    GameObject::Destroy(GameObject::Instantiate(*tpl));
    engine.Step(0);
  }
}
BENCHMARK(BM_InstantiateAndDestroy50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mc

BENCHMARK_MAIN();
