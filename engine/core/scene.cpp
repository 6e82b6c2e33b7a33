// Scene loading by name or build index, single or additive.
#include "engine/core/scene.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace mc {

// Builds scenes from registered builders and owns them until they are unloaded. Async requests
// only join a queue, which ProcessPending() later works through in order; LoadScene() skips the
// queue and loads on the spot. Both ways end in DoLoad(), which makes the new scene active while
// its builder runs. A persistent scene sits outside the list of loaded ones, so single loads leave
// it alone and only Clear() replaces it.
Scene::~Scene() {
  // Destroy roots one by one so a root's OnDestroy can still see its siblings.
  while (!roots.empty()) {
    GameObject* r = roots.back().get();
    GameObject::DestroyImmediate(r);
    // Pops the root only if destroying it has not already taken it out of the list, so the loop
    // moves on either way and no sibling is skipped.
    if (!roots.empty() && roots.back().get() == r) roots.pop_back();
  }
}

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>()) {
  persistent_->name = "DontDestroyOnLoad";
  persistent_->persistent = true;
}

// Tears the scenes down while the manager's members still exist, since objects may ask it for
// scenes as they are destroyed.
SceneManager::~SceneManager() { Clear(); }

void SceneManager::Clear() {
  pending_.clear();
  active_ = nullptr;
  while (!scenes_.empty()) scenes_.pop_back();
  if (persistent_) {
    // Moved out first, so persistentScene() answers null while these objects are destroyed. The
    // fresh scene below keeps the manager usable; registered entries and load callbacks stay.
    auto p = std::move(persistent_);
    p.reset();
  }
  persistent_ = std::make_unique<Scene>();
  persistent_->name = "DontDestroyOnLoad";
  persistent_->persistent = true;
}

void SceneManager::Register(std::string name, Builder builder) {
  entries_.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::Exists(const std::string& name) const { return BuildIndexOf(name) >= 0; }

int SceneManager::BuildIndexOf(const std::string& name) const {
  // The first match wins: a second scene registered under the same name can be loaded only by its
  // index.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name,
                                                             LoadSceneMode mode) {
  int idx = BuildIndexOf(name);
  if (idx < 0) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
    return nullptr;
  }
  return LoadSceneAsync(idx, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index, LoadSceneMode mode) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) {
    Log::Error("Scene with build index " + std::to_string(index) + " is not registered");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back({index, mode, false, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  int idx = BuildIndexOf(name);
  auto op = std::make_shared<AsyncOperation>();
  if (idx < 0) {
    // An unknown name counts as already unloaded, so the caller gets a finished operation here,
    // where a load would answer null.
    op->isDone = true;
    return op;
  }
  pending_.push_back({idx, LoadSceneMode::Additive, true, op});
  return op;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  int idx = BuildIndexOf(name);
  if (idx < 0) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
    return;
  }
  DoLoad(idx, mode);
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  out.push_back(persistent_.get());
  return out;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->name == name) return s.get();
  return nullptr;
}

void SceneManager::ProcessPending() {
  // Takes the whole queue first: requests made by builders or callbacks during this loop land in
  // the emptied pending_ and wait for the next call.
  auto work = std::move(pending_);
  pending_.clear();
  for (auto& p : work) {
    if (p.unload) {
      if (Scene* s = GetSceneByName(entries_[p.index].name)) DoUnload(s);
    } else {
      DoLoad(p.index, p.mode);
    }
    p.op->progress = 1;
    p.op->isDone = true;
  }
}

void SceneManager::DoUnload(Scene* s) {
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
    if (it->get() != s) continue;
    // Out of the list and no longer active before it is destroyed, so lookups made during
    // destruction cannot find it. The oldest remaining scene becomes active.
    auto owned = std::move(*it);
    scenes_.erase(it);
    if (active_ == s) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    owned.reset();
    return;
  }
}

void SceneManager::DoLoad(int index, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    active_ = nullptr;
    while (!scenes_.empty()) {
      auto s = std::move(scenes_.back());
      scenes_.pop_back();
      s.reset();
    }
  }
  auto scene = std::make_unique<Scene>();
  scene->name = entries_[index].name;
  scene->buildIndex = index;
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  Scene* previousActive = active_;
  // Objects the builder creates go into the new scene.
  active_ = raw;
  try {
    entries_[index].builder(*raw);
  } catch (const std::exception& e) {
    // A builder that throws leaves its scene loaded with whatever it had made; the callbacks still
    // run and a queued operation still reports done.
    Log::Error("Building scene " + raw->name + " failed: " + e.what());
  }
  // An additive load gives the active role back, unless no scene was active before; callbacks
  // should therefore use their argument, not activeScene().
  if (mode == LoadSceneMode::Additive && previousActive) active_ = previousActive;
  for (auto& fn : loaded_) fn(*raw);
}

}  // namespace mc
