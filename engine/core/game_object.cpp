// Scene tree operations: creation, copying, reparenting, transforms, destroy.
#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/text_util.h"

namespace mc {

// ---------------------------------------------------------------- Component

Component::~Component() {
  // One that never sat on an object (a renderer's own label) changes no tree.
  if (owner_) ++GameObject::hierarchyEpoch_;
  if (Engine* e = Engine::CurrentOrNull()) {
    e->StopRoutinesOf(this);
    // Clears a slot only if it holds this very component, so one that was never registered changes
    // nothing.
    e->Unregister(this);
  }
}

const std::string& Component::name() const {
  // Static because the result is a reference and has to outlive the call.
  static const std::string empty;
  return owner_ ? owner_->name : empty;
}



// Runs the routine up to its first wait before returning, so the handle may already refer to a
// finished one. An empty routine gives an empty handle. Needs a current engine.
RoutineHandle Component::StartRoutine(Routine routine) {
  auto s = routine.Release();
  if (!s) return {};
  // Set before the first run: StopRoutinesOf finds routines by it, and ResumeRoutines stops one
  // whose owner is gone.
  s->ownerLife = lifeline();
  Engine& e = Engine::Current();
  // Listed before it runs, so that a StopAllRoutines from within its first part finds it too.
  e.Schedule(s);
  e.RunNow(s);
  return RoutineHandle(s);
}

void Component::StopRoutine(const RoutineHandle& h) {
  if (auto s = h.lock()) {
    s->stopped = true;
    // Follows the chain of awaited routines: if A waits for B and B for C, stopping A stops all
    // three. They are only marked here; the engine drops them from its list at the end of a frame.
    for (auto c = s->child; c; c = c->child) c->stopped = true;
  }
}

void Component::StopAllRoutines() {
  if (Engine* e = Engine::CurrentOrNull()) e->StopRoutinesOf(this);
}

// --------------------------------------------------------------- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  ++hierarchyEpoch_;
  // Children first, then our own components, so OnDestroy order is irrelevant
  // to memory safety: every Ref into this subtree reads as none afterwards.
  children_.clear();
  components_.clear();
}

GameObject* GameObject::Create(std::string n, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(std::move(n));
  // The object stays where it is on the heap when its owning pointer moves into a list, so this
  // pointer remains good.
  GameObject* raw = obj.get();
  if (parent) {
    raw->AttachTo(parent, nullptr, std::move(obj));
  } else {
    Engine& e = Engine::Current();
    Scene* s = e.scenes().activeScene();
    if (!s) s = e.scenes().persistentScene();
    raw->AttachTo(nullptr, s, std::move(obj));
  }
  return raw;
}

// Hands ownership of this object to the parent or, without one, to the scene's roots; `self` must
// own this very object, and `scene` must not be null when `parent` is. Only a root keeps scene_,
// which is why scene() climbs to the top.
void GameObject::AttachTo(GameObject* parent, Scene* scene, std::unique_ptr<GameObject> self) {
  parent_ = parent;
  ++hierarchyEpoch_;
  // Lets the next StartNew find components in this subtree that became ready to start by the move.
  if (Engine* e = Engine::CurrentOrNull()) e->NoteShown(this);
  if (parent) {
    scene_ = nullptr;
    // Room for a few at the first: objects that get children mostly get
    // several (a board item its marks), and growing one at a time copies.
    if (parent->children_.capacity() == 0) parent->children_.reserve(4);
    parent->children_.push_back(std::move(self));
  } else {
    scene_ = scene;
    // After every root of the same or a lower sorting order.
    auto& roots = scene->roots;
    // Strictly greater, so equals keep their order of arrival: with roots of order 0, 0, 5 a new 0
    // goes in at index 2.
    auto at = std::find_if(roots.begin(), roots.end(),
                           [&](const auto& r) { return r->sortingOrder_ > sortingOrder_; });
    roots.insert(at, std::move(self));
  }
}

void GameObject::SetSortingOrder(int order) {
  if (order == sortingOrder_) return;
  sortingOrder_ = order;
  // Only roots are sorted. A child just keeps the number, which counts once AttachTo puts it among
  // the roots.
  if (parent_ || !scene_) return;
  Scene* scene = scene_;
  if (auto self = DetachFromOwner()) AttachTo(nullptr, scene, std::move(self));
}

