// The scene tree: GameObjects with a transform, ordered children and components.
#pragma once
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vec.h"

namespace mc {

class Component;
class GameObject;
class Scene;
class Engine;

// Maps references that pointed into a template's subtree onto the copy.
class RefRemapper {
 public:
  using Table = std::vector<std::pair<const Object*, Object*>>;
  // Works on `table`, which the caller owns (Instantiate reuses its tables).
  explicit RefRemapper(Table& table) : map_(table) { map_.clear(); }
  template <typename T>
  void operator()(Ref<T>& ref) const {
    T* p = ref.get();
    if (!p) return;
    if (Object* to = Find(static_cast<const Object*>(p))) ref = Ref<T>(static_cast<T*>(to));
  }
  template <typename T>
  void operator()(std::vector<Ref<T>>& refs) const {
    for (auto& r : refs) (*this)(r);
  }
  void Add(const Object* from, Object* to) {
    map_.emplace_back(from, to);
    sorted_ = false;
  }
  // Once the copy is complete, a large table is sorted so that each lookup
  // is a binary search; a small one (a board item and its overlays) is
  // looked through faster than it is sorted.
  void Seal() {
    if (map_.size() <= kLookThrough) return;
    std::sort(map_.begin(), map_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    sorted_ = true;
  }

 private:
  Object* Find(const Object* from) const {
    if (sorted_) {
      auto it = std::lower_bound(map_.begin(), map_.end(), from,
                                 [](auto& e, const Object* k) { return e.first < k; });
      return it != map_.end() && it->first == from ? it->second : nullptr;
    }
    for (auto& e : map_)
      if (e.first == from) return e.second;
    return nullptr;
  }
  static constexpr std::size_t kLookThrough = 16;
  // A flat table: copies are small, and a hash map costs an allocation a node.
  Table& map_;
  bool sorted_ = false;
};

class Component : public Object {
 public:
  Component() = default;
  // A copy has the same class, so it keeps what the layers above found it to be.
  Component(const Component& o) : Object(o), enabled(o.enabled), layerRoles(o.layerRoles) {}
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  const std::string& name() const;

  // Lifecycle, called by the engine.
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  // The application went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // The per-frame phases whose calls the engine makes, and whether the class
  // has an Awake and references to remap when copied. ComponentOf works them
  // out from the class, so a component that does nothing each frame costs
  // nothing each frame, and a copy calls only what the class has; one made
  // otherwise takes part in everything.
  enum Phase : unsigned { kUpdatePhase = 1, kFixedUpdatePhase = 2, kAwakeCall = 4, kRemapCall = 8 };
  virtual unsigned Phases() const { return kUpdatePhase | kFixedUpdatePhase | kAwakeCall | kRemapCall; }

  // Copies for Instantiate. Components derive from ComponentOf<T>, which
  // implements this through the copy constructor.
  virtual std::unique_ptr<Component> Clone() const = 0;
  // Visit every Ref field so Instantiate can point it at the copy.
  virtual void RemapRefs(const RefRemapper&) {}

  bool started() const { return started_; }
  // Enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Timed routines owned by this component; they end with it.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  template <typename T>
  T* GetComponent() const;

  // The data, laid out for the frame: what it reads of every component it
  // calls (the flags beside Object's, the owner) lies within the first 40
  // bytes, and the members of the class below may start at 44, so that a
  // small component's flags and fields share a cache line or two, not three.
  bool enabled = true;

 private:
  friend class GameObject;
  friend class Engine;
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;
  bool started_ = false;
  bool awoken_ = false;
  bool destroyNotified_ = false;  // OnDestroy has been called (at most once)
  std::uint8_t phases_ = 0;

 public:
  // What a layer above core found this component to be (the UI layer keeps
  // its roles here), worked out once per component; 0 until then.
  mutable std::uint16_t layerRoles = 0;

 private:
  std::uint32_t slot_ = kNoSlot;  // place in the engine's update order
  std::uint32_t updateSlot_ = kNoSlot;
  GameObject* owner_ = nullptr;
  std::uint32_t fixedSlot_ = kNoSlot;
};

namespace detail {
// What dynamic_cast<T*> gives for a component, worked out once per class of
// component and thread: GetComponent looks through every component of an
// object, and a failing dynamic_cast walks the class chain comparing names.
// The answer depends only on the component's class, so it is kept as the
// distance from the Component to its T in a small table by class.
template <typename T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
    struct Slot {
      const std::type_info* type = nullptr;
      std::ptrdiff_t offset = 0;
    };
    thread_local Slot slots[16];
    const std::type_info* type = &typeid(*c);
    Slot& s = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) % 16];
    if (s.type != type) {
      T* t = dynamic_cast<T*>(c);
      s.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotOne;
      s.type = type;
    }
    return s.offset == kNotOne ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
  }
}

// Whether a class declares (or inherits from below Component) its own Update
// or FixedUpdate. A name that cannot be reached from here was declared
// private or protected below Component, which only an override does.
template <typename D>
constexpr bool OverridesUpdate() {
  if constexpr (requires { &D::Update; })
    return !std::is_same_v<decltype(&D::Update), void (Component::*)()>;
  else
    return true;
}
template <typename D>
constexpr bool OverridesFixedUpdate() {
  if constexpr (requires { &D::FixedUpdate; })
    return !std::is_same_v<decltype(&D::FixedUpdate), void (Component::*)()>;
  else
    return true;
}
template <typename D>
constexpr bool OverridesAwake() {
  if constexpr (requires { &D::Awake; })
    return !std::is_same_v<decltype(&D::Awake), void (Component::*)()>;
  else
    return true;
}
template <typename D>
constexpr bool OverridesRemapRefs() {
  if constexpr (requires { &D::RemapRefs; })
    return !std::is_same_v<decltype(&D::RemapRefs), void (Component::*)(const RefRemapper&)>;
  else
    return true;
}
}  // namespace detail

