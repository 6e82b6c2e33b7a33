// Scenes: named sets of root objects, loaded by name or build index.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/block_pool.h"

namespace mc {

class GameObject;

class Scene {
 public:
  std::string name;
  int buildIndex = -1;
  bool persistent = false;  // the scene of objects that survive every load
  PoolVector<std::unique_ptr<GameObject>> roots;
  ~Scene();
};

struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  SceneManager();
  ~SceneManager();

  // Scenes get build indices in registration order.
  void Register(std::string name, Builder builder);
  bool Exists(const std::string& name) const;
  int BuildIndexOf(const std::string& name) const;

  // Loads at the end of the current frame; the operation reports done then.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  // Loads at once (the start-up scene).
  void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

  Scene* activeScene() const { return active_; }
  void SetActiveScene(Scene* s) { active_ = s; }
  Scene* persistentScene() const { return persistent_.get(); }
  // Loaded scenes in load order, the persistent scene last.
  std::vector<Scene*> loadedScenes() const;
  Scene* GetSceneByName(const std::string& name) const;

  // Called after every finished load with the new scene.
  void AddSceneLoaded(std::function<void(Scene&)> fn) { loaded_.push_back(std::move(fn)); }

  // Engine phase: runs pending loads and unloads.
  void ProcessPending();
  // Destroys every scene (engine shutdown).
  void Clear();

 private:
  struct Entry { std::string name; Builder builder; };
  struct Pending { int index; LoadSceneMode mode; bool unload; std::shared_ptr<AsyncOperation> op; };
  void DoLoad(int index, LoadSceneMode mode);
  void DoUnload(Scene* s);

  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  std::vector<Pending> pending_;
  std::vector<std::function<void(Scene&)>> loaded_;
};

}  // namespace mc