// Takes the object out of its owner's list and returns the ownership; dropping the result frees
// the object. parent_ and scene_ keep their old values until AttachTo sets them. Returns null when
// no list holds the object.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
  PoolVector<std::unique_ptr<GameObject>>* list = nullptr;
  if (parent_) {
    list = &parent_->children_;
  } else if (scene_) {
    list = &scene_->roots;
  }
  if (!list) return nullptr;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
  if (it == list->end()) return nullptr;
  ++hierarchyEpoch_;
  // Moved out before the erase, which would otherwise destroy the object.
  auto self = std::move(*it);
  list->erase(it);
  return self;
}

Scene* GameObject::scene() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  ++hierarchyEpoch_;
  // Hiding makes no component ready to start, so only showing is noted.
  if (active)
    if (Engine* e = Engine::CurrentOrNull()) e->NoteShown(this);
}

// Asks the parent, which may refresh its own cache in turn, and stores the answer with the current
// epoch. Code that changes the tree or an active flag must therefore raise hierarchyEpoch_, or old
// answers live on.
bool GameObject::RefreshActiveInHierarchy() const {
  const bool a = active_ && (!parent_ || parent_->activeInHierarchy());
  activeCache_ = a;
  activeEpoch_ = hierarchyEpoch_;
  return a;
}

namespace {
struct WorldTransform {
  Vec3 pos;
  Vec3 scale = Vec3::One();
  float rot = 0;
};

Vec3 RotateZ(Vec3 v, float degrees) {
  // Returns the vector unrounded in the common case of no rotation.
  if (degrees == 0) return v;
  float r = degrees * 3.14159265358979f / 180.f;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Collects the chain upwards, then composes it from the root down, since each local position is
// scaled and turned by everything above it. With a parent at (10, 0), scale 2, rotation 90, a
// child at local (1, 0) becomes (2, 0), then (0, 2), and lands at (10, 2).
WorldTransform World(const GameObject* o) {
  const GameObject* chain[64];
  int n = 0;
  for (const GameObject* p = o; p && n < 64; p = p->parent()) chain[n++] = p;
  WorldTransform w;
  for (int i = n - 1; i >= 0; --i) {
    const GameObject* c = chain[i];
    w.pos = w.pos + RotateZ(Vec3::Scale(w.scale, c->localPosition), w.rot);
    w.scale = Vec3::Scale(w.scale, c->localScale);
    w.rot += c->localRotation;
  }
  return w;
}
}  // namespace

Vec3 GameObject::position() const { return World(this).pos; }
Vec3 GameObject::lossyScale() const { return World(this).scale; }
float GameObject::rotation() const { return World(this).rot; }

void GameObject::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  // The steps of World in reverse: subtract, turn back, divide. Under a parent at (10, 0), scale
  // 2, rotation 90, the world point (10, 2) gives (0, 2), then (2, 0), then local (1, 0).
  WorldTransform p = World(parent_);
  Vec3 d = RotateZ(world - p.pos, -p.rot);
  // An axis scaled to zero is divided by 1 instead, which keeps infinities and NaN out of
  // localPosition.
  auto safe = [](float v) { return v == 0 ? 1.f : v; };
  localPosition = {d.x / safe(p.scale.x), d.y / safe(p.scale.y), d.z / safe(p.scale.z)};
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_ && (newParent || scene_)) return;
  // Starts at newParent itself, so an object cannot become its own parent either. A cycle would
  // make every walk up the parents endless.
  for (GameObject* p = newParent; p; p = p->parent_) {
    if (p == this) {
      Log::Warn("SetParent: cannot move " + name + " under its own child");
      return;
    }
  }
  // World values and the scene are read before the move, because all of them are worked out
  // through the old parent_.
  Vec3 world = worldPositionStays ? position() : Vec3{};
  Vec3 worldScale = worldPositionStays ? lossyScale() : Vec3{};
  float worldRotation = worldPositionStays ? rotation() : 0.f;
  Scene* sc = scene();
  auto self = DetachFromOwner();
  if (!self) return;
  AttachTo(newParent, newParent ? nullptr : sc, std::move(self));
  if (worldPositionStays) {
    // Depends only on the new parent's transform, so it can come before this object's own scale
    // and rotation are set.
    SetPosition(world);
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
    auto safe = [](float v) { return v == 0 ? 1.f : v; };
    // A world scale of 2 under a parent whose world scale is 4 becomes a local scale of 0.5.
    localScale = {worldScale.x / safe(ps.x), worldScale.y / safe(ps.y), worldScale.z / safe(ps.z)};
    localRotation = worldRotation - (newParent ? newParent->rotation() : 0.f);
  }
}

