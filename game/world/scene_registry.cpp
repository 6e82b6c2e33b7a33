// Registries of named scene objects and the lookups over them.
#include "game/world/scene_registry.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"

namespace mc {
namespace {
// Keeps five lists of scene components and finds them by object name. A scene load reaches
// OnSceneLoaded, which rebuilds the lists from the loaded scenes and then tells the subscribers,
// so their handlers can already look up the new objects. The lists hold Ref handles, and the
// lookups test each handle before using it. The narrow finders return the first match in list
// order; FindEntityEx chains them, and FindEntity, FindEntityPos and FindAnimatorEx build on that
// chain.
template <typename T>
T* FirstNamed(const std::vector<Ref<T>>& list, const std::string& name) {
  for (auto& r : list)
    if (r && r->gameObject() && SceneRegistry::SameName(r->gameObject()->name, name)) return r.get();
  return nullptr;
}

template <typename T>
void Collect(GameObject& root, std::vector<Ref<T>>& out) {
  std::vector<T*> found;
  // Results are appended to out, not swapped in, because Rebuild calls this once per root for the
  // same list.
  root.GetComponentsInChildren<T>(found, true);
  for (T* c : found) out.emplace_back(c);
}
}  // namespace

bool SceneRegistry::SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The callback gets only a weak pointer to the cell that holds this, so it does nothing once the
// registry is gone. With no engine at all nothing is hooked up, and the lists fill only through
// Rebuild or Add.
SceneRegistry::SceneRegistry(Engine* engine) : self_(std::make_shared<SceneRegistry*>(this)) {
  Engine* e = engine ? engine : Engine::CurrentOrNull();
  if (!e) return;
  std::weak_ptr<SceneRegistry*> weak = self_;
  e->scenes().AddSceneLoaded([weak](Scene& s) {
    if (auto p = weak.lock(); p && *p) (*p)->OnSceneLoaded(s);
  });
}

SceneRegistry::~SceneRegistry() { *self_ = nullptr; }

int SceneRegistry::Subscribe(SceneLoaded fn) {
  // Ids count up from 1 and are not handed out again, so unsubscribing twice removes nothing the
  // second time.
  const int id = nextId_++;
  subscribers_.push_back({id, std::move(fn)});
  return id;
}

void SceneRegistry::Unsubscribe(int id) {
  std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

void SceneRegistry::ClearScene() {
  movePoints.clear();
  skeletonAnimations.clear();
  views.clear();
  interactiveObjectComponents.clear();
  isoViews.clear();
}

void SceneRegistry::Rebuild() {
  ClearScene();
  Engine* e = Engine::CurrentOrNull();
  if (!e) return;
  for (Scene* s : e->scenes().loadedScenes()) {
    if (!s) continue;
    for (auto& root : s->roots) {
      Collect(*root, movePoints);
      Collect(*root, skeletonAnimations);
      Collect(*root, views);
      Collect(*root, interactiveObjectComponents);
      Collect(*root, isoViews);
    }
  }
}

void SceneRegistry::OnSceneLoaded(Scene& scene) {
  Rebuild();
  // A subscriber may subscribe or leave while the load is reported.
  auto subs = subscribers_;
  // Walking the copy means that a subscriber added during the loop first hears the next load, and
  // one removed during it is still called this time.
  for (auto& s : subs)
    if (s.fn) s.fn(scene);
}

void SceneRegistry::Add(InteractiveObjectComponent* obj) {
  if (!obj) return;
  // An object that Rebuild already collected must not be listed twice.
  for (auto& r : interactiveObjectComponents)
    if (r.get() == obj) return;
  interactiveObjectComponents.emplace_back(obj);
}

MovePoint* SceneRegistry::FindMovePoint(const std::string& name) const { return FirstNamed(movePoints, name); }
View* SceneRegistry::FindView(const std::string& name) const { return FirstNamed(views, name); }
IsoView* SceneRegistry::FindIsoView(const std::string& name) const { return FirstNamed(isoViews, name); }
SkeletonAnimation* SceneRegistry::FindSkeletonAnimation(const std::string& name) const {
  return FirstNamed(skeletonAnimations, name);
}

InteractiveObjectComponent* SceneRegistry::Find(const std::string& name) const {
  for (auto& r : interactiveObjectComponents) {
    if (!r || !r->gameObject()) continue;
    // List order outranks the kind of match: an earlier entry that matches by its own object's
    // name wins over a later one that matches by its animator's.
    if (r->animator && SameName(r->animator->gameObject()->name, name)) return r.get();
    if (SameName(r->gameObject()->name, name)) return r.get();
  }
  return nullptr;
}

Animator* SceneRegistry::FindAnimator(const std::string& name) const {
  for (auto& r : isoViews)
    if (r && r->animator && SameName(r->animator->gameObject()->name, name)) return r->animator.get();
  for (auto& r : interactiveObjectComponents)
    if (r && r->animator && SameName(r->animator->gameObject()->name, name)) return r->animator.get();
  return nullptr;
}

GameObject* SceneRegistry::FindEntityEx(const std::string& name) const {
  if (auto* p = FindMovePoint(name)) return p->gameObject();
  if (auto* a = FindAnimator(name)) return a->gameObject();
  if (auto* i = Find(name)) return i->gameObject();
  if (auto* v = FindView(name)) return v->gameObject();
  if (auto* v = FindIsoView(name)) return v->gameObject();
  if (auto* s = FindSkeletonAnimation(name)) return s->gameObject();
  return nullptr;
}

GameObject* SceneRegistry::FindEntity(const std::string& name) const {
  if (GameObject* o = FindEntityEx(name)) return o;
  // The second try serves callers that give the bare name: "door" also finds an object called
  // "doorIso".
  return FindEntityEx(name + "Iso");
}

Vec3 SceneRegistry::FindEntityPos(const std::string& name) const {
  GameObject* o = FindEntity(name);
  // A missing entity and one standing at the origin give the same result; use FindEntity to tell
  // them apart.
  return o ? o->position() : Vec3{};
}

Animator* SceneRegistry::FindAnimatorEx(const std::string& name) const {
  if (Animator* a = FindAnimator(name)) return a;
  // Reaches animators that no listed component refers to, as long as they sit on an object that
  // FindEntity can find.
  if (GameObject* o = FindEntity(name)) return o->GetComponent<Animator>();
  return nullptr;
}

}  // namespace mc