// CRTP helper: gives a component its Clone() and the phases it takes part in.
template <typename Derived, typename Base = Component>
class ComponentOf : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  unsigned Phases() const override {
    return (detail::OverridesUpdate<Derived>() ? Component::kUpdatePhase : 0u) |
           (detail::OverridesFixedUpdate<Derived>() ? Component::kFixedUpdatePhase : 0u) |
           (detail::OverridesAwake<Derived>() ? Component::kAwakeCall : 0u) |
           (detail::OverridesRemapRefs<Derived>() ? Component::kRemapCall : 0u);
  }
};

class GameObject : public Object {
  // The data the frame reads of every object (the flags, the transform, the
  // kept answer of activeInHierarchy, the parent) comes first, within one
  // cache line; the rest follows further down.
  bool active_ = true;
  mutable bool activeCache_ = false;

 public:
  // Transform. Positions are in logical screen units, y up.
  Vec3 localPosition;
  Vec3 localScale = Vec3::One();
  float localRotation = 0;  // degrees about the view axis

 private:
  mutable std::uint64_t activeEpoch_ = 0;
  GameObject* parent_ = nullptr;

 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Creates an object under `parent`, or as a root of the active scene.
  static GameObject* Create(std::string name, GameObject* parent = nullptr);
  // Copies `original` with its whole subtree and components; references into
  // the original's subtree point to the copies. The copy keeps the
  // original's name and local transform and is placed under `parent`.
  static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // Removes the object and its subtree at the end of the frame.
  static void Destroy(GameObject* obj);
  static void Destroy(Component* c);
  // Removes at once (builders and tests).
  static void DestroyImmediate(GameObject* obj);
  // Keeps a root object alive across scene loads.
  static void DontDestroyOnLoad(GameObject* obj);
  // Finds by path of names joined by "/" from any root of any loaded scene.
  static GameObject* Find(std::string_view path);
  // Changes with every change of the trees' shape: an object made, moved,
  // reordered, shown, hidden or destroyed, a component added or removed.
  // While it stands, every object and component reached before still exists
  // where it was (the pointer phase keeps its last hit test on this).
  static std::uint64_t treeVersion() { return hierarchyEpoch_; }

  std::string name;

  // Active state.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const {
    return activeEpoch_ == hierarchyEpoch_ ? activeCache_ : RefreshActiveInHierarchy();
  }
  void SetActive(bool active);

  // Transform (the local values are at the top).
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Vec3 lossyScale() const;
  float rotation() const;

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  Scene* scene() const;
  const PoolVector<std::unique_ptr<GameObject>>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* GetChild(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Moves under `parent` (none = root of the object's scene). With
  // worldPositionStays the on-screen position, scale and rotation are kept.
  void SetParent(GameObject* parent, bool worldPositionStays = false);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Draw and hit order among the roots of one scene: a root of a higher
  // sorting order comes after (is drawn over and hit before) every root of
  // a lower one, wherever it arrived from; equal orders keep their arrival
  // order (a root given a new order arrives anew, after its equals). Scenes
  // draw in load order with the persistent scene last. Kept by copies; it
  // orders only roots.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  GameObject* FindChild(std::string_view path) const;  // relative path "a/b"
  bool IsChildOf(const GameObject* ancestor) const;
  std::string Path() const;

  // Components.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->dying_)
        if (T* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
      if (!includeInactive && !ch->active_) continue;
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // Every matching component of this object and its subtree, depth first.
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
    for (auto& c : components_)
      if (!c->dying_)
        if (T* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (includeInactive || ch->active_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  const PoolVector<std::unique_ptr<Component>>& components() const { return components_; }
  void AttachComponent(std::unique_ptr<Component> c);

  // Depth-first visit of this object and its subtree.
  void Visit(const std::function<void(GameObject&)>& fn);

 private:
  friend class Engine;
  friend class Scene;
  friend class Component;
  std::unique_ptr<GameObject> DetachFromOwner();
  void AttachTo(GameObject* parent, Scene* scene, std::unique_ptr<GameObject> self);
  static std::unique_ptr<GameObject> CloneTree(const GameObject& src, RefRemapper& map,
                                               std::vector<Component*>& made);
  // Components of the subtree that have not yet heard OnDestroy.
  void CollectUnnotified(std::vector<Ref<Component>>& out) const;
  void MarkDying();

  int sortingOrder_ = 0;
  // activeInHierarchy is asked for every component several times a frame;
  // the answer (activeCache_) is kept until any object is shown, hidden or
  // moved in the tree, which bumps the shared epoch and so invalidates every
  // answer. The epoch is also the tree version above, so anything else that
  // changes the shape (reordering, destroying, components coming and going)
  // bumps it.
  bool RefreshActiveInHierarchy() const;
  static inline std::uint64_t hierarchyEpoch_ = 1;
  Scene* scene_ = nullptr;  // for roots; children ask their root
  PoolVector<std::unique_ptr<GameObject>> children_;
  PoolVector<std::unique_ptr<Component>> components_;
};

inline bool Component::isActiveAndEnabled() const {
  return enabled && owner_ && owner_->activeInHierarchy();
}

template <typename T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace mc