// Also returns 0 for an object that is in no list, so 0 alone does not prove it is the first.
int GameObject::GetSiblingIndex() const {
  const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots : nullptr);
  if (!list) return 0;
  for (std::size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == this) return static_cast<int>(i);
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots : nullptr);
  if (!list) return;
  // Looked up before the pointer is moved out, as the search compares pointers.
  int cur = GetSiblingIndex();
  ++hierarchyEpoch_;
  auto self = std::move((*list)[cur]);
  list->erase(list->begin() + cur);
  // The index counts in the list without this object: moving A to 2 in A B C D gives B C A D.
  // Negative values mean the front, too large ones the end.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, std::move(self));
}

// Takes the first child of each name and does not go back: if two children are called A and only
// the second has a B, "A/B" finds nothing. Hidden children are found as well.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  for (const auto& part : text::Split(path, '/')) {
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part) { next = c.get(); break; }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

// An object counts as a child of itself; a null ancestor gives false.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

std::string GameObject::Path() const {
  std::string p = name;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  return p;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner is set before Awake runs, which happens inside this call even on a hidden object.
  // Start waits for the engine's next look at new components.
  raw->owner_ = this;
  // As with children: an object given one component is mostly given more.
  if (components_.capacity() == 0) components_.reserve(4);
  components_.push_back(std::move(c));
  ++hierarchyEpoch_;
  Engine& e = Engine::Current();
  e.Register(raw);
  e.AwakeComponent(raw);
}

void GameObject::Visit(const std::function<void(GameObject&)>& fn) {
  fn(*this);
  // By index with the size read anew, because `fn` may add children and so move the list; those
  // added at the end are visited too.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(fn);
}

// Builds the copy outside any scene and runs no Awake, so that Instantiate can first point its
// references at the copies. `made` lists an object's components before those of its children, and
// this becomes their creation order in the engine.
std::unique_ptr<GameObject> GameObject::CloneTree(const GameObject& src, RefRemapper& map,
                                                  std::vector<Component*>& made) {
  auto copy = std::make_unique<GameObject>(src.name);
  copy->active_ = src.active_;
  copy->localPosition = src.localPosition;
  copy->localScale = src.localScale;
  copy->localRotation = src.localRotation;
  copy->sortingOrder_ = src.sortingOrder_;
  map.Add(&src, copy.get());
  copy->components_.reserve(src.components_.size());
  copy->children_.reserve(src.children_.size());
  for (auto& c : src.components_) {
    if (c->dying_) continue;
    auto cc = c->Clone();
    cc->owner_ = copy.get();
    // Start and Awake are due for the copy whatever its source has been through; Register and
    // AwakeComponent go by these flags.
    cc->started_ = false;
    cc->awoken_ = false;
    cc->phases_ = c->phases_;  // the same class: Register finds the same
    map.Add(c.get(), cc.get());
    made.push_back(cc.get());
    copy->components_.push_back(std::move(cc));
  }
  for (auto& ch : src.children_) {
    if (ch->dying_) continue;
    auto cch = CloneTree(*ch, map, made);
    // Set directly rather than through AttachTo: attaching the top of the copy later notes the
    // whole subtree at once.
    cch->parent_ = copy.get();
    copy->children_.push_back(std::move(cch));
  }
  return copy;
}

namespace {
// Scratch tables of Instantiate, kept between calls so that copying an item
// allocates nothing for bookkeeping. A copy made from inside Awake of another
// copy takes a table set of its own.
struct CopyScratch {
  RefRemapper::Table map;
  std::vector<Component*> made;
};

// Borrows a table set from this thread's free list and gives it back when the scope ends, also by
// an exception. A nested call finds the list without the set in use, so the list grows to the
// deepest nesting reached.
class ScratchLease {
 public:
  ScratchLease() {
    auto& free = Free();
    if (free.empty()) {
      scratch_ = std::make_unique<CopyScratch>();
    } else {
      scratch_ = std::move(free.back());
      free.pop_back();
    }
    scratch_->made.clear();
  }
  ~ScratchLease() { Free().push_back(std::move(scratch_)); }
  CopyScratch& operator*() { return *scratch_; }

 private:
  static std::vector<std::unique_ptr<CopyScratch>>& Free() {
    thread_local std::vector<std::unique_ptr<CopyScratch>> free;
    return free;
  }
  std::unique_ptr<CopyScratch> scratch_;
};
}  // namespace

