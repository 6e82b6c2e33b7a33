// Rows, columns and edges for the builders.
#include "game/ui/layout.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/ui/ui.h"

namespace mc::layout {

namespace {

// Where a rectangle of `size` centred at zero with `pivot` has its centre,
// relative to its object's position.
Vec3 CentreOffset(const GameObject* o) {
  const auto* rt = o->GetComponent<RectTransform>();
  if (!rt) return {};
  const Vec3 e = Extent(o);
  // With pivot.x at 0 and a width of 100 the centre lies 50 to the right of the position; with
  // pivot.x at 0.5 the two coincide.
  return {(0.5f - rt->pivot.x) * e.x, (0.5f - rt->pivot.y) * e.y, 0};
}

// The parent's rectangle in its own units: left, bottom, right, top.
RectTransform::Box ParentBox(const GameObject* o) {
  const GameObject* p = o->parent();
  const auto* rt = p ? p->GetComponent<RectTransform>() : nullptr;
  // Without a parent rectangle the box shrinks to the parent's origin, and items are aligned
  // against that single point.
  if (!rt) return {0, 0, 0, 0};
  // Children are positioned from the parent's pivot, so a parent 200 wide with pivot.x at 0.5
  // spans -100 to 100.
  const float l = -rt->pivot.x * rt->size.x, b = -rt->pivot.y * rt->size.y;
  return {l, b, l + rt->size.x, b + rt->size.y};
}

// The centre of a span of `len` inside [lo, hi] by `a`.
float Side(Align a, float lo, float hi, float len) {
  switch (a) {
    case Align::Start: return lo + len / 2;
    case Align::End: return hi - len / 2;
    // Spread lands here as well, so across a line or for a single object it means the middle.
    default: return (lo + hi) / 2;
  }
}

void Line(const std::vector<GameObject*>& all, float spacing, Align justify, Align cross, Padding pad,
          bool vertical) {
  std::vector<GameObject*> items;
  for (GameObject* o : all)
    if (o && TakesRoom(o)) items.push_back(o);
  if (items.empty()) return;
  // The first item that takes room supplies the box for the whole line, which is why the items
  // must share one parent.
  const RectTransform::Box box = ParentBox(items.front());
  // Along the line runs left to right, or top to bottom.
  const float lo = vertical ? box.bottom + pad.bottom : box.left + pad.left;
  const float hi = vertical ? box.top - pad.top : box.right - pad.right;
  const float crossLo = vertical ? box.left + pad.left : box.bottom + pad.bottom;
  const float crossHi = vertical ? box.right - pad.right : box.top - pad.top;
  float total = 0;
  for (GameObject* o : items) total += vertical ? Extent(o).y : Extent(o).x;
  float gap = spacing;
  float at = 0;  // where the first item starts, in the line's direction
  const float room = hi - lo;
  // The list is known to be non-empty here; with no items the unsigned size() - 1 would wrap to a
  // huge count.
  const float used = total + spacing * static_cast<float>(items.size() - 1);
  switch (justify) {
    case Align::Start: at = 0; break;
    case Align::End: at = room - used; break;
    // When the items need more than the room, this turns negative and the line sticks out equally
    // at both ends.
    case Align::Center: at = (room - used) / 2; break;
    case Align::Spread:
      // The given spacing is ignored here. Three items of 60 in a room of 400 get (400 - 180) / 4
      // = 55 before, between and after them. The gap stops at zero, so items too long for the room
      // touch and run past the far end.
      gap = std::max(0.f, (room - total) / static_cast<float>(items.size() + 1));
      at = gap;
      break;
  }
  for (GameObject* o : items) {
    const Vec3 e = Extent(o);
    const float len = vertical ? e.y : e.x;
    const float mid = at + len / 2;
    const float c = Side(cross, crossLo, crossHi, vertical ? e.x : e.y);
    // The y axis points up, so a column counts its distance down from the top edge while a row
    // counts it up from the left.
    const Vec3 centre = vertical ? Vec3{c, hi - mid, 0} : Vec3{lo + mid, c, 0};
    const Vec3 off = CentreOffset(o);
    o->localPosition = {centre.x - off.x, centre.y - off.y, o->localPosition.z};
    at += len + gap;
  }
}

}  // namespace

Vec3 Extent(const GameObject* o) {
  const auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
  if (!rt) return {};
  return {rt->size.x * o->localScale.x, rt->size.y * o->localScale.y, 0};
}

bool TakesRoom(const GameObject* o) {
  if (!o || !o->activeSelf()) return false;
  // An object with its own picture or label keeps its place even when its children are all hidden.
  if (o->GetComponent<Image>() || o->GetComponent<Text>()) return true;
  if (o->children().empty()) return true;
  for (const auto& c : o->children())
    if (c->activeSelf()) return true;
  return false;
}

void Place(GameObject* o, Align h, Align v, Padding pad) {
  if (!o) return;
  const RectTransform::Box box = ParentBox(o);
  const Vec3 e = Extent(o);
  const Vec3 off = CentreOffset(o);
  const float x = Side(h, box.left + pad.left, box.right - pad.right, e.x);
  const float y = Side(v, box.bottom + pad.bottom, box.top - pad.top, e.y);
  o->localPosition = {x - off.x, y - off.y, o->localPosition.z};
}

void AnchorToScreen(GameObject* o, Align h, Align v, Padding pad) {
  if (!o) return;
  // The screen is measured in world units, so the scales of all the parents count here, not just
  // the local one that Extent uses.
  const Vec3 s = o->lossyScale();
  const auto* rt = o->GetComponent<RectTransform>();
  const Vec3 e = rt ? Vec3{rt->size.x * s.x, rt->size.y * s.y, 0} : Vec3{};
  // An object without a rectangle has zero size, so it is placed as a point and this pivot changes
  // nothing.
  const Vec3 pivot = rt ? rt->pivot : Vec3{0.5f, 0.5f, 0};
  const float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  const float x = Side(h, pad.left, W - pad.right, e.x) - (0.5f - pivot.x) * e.x;
  const float y = Side(v, pad.bottom, H - pad.top, e.y) - (0.5f - pivot.y) * e.y;
  o->SetPosition({x, y, o->position().z});
}

void Row(const std::vector<GameObject*>& items, float spacing, Align justify, Align cross, Padding pad) {
  Line(items, spacing, justify, cross, pad, false);
}

void Column(const std::vector<GameObject*>& items, float spacing, Align justify, Align cross, Padding pad) {
  Line(items, spacing, justify, cross, pad, true);
}

void RowLayout::Apply() {
  std::vector<GameObject*> list;
  if (items.empty()) {
    for (const auto& c : gameObject()->children()) list.push_back(c.get());
  } else {
    for (const auto& i : items) list.push_back(i.get());
  }
  // Hidden children and empty references may be in the list, since Line drops them before
  // measuring.
  Line(list, spacing, justify, cross, padding, vertical);
}

}  // namespace mc::layout
