// Rectangles, layouts, buttons and the pointer phase with its hit test.
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"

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
  for (int i = 0; i < n; ++i) {
    int col = i % columns, row = i / columns;
    GameObject* c = g->GetChild(i);
    c->localPosition = {-totalW / 2 + cellSize.x / 2 + col * (cellSize.x + spacing.x),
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
struct Walk {
  Vec3 point;
  std::vector<GameObject*> hits;  // in draw order; the last is topmost
};

void CollectHits(GameObject* o, Vec3 pos, Vec3 scale, float rot, bool raycasts, Walk& w) {
  if (!o->activeSelf()) return;
  // Children inherit the accumulated transform; rotation is ignored for
  // rectangles (only spinners rotate, and they take no pointer events).
  (void)rot;
  if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) raycasts = false;
  if (raycasts) {
    bool target = false;
    if (auto* img = o->GetComponent<Image>(); img && img->enabled && img->raycastTarget) target = true;
    if (!target)
      if (auto* t = o->GetComponent<Text>(); t && t->enabled && t->raycastTarget) target = true;
    if (target)
      if (auto* rt = o->GetComponent<RectTransform>(); rt && BoxAt(*rt, pos, scale).Contains(w.point))
        w.hits.push_back(o);
  }
  for (std::size_t i = 0; i < o->childCount(); ++i) {
    GameObject* c = o->GetChild(i);
    Vec3 cp = pos + Vec3::Scale(scale, c->localPosition);
    CollectHits(c, cp, Vec3::Scale(scale, c->localScale), rot + c->localRotation, raycasts, w);
  }
}

struct PointerState {
  std::vector<Ref<GameObject>> hovered;  // objects with handlers under the pointer
  Ref<GameObject> pressed;               // object whose handler took the press
  Vec3 lastPos{-1e9f, -1e9f, 0};
  bool lastHeld = false;
  GameObject* lastHit = nullptr;
  Ref<GameObject> lastHitRef;
};
PointerState& PS() {
  static PointerState s;
  return s;
}

std::vector<PointerHandler*> HandlersOf(GameObject* o) {
  std::vector<PointerHandler*> out;
  for (auto& c : o->components())
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled())
      out.push_back(h);
  return out;
}

GameObject* FirstWithHandler(GameObject* o) {
  for (; o; o = o->parent())
    if (!HandlersOf(o).empty()) return o;
  return nullptr;
}
}  // namespace

std::vector<GameObject*> EventSystem::HitTestAll(Vec3 point) {
  Walk w{point, {}};
  Engine* e = Engine::CurrentOrNull();
  if (!e) return {};
  for (Scene* s : e->scenes().loadedScenes())
    for (std::size_t i = 0; i < s->roots.size(); ++i) {
      GameObject* r = s->roots[i].get();
      CollectHits(r, r->localPosition, r->localScale, r->localRotation, true, w);
    }
  std::reverse(w.hits.begin(), w.hits.end());
  return w.hits;
}

GameObject* EventSystem::HitTest(Vec3 point) {
  auto all = HitTestAll(point);
  return all.empty() ? nullptr : all.front();
}

bool EventSystem::IsPointerOverUI() { return HitTest(Input::mousePosition()) != nullptr; }

GameObject* EventSystem::pressed() { return PS().pressed.get(); }

void EventSystem::Reset() { PS() = PointerState{}; }

void EventSystem::Install() {
  Reset();
  Engine::Current().SetPointerPhase([] { Process(); });
}

void EventSystem::Process() {
  PointerState& ps = PS();
  Engine& e = Engine::Current();
  Input& in = e.input();
  Vec3 pos = in.pointer();
  bool moved = pos.x != ps.lastPos.x || pos.y != ps.lastPos.y;
  bool edge = in.pressedThisFrame() || in.releasedThisFrame();
  GameObject* hit = nullptr;
  if (moved || edge || !ps.lastHitRef) {
    hit = HitTest(pos);
    ps.lastHitRef = Ref<GameObject>(hit);
  } else {
    hit = ps.lastHitRef.get();
  }
  ps.lastPos = pos;
  PointerEvent ev{pos, hit};

  // Enter and exit: every object from the hit up to the root that handles events.
  std::vector<GameObject*> now;
  for (GameObject* o = hit; o; o = o->parent())
    if (!HandlersOf(o).empty()) now.push_back(o);
  for (auto& old : ps.hovered) {
    GameObject* o = old.get();
    if (o && std::find(now.begin(), now.end(), o) == now.end())
      for (auto* h : HandlersOf(o)) h->OnPointerExit(ev);
  }
  for (GameObject* o : now) {
    bool was = std::any_of(ps.hovered.begin(), ps.hovered.end(),
                           [&](const Ref<GameObject>& r) { return r.get() == o; });
    if (!was)
      for (auto* h : HandlersOf(o)) h->OnPointerEnter(ev);
  }
  ps.hovered.assign(now.begin(), now.end());

  if (in.pressedThisFrame()) {
    GameObject* target = FirstWithHandler(hit);
    ps.pressed = Ref<GameObject>(target);
    if (target)
      for (auto* h : HandlersOf(target)) h->OnPointerDown(ev);
  }
  if (in.releasedThisFrame()) {
    Ref<GameObject> target = ps.pressed;
    Ref<GameObject> hitRef(hit);
    ps.pressed.reset();
    if (target) {
      for (auto* h : HandlersOf(target.get())) h->OnPointerUp(ev);
      // A click is a release over the object that took the press; handlers of
      // the release may have removed either, so both are re-checked.
      if (target && hitRef && FirstWithHandler(hitRef.get()) == target.get())
        for (auto* h : HandlersOf(target.get())) h->OnPointerClick(ev);
    }
  }
  ps.lastHeld = in.held();
}

}  // namespace mc
