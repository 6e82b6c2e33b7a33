// Rectangles, layouts, buttons and the pointer phase with its hit test.
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/ui/input_field.h"

namespace mc {

// ------------------------------------------------------------------ Sprites

namespace {
std::unordered_map<std::string, Vec3>& SpriteSizes() {
  static std::unordered_map<std::string, Vec3> m;
  return m;
}
}  // namespace

void Sprites::SetSize(const std::string& s, float w, float h) { SpriteSizes()[s] = {w, h, 0}; }
bool Sprites::Has(const std::string& s) { return SpriteSizes().count(s) > 0; }
Vec3 Sprites::Size(const std::string& s) {
  auto it = SpriteSizes().find(s);
  return it == SpriteSizes().end() ? Vec3{100, 100, 0} : it->second;
}
void Sprites::Clear() { SpriteSizes().clear(); }

// ------------------------------------------------------------ RectTransform

namespace {
RectTransform::Box BoxAt(const RectTransform& rt, Vec3 pos, Vec3 scale) {
  float w = rt.size.x * std::fabs(scale.x), h = rt.size.y * std::fabs(scale.y);
  float left = pos.x - rt.pivot.x * w, bottom = pos.y - rt.pivot.y * h;
  return {left, bottom, left + w, bottom + h};
}
}  // namespace

RectTransform::Box RectTransform::WorldBox() const {
  return BoxAt(*this, gameObject()->position(), gameObject()->lossyScale());
}

void Image::SetNativeSize() {
  if (sprite.empty() || !gameObject()) return;
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  Vec3 s = Sprites::Size(sprite);
  rt->size = {s.x, s.y, 0};
}

// ------------------------------------------------------------------- Button

bool Button::IsInteractable() const {
  if (!interactable || !enabled) return false;
  for (const GameObject* o = gameObject(); o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

void Button::Click() {
  if (!IsInteractable() || !gameObject() || !gameObject()->activeInHierarchy()) return;
  // Copy: a listener may rewire the button while it runs.
  auto copy = listeners_;
  for (auto& l : copy) {
    try {
      l();
    } catch (const std::exception& e) {
      Log::Error("Button " + name() + " failed: " + e.what());
    }
  }
}

void Button::OnPointerClick(const PointerEvent&) { Click(); }

// ------------------------------------------------------------------ Layouts

void GridLayout::Apply() {
  GameObject* g = gameObject();
  int n = static_cast<int>(g->childCount());
  if (n == 0 || columns < 1) return;
  int rows = (n + columns - 1) / columns;
  float totalW = columns * cellSize.x + (columns - 1) * spacing.x;
  float totalH = rows * cellSize.y + (rows - 1) * spacing.y;
  const int lastRowCells = n - (rows - 1) * columns;
  for (int i = 0; i < n; ++i) {
    int col = i % columns, row = i / columns;
    float shift = 0;
    if (centreLastRow && row == rows - 1) shift = (columns - lastRowCells) * (cellSize.x + spacing.x) / 2;
    GameObject* c = g->GetChild(i);
    c->localPosition = {-totalW / 2 + cellSize.x / 2 + col * (cellSize.x + spacing.x) + shift,
                        totalH / 2 - cellSize.y / 2 - row * (cellSize.y + spacing.y), 0};
  }
}

void LinearLayout::Apply() {
  GameObject* g = gameObject();
  std::vector<GameObject*> shown;
  for (auto& c : g->children())
    if (c->activeSelf()) shown.push_back(c.get());
  if (shown.empty()) return;
  float total = shown.size() * itemSize + (shown.size() - 1) * spacing;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    float at = -total / 2 + itemSize / 2 + i * (itemSize + spacing);
    shown[i]->localPosition = vertical ? Vec3{0, -at, 0} : Vec3{at, 0, 0};
  }
}

// -------------------------------------------------------------- Fading

float EffectiveAlpha(const GameObject* obj) {
  float a = 1;
  for (const GameObject* o = obj; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>()) a *= g->alpha;
  return a;
}

bool BlocksRaycasts(const GameObject* obj) {
  for (const GameObject* o = obj; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return false;
  return true;
}

// --------------------------------------------------------------- Hit test

namespace {
// What a component is to the pointer phase, found once per component with
// dynamic_cast and kept on the component: the hit test looks at every
// component of every shown object, and a failing dynamic_cast costs a walk of
// the class chain with name compares.
enum Role : std::uint16_t { kRect = 1, kImage = 2, kText = 4, kGroup = 8, kHandler = 16, kKnown = 1u << 15 };

std::uint16_t ComputeRoles(const Component* c) {
  std::uint16_t r = kKnown;
  if (dynamic_cast<const RectTransform*>(c)) r |= kRect;
  if (dynamic_cast<const Image*>(c)) r |= kImage;
  if (dynamic_cast<const Text*>(c)) r |= kText;
  if (dynamic_cast<const CanvasGroup*>(c)) r |= kGroup;
  if (dynamic_cast<const PointerHandler*>(c)) r |= kHandler;
  return r;
}

std::uint16_t RolesOf(const Component* c) {
  if (!c->layerRoles) c->layerRoles = ComputeRoles(c);
  return c->layerRoles;
}

// The first live component of each kind on an object, as GetComponent<T> finds it.
struct Parts {
  const RectTransform* rect = nullptr;
  const Image* image = nullptr;
  const Text* text = nullptr;
  const CanvasGroup* group = nullptr;
};

Parts PartsOf(const GameObject* o) {
  Parts p;
  for (auto& up : o->components()) {
    const Component* c = up.get();
    if (!c->alive()) continue;
    unsigned r = RolesOf(c);
    if ((r & kRect) && !p.rect) p.rect = static_cast<const RectTransform*>(c);
    if ((r & kImage) && !p.image) p.image = static_cast<const Image*>(c);
    if ((r & kText) && !p.text) p.text = static_cast<const Text*>(c);
    if ((r & kGroup) && !p.group) p.group = static_cast<const CanvasGroup*>(c);
  }
  return p;
}

// World placement as GameObject::position() and lossyScale() compute it.
struct Placement {
  Vec3 pos;
  Vec3 scale;
  float rot;
};

// The turn of a parent, worked out once for all its children.
struct Turn {
  float cs = 1, sn = 0;
  explicit Turn(float degrees) {
    if (degrees == 0) return;
    const float r = degrees * 3.14159265358979f / 180.f;
    cs = std::cos(r);
    sn = std::sin(r);
  }
};

Placement ChildPlacement(const Placement& parent, const Turn& turn, const GameObject* c) {
  Vec3 off = Vec3::Scale(parent.scale, c->localPosition);
  if (parent.rot != 0) off = {off.x * turn.cs - off.y * turn.sn, off.x * turn.sn + off.y * turn.cs, off.z};
  return {parent.pos + off, Vec3::Scale(parent.scale, c->localScale), parent.rot + c->localRotation};
}

// The walk of a hit test written down: every object it visited in visiting
// order with its parts and its parent's place in the list, and the order in
// which it came to test each one's own rectangle (after its children; the
// last one the hit, when there was one). While the tree version stands these objects
// and parts all exist and a new walk would visit them in the same order, so
// the walk can be replayed with the transforms and flags of now without
// going through the trees and component lists again.
struct WalkRecord {
  struct Visit {
    GameObject* o;
    Parts parts;
    int parent;  // -1 for a root
    // Whether it has children, which cannot change while the version
    // stands: the replay then need not look at the child list.
    bool hasChildren;
  };
  std::vector<Visit> visits;
  std::vector<std::uint32_t> tested;
  bool hit = false;
  // Scratch of the replay, one per visit, kept to save allocating. One
  // array of plain values: a separate array of chars would alias every
  // other store and make the compiler reload everything after each.
  struct Place {
    Placement at;
    Turn turn{0};  // only for objects with children
    bool raycasts;
  };
  std::vector<Place> places;
};

struct Walk {
  Vec3 point;
  bool firstOnly = false;
  std::vector<GameObject*> hits;  // topmost first
  WalkRecord* record = nullptr;   // written down when wanted
};

bool LetsRaycastsThrough(const Parts& p) { return !p.group || p.group->blocksRaycasts; }

// The first picture decides for pictures; a label only when there is no picture target.
bool IsTarget(const Parts& p) {
  if (!p.rect) return false;
  if (p.image && p.image->enabled && p.image->raycastTarget) return true;
  return p.text && p.text->enabled && p.text->raycastTarget;
}

// Visits the subtree topmost first: later children (with their subtrees) over
// earlier ones, every child over its parent. Returns true to stop the walk.
bool CollectHits(GameObject* o, const Placement& at, bool raycasts, Walk& w, int parent) {
  if (!o->activeSelf()) return false;
  const Parts p = PartsOf(o);
  int self = -1;
  if (w.record) {
    self = static_cast<int>(w.record->visits.size());
    w.record->visits.push_back({o, p, parent, o->childCount() > 0});
  }
  if (!LetsRaycastsThrough(p)) raycasts = false;
  if (const std::size_t n = o->childCount(); n > 0) {
    const Turn turn(at.rot);
    for (std::size_t i = n; i-- > 0;) {
      GameObject* c = o->GetChild(i);
      if (CollectHits(c, ChildPlacement(at, turn, c), raycasts, w, self)) return true;
    }
  }
  // Written down whether or not it is a target now: the replay asks again.
  if (w.record) w.record->tested.push_back(static_cast<std::uint32_t>(self));
  if (!raycasts || !p.rect) return false;
  // The box first: most objects are not under the point, and then their
  // pictures and labels need not be read at all.
  if (!BoxAt(*p.rect, at.pos, at.scale).Contains(w.point) || !IsTarget(p)) return false;
  w.hits.push_back(o);
  if (w.record) w.record->hit = true;
  return w.firstOnly;
}

void WalkScenes(Walk& w) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return;
  // Drawn in load order with the persistent scene last, so walked backwards.
  const std::vector<Scene*> scenes = e->scenes().loadedScenes();
  for (std::size_t s = scenes.size(); s-- > 0;) {
    const auto& roots = scenes[s]->roots;
    for (std::size_t i = roots.size(); i-- > 0;) {
      GameObject* r = roots[i].get();
      if (CollectHits(r, {r->localPosition, r->localScale, r->localRotation}, true, w, -1)) return;
    }
  }
}

// Replays a written-down walk at `point`. Sets `found` and returns the
// topmost object (or none) when the record answers the question: always when
// the recorded walk went through every object, and when the replay finds a
// hit among the objects tested up to the recorded hit (those below it were
// never reached).
GameObject* Replay(WalkRecord& r, Vec3 point, bool& found) {
  const std::size_t n = r.visits.size();
  r.places.resize(n);
  const WalkRecord::Visit* visits = r.visits.data();
  WalkRecord::Place* places = r.places.data();
  // Siblings, and children that do not turn, share their world angle: the
  // last turn worked out serves until the angle changes.
  float lastRot = 0;
  Turn lastTurn(0);
  for (std::size_t i = 0; i < n; ++i) {
    const WalkRecord::Visit& v = visits[i];
    const GameObject* o = v.o;
    WalkRecord::Place& p = places[i];
    bool ray = LetsRaycastsThrough(v.parts);
    if (v.parent < 0) {
      p.at = {o->localPosition, o->localScale, o->localRotation};
    } else {
      const WalkRecord::Place& up = places[v.parent];
      p.at = ChildPlacement(up.at, up.turn, o);
      ray = ray && up.raycasts;
    }
    p.raycasts = ray;
    if (v.hasChildren) {
      if (p.at.rot != lastRot) {
        lastRot = p.at.rot;
        lastTurn = Turn(lastRot);
      }
      p.turn = lastTurn;
    }
  }
  for (std::uint32_t i : r.tested) {
    const WalkRecord::Visit& v = visits[i];
    const WalkRecord::Place& p = places[i];
    if (!p.raycasts || !v.parts.rect) continue;
    // The box first, as in the walk.
    if (BoxAt(*v.parts.rect, p.at.pos, p.at.scale).Contains(point) && IsTarget(v.parts)) {
      found = true;
      return v.o;
    }
  }
  found = !r.hit;
  return nullptr;
}

// The pointer phase's last full hit test, written down, and the tree version
// it holds for.
struct HitMemo {
  const Engine* engine = nullptr;
  std::uint64_t version = 0;
  WalkRecord record;
  bool Valid(const Engine* e) const { return engine && e == engine && version == GameObject::treeVersion(); }
};

struct PointerState {
  std::vector<Ref<GameObject>> hovered;  // objects with handlers under the pointer
  Ref<GameObject> pressed;               // object whose handler took the press
  Ref<GameObject> hit;                   // what the pointer is over this frame
  HitMemo memo;
};
PointerState& PS() {
  static PointerState s;
  return s;
}

bool HasHandler(const GameObject* o) {
  for (auto& c : o->components())
    if ((RolesOf(c.get()) & kHandler) && c->isActiveAndEnabled()) return true;
  return false;
}

GameObject* FirstWithHandler(GameObject* o) {
  for (; o; o = o->parent())
    if (HasHandler(o)) return o;
  return nullptr;
}

bool Holds(const std::vector<Ref<GameObject>>& list, const GameObject* o) {
  return std::any_of(list.begin(), list.end(), [o](const Ref<GameObject>& r) { return r.get() == o; });
}

// Calls `fn` on every handler of `o`. The handlers are held by Ref and checked
// before each call: an earlier handler may destroy objects at once, disable a
// handler or throw, and the others must neither crash nor miss the event.
template <typename Fn>
void Deliver(GameObject* o, const char* what, const Ref<GameObject>& hit, Vec3 pos, Fn fn) {
  std::vector<Ref<Component>> handlers;
  for (auto& c : o->components())
    if (RolesOf(c.get()) & kHandler) handlers.emplace_back(c.get());
  for (auto& rc : handlers) {
    Component* c = rc.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    auto* h = dynamic_cast<PointerHandler*>(c);
    const PointerEvent ev{pos, hit.get()};
    try {
      fn(*h, ev);
    } catch (const std::exception& e) {
      Log::Error(std::string("Pointer ") + what + " on " + c->name() + " failed: " + e.what());
    } catch (...) {
      Log::Error(std::string("Pointer ") + what + " on " + c->name() + " failed");
    }
  }
}
}  // namespace

std::vector<GameObject*> EventSystem::HitTestAll(Vec3 point) {
  Walk w{point, false, {}};
  WalkScenes(w);
  return w.hits;
}

GameObject* EventSystem::HitTest(Vec3 point) {
  Walk w{point, true, {}};
  WalkScenes(w);
  return w.hits.empty() ? nullptr : w.hits.front();
}

bool EventSystem::IsPointerOverUI() { return HitTest(Input::mousePosition()) != nullptr; }

GameObject* EventSystem::pressed() { return PS().pressed.get(); }
GameObject* EventSystem::pointerHit() { return PS().hit.get(); }

void EventSystem::Reset() { PS() = PointerState{}; }

void EventSystem::Install() {
  Reset();
  Engine::Current().SetPointerPhase([] { Process(); });
}

namespace {
// The topmost object under the pointer for this frame, worked out every frame
// (windows open, close and move under a still pointer). While the trees keep
// their shape the last walk is replayed with the transforms of now, which
// answers without a new walk unless the pointer left what the walk reached.
GameObject* PointerHit(PointerState& ps, const Engine& e, Vec3 pos) {
  HitMemo& m = ps.memo;
  if (m.Valid(&e)) {
    bool found = false;
    GameObject* hit = Replay(m.record, pos, found);
    if (found) return hit;
  }
  m.record.visits.clear();
  m.record.tested.clear();
  m.record.hit = false;
  Walk w{pos, true, {}, &m.record};
  WalkScenes(w);
  m.engine = &e;
  m.version = GameObject::treeVersion();
  return w.hits.empty() ? nullptr : w.hits.front();
}
}  // namespace

void EventSystem::Process() {
  PointerState& ps = PS();
  Engine& engine = Engine::Current();
  Input& in = engine.input();
  const Vec3 pos = in.pointer();
  const Ref<GameObject> hit(PointerHit(ps, engine, pos));
  ps.hit = hit;

  // Enter and exit: every object from the hit up to the root that handles events.
  std::vector<Ref<GameObject>> now;
  for (GameObject* o = hit.get(); o; o = o->parent())
    if (HasHandler(o)) now.emplace_back(o);
  const std::vector<Ref<GameObject>> before = std::exchange(ps.hovered, now);
  for (auto& old : before)
    if (GameObject* o = old.get(); o && !Holds(now, o))
      Deliver(o, "exit", hit, pos, [](PointerHandler& h, const PointerEvent& e) { h.OnPointerExit(e); });
  for (auto& cur : now)
    if (GameObject* o = cur.get(); o && !Holds(before, o))
      Deliver(o, "enter", hit, pos, [](PointerHandler& h, const PointerEvent& e) { h.OnPointerEnter(e); });

  InputField::DropFocusIfGone();
  if (in.pressedThisFrame()) {
    GameObject* target = FirstWithHandler(hit.get());
    InputField::PressedOn(target);
    ps.pressed = Ref<GameObject>(target);
    if (target)
      Deliver(target, "down", hit, pos, [](PointerHandler& h, const PointerEvent& e) { h.OnPointerDown(e); });
  }
  if (in.releasedThisFrame()) {
    const Ref<GameObject> target = ps.pressed;
    ps.pressed.reset();
    if (!target) return;
    Deliver(target.get(), "up", hit, pos, [](PointerHandler& h, const PointerEvent& e) { h.OnPointerUp(e); });
    // A click is a release over the object that took the press; handlers of
    // the release may have removed either, so both are re-checked.
    if (target && hit && FirstWithHandler(hit.get()) == target.get())
      Deliver(target.get(), "click", hit, pos, [](PointerHandler& h, const PointerEvent& e) { h.OnPointerClick(e); });
  }
}

}  // namespace mc