GameObject* GameObject::Instantiate(const GameObject& original, GameObject* parent) {
  // Declared first so that it is given back last, after `map` and `made` are done with its tables.
  ScratchLease lease;
  RefRemapper map((*lease).map);
  std::vector<Component*>& made = (*lease).made;
  auto copy = CloneTree(original, map, made);
  GameObject* raw = copy.get();
  Engine& e = Engine::Current();
  if (parent) {
    raw->AttachTo(parent, nullptr, std::move(copy));
  } else {
    Scene* s = e.scenes().activeScene();
    if (!s) s = e.scenes().persistentScene();
    raw->AttachTo(nullptr, s, std::move(copy));
  }
  map.Seal();
  // Relies on CloneTree having copied phases_, as Register fills it in only afterwards.
  for (Component* c : made)
    if (c->phases_ & Component::kRemapCall) c->RemapRefs(map);
  // All are registered before the first Awake, so an Awake can already reach the complete copy
  // with its references remapped.
  for (Component* c : made) e.Register(c);
  for (Component* c : made) e.AwakeComponent(c);
  return raw;
}

// Only queues: the object lives on and is updated until DestroyQueued runs later in a frame.
// Queueing it twice does no harm, since the queue holds Refs and the second finds none.
void GameObject::Destroy(GameObject* obj) {
  if (obj) Engine::Current().QueueDestroy(obj);
}

void GameObject::Destroy(Component* c) {
  if (c) Engine::Current().QueueDestroy(c);
}

// Marks the whole subtree, so that the engine's loops pass over its components and CloneTree
// leaves them out while the OnDestroy calls run.
void GameObject::MarkDying() {
  ++hierarchyEpoch_;
  dying_ = true;
  for (auto& c : components_) c->dying_ = true;
  for (auto& ch : children_) ch->MarkDying();
}

void GameObject::CollectUnnotified(std::vector<Ref<Component>>& out) const {
  for (auto& c : components_)
    if (!c->destroyNotified_) out.emplace_back(c.get());
  for (auto& ch : children_) ch->CollectUnnotified(out);
}

void GameObject::DestroyImmediate(GameObject* obj) {
  // An OnDestroy that destroys this object or one below it again ends here; the outer call frees
  // them.
  if (!obj || obj->dying_) return;
  // Held by Ref: an OnDestroy may free part of this subtree (or all of it,
  // through an ancestor, which then tells whoever is left) before the loop
  // gets there.
  std::vector<Ref<Component>> all;
  obj->CollectUnnotified(all);
  obj->MarkDying();
  Ref<GameObject> self(obj);
  for (auto& rc : all) {
    Component* c = rc.get();
    if (!c || c->destroyNotified_) continue;
    // Set before the call, so that a destroy started from inside OnDestroy does not notify the
    // component a second time.
    c->destroyNotified_ = true;
    try {
      c->OnDestroy();
    } catch (const std::exception& ex) {
      Log::Error(std::string("OnDestroy failed: ") + ex.what());
    } catch (...) {
      Log::Error("OnDestroy failed");
    }
  }
  // An OnDestroy may have freed the object already, and then `obj` must not be touched.
  if (!self) return;
  // Out of the owner's list first, so that destructors run while that list is whole.
  auto owned = obj->DetachFromOwner();
  owned.reset();
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  while (obj->parent_) obj = obj->parent_;
  Scene* target = Engine::Current().scenes().persistentScene();
  if (obj->scene_ == target) return;
  // Climbing to the root above means the whole tree moves, not just the object passed in.
  auto self = obj->DetachFromOwner();
  if (!self) return;
  obj->AttachTo(nullptr, target, std::move(self));
}

GameObject* GameObject::Find(std::string_view path) {
  auto parts = text::Split(path, '/');
  if (parts.empty()) return nullptr;
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  for (Scene* s : e->scenes().loadedScenes()) {
    for (auto& root : s->roots) {
      // A root of the right name without the rest of the path does not end the search; later roots
      // and scenes are still tried.
      if (root->name != parts[0] || root->dying_) continue;
      if (parts.size() == 1) return root.get();
      std::string rest;
      // Joins what follows the root's name again: "A/B/C" looks for "B/C" below A.
      for (std::size_t i = 1; i < parts.size(); ++i) rest += (i > 1 ? "/" : "") + parts[i];
      if (GameObject* g = root->FindChild(rest)) return g;
    }
  }
  return nullptr;
}

}  // namespace mc
