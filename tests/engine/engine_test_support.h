// Shared pieces of the engine tests: a fresh engine per test, a journal that
// lifecycle calls write to, and the components that write to it.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace mc::test {

// Ordered record of what happened, as "tag.Event" lines.
struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  // Returns the lines recorded so far and starts afresh.
  std::vector<std::string> Take();
  int Count(const std::string& line) const;
  // Position of the first matching line, or -1.
  int IndexOf(const std::string& line) const;
};

// Writes every lifecycle call of its owner to the journal; the hooks let a
// test act from inside a phase.
class Recorder : public ComponentOf<Recorder> {
 public:
  explicit Recorder(Journal* j = nullptr, std::string t = "") : journal(j), tag(std::move(t)) {}
  Journal* journal;
  std::string tag;
  std::function<void(Recorder&)> onStart, onUpdate, onFixed, onDestroy;
  int updates = 0, fixedUpdates = 0;

  void Awake() override { Note("Awake"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    ++updates;
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override {
    ++fixedUpdates;
    Note("Fixed");
    if (onFixed) onFixed(*this);
  }
  void OnDestroy() override {
    Note("Destroy");
    if (onDestroy) onDestroy(*this);
  }
  void Note(const std::string& what) {
    if (journal) journal->Add(tag + "." + what);
  }
};

// A routine that waits once and then writes `line`.
Routine NoteAfter(WaitAwaiter wait, Journal* journal, std::string line);

// Counts its destructions; a routine keeps one in its frame to show the
// frame was freed.
struct FrameGuard {
  explicit FrameGuard(int* c) : counter(c) {}
  FrameGuard(const FrameGuard&) = delete;
  ~FrameGuard() { ++*counter; }
  int* counter;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    Log::SetEcho(false);
    Log::ClearCaptured();
  }
  // Declared before the engine: components still write to it while the
  // engine tears the scenes down.
  Journal journal;
  Engine engine;

  GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    return GameObject::Create(name, parent);
  }
  Recorder* Record(GameObject* obj, const std::string& tag) {
    return obj->AddComponent<Recorder>(&journal, tag);
  }
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }
};

using Lines = std::vector<std::string>;

// "prefix" followed by n. Appending, rather than "x" + std::to_string(n),
// sidesteps a false -Wrestrict of GCC 12 in optimised builds.
inline std::string Numbered(const char* prefix, long n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

}  // namespace mc::test
