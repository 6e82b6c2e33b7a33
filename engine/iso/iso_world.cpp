// The isometric world layer.
#include "engine/iso/iso_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace mc {
namespace {
// Live worlds, in creation order (Any() takes the first).
std::vector<Ref<IsoWorld>>& Worlds() {
  static std::vector<Ref<IsoWorld>> worlds;
  return worlds;
}
}  // namespace

Vec3 IsoProjection::ToFlat(Vec3 iso) const {
  // Growing x moves right and down on the flat plane, growing y moves left and down, and height
  // only lifts. With tileSize 1, the point (3, 1, 0) lands at x = 2 and y = -4 * kIsoSlope.
  return {(iso.x - iso.y) * tileSize, -(iso.x + iso.y) * tileSize * kIsoSlope + iso.z * tileHeight, 0};
}

// Inverse of ToFlat. One flat point matches many world points, so the caller must choose the
// height. A difference of 2 and a sum of 4 give x = 3 and y = 1.
Vec3 IsoProjection::ToIso(Vec3 flat, float height) const {
  if (tileSize == 0) return {0, 0, height};
  const float diff = flat.x / tileSize;                                      // x - y
  const float sum = -(flat.y - height * tileHeight) / (tileSize * kIsoSlope);  // x + y
  return {(sum + diff) / 2, (sum - diff) / 2, height};
}

// ------------------------------------------------------------ objects

IsoWorld* IsoObject::world() const { return IsoWorld::Of(gameObject()); }

// Relative to the world: the offset of the world's own object is left out here, while
// SyncTransform adds it.
Vec3 IsoObject::flatPosition() const {
  IsoWorld* w = world();
  return w ? w->ToFlat(position_) : IsoProjection{}.ToFlat(position_);
}

void IsoObject::SetPosition(Vec3 iso) {
  position_ = iso;
  SyncTransform();
}

void IsoObject::SyncTransform() {
  GameObject* o = gameObject();
  if (!o) return;
  IsoWorld* w = world();
  Vec3 flat = w ? w->ToFlat(position_) : IsoProjection{}.ToFlat(position_);
  // The world object's own position is added so that moving it shifts the objects. When this
  // component sits on that very object the step is skipped, or each sync would add the position to
  // itself again.
  if (w && w->gameObject() && w->gameObject() != o) flat += w->gameObject()->position();
  o->SetPosition({flat.x, flat.y, 0});
}

void IsoMesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
  boundsMin = boundsMax = vertices.front();
  for (const Vec3& v : vertices) {
    boundsMin = {std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y), std::min(boundsMin.z, v.z)};
    boundsMax = {std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y), std::max(boundsMax.z, v.z)};
  }
}

void IsoMesh::Clear() {
  vertices.clear();
  uv.clear();
  triangles.clear();
  parameters.clear();
  boundsMin = boundsMax = {};
}

// ------------------------------------------------------------ camera

float IsoCamera::PixelsPerUnit() const {
  // Written as a negated comparison so that a NaN size also gives 0.
  if (pixelHeight <= 0 || !(orthographicSize > 0)) return 0;
  // orthographicSize is half the visible height: 720 pixels and a size of 5 give 72 pixels per
  // unit.
  return static_cast<float>(pixelHeight) / (2 * orthographicSize);
}

Vec3 IsoCamera::WorldToScreenPoint(Vec3 flat) const {
  const Vec3 c = gameObject() ? gameObject()->position() : Vec3{};
  const float ppu = PixelsPerUnit();
  return {(flat.x - c.x) * ppu + pixelWidth / 2.f, (flat.y - c.y) * ppu + pixelHeight / 2.f, 0};
}

Vec3 IsoCamera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec3 c = gameObject() ? gameObject()->position() : Vec3{};
  const float ppu = PixelsPerUnit();
  // Without a usable scale, each screen point maps to the camera's position, which avoids dividing
  // by zero.
  if (ppu <= 0) return {c.x, c.y, 0};
  return {c.x + (screen.x - pixelWidth / 2.f) / ppu, c.y + (screen.y - pixelHeight / 2.f) / ppu, 0};
}

// ------------------------------------------------------------ floor and world

const std::string* IsoFloor::SpriteAt(int x, int y) const {
  if (sprites.empty() || x < 0 || y < 0 || x >= sizeX || y >= sizeY) return nullptr;
  std::size_t i = 0;
  if (!tiles.empty()) {
    // Cells are stored row by row: with sizeX 5, cell (2, 1) is entry 7. A cell past the end of
    // tiles, like a floor without tiles, uses the first sprite.
    const std::size_t at = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * sizeX;
    if (at < tiles.size()) i = tiles[at];
  }
  return i < sprites.size() ? &sprites[i] : nullptr;
}

void IsoWorld::Awake() {
  auto& w = Worlds();
  std::erase_if(w, [](const Ref<IsoWorld>& r) { return !r; });
  w.emplace_back(this);
}

void IsoWorld::OnDestroy() {
  std::erase_if(Worlds(), [this](const Ref<IsoWorld>& r) { return !r || r.get() == this; });
}

IsoWorld* IsoWorld::Of(const GameObject* obj) {
  if (!obj) return nullptr;
  // The nearest world at or above the object wins. Failing that, the scene's root objects are
  // searched, but not their children, so an object outside the world's tree still finds it.
  if (auto* w = obj->GetComponentInParent<IsoWorld>()) return w;
  const GameObject* root = obj;
  while (root->parent()) root = root->parent();
  if (Scene* s = root->scene())
    for (auto& r : s->roots)
      if (auto* w = r->GetComponent<IsoWorld>()) return w;
  return nullptr;
}

IsoWorld* IsoWorld::Any() {
  for (auto& r : Worlds())
    if (r && r->alive()) return r.get();
  return nullptr;
}

std::vector<IsoObject*> IsoWorld::SortedObjects(bool activeOnly) const {
  std::vector<IsoObject*> objs;
  if (!gameObject()) return objs;
  gameObject()->GetComponentsInChildren<IsoObject>(objs, !activeOnly);
  // The search above goes by the activeOnly flag alone, so components that are switched off are
  // removed here.
  if (activeOnly) std::erase_if(objs, [](IsoObject* o) { return !o->isActiveAndEnabled(); });
  std::vector<IsoBox> boxes;
  boxes.reserve(objs.size());
  for (IsoObject* o : objs) {
    const Vec3 p = o->position();
    // sortSize replaces size as soon as one of its parts is not zero, so an object can sort by a
    // different box than its own.
    const Vec3 s = (o->sortSize.x != 0 || o->sortSize.y != 0 || o->sortSize.z != 0) ? o->sortSize : o->size;
    // Negative sizes count as 0, which keeps min at or below max as the box comparisons expect.
    boxes.push_back({p, p + Vec3{std::max(0.f, s.x), std::max(0.f, s.y), std::max(0.f, s.z)}});
  }
  std::vector<IsoObject*> out;
  out.reserve(objs.size());
  for (int i : IsoDrawOrder(boxes)) out.push_back(objs[static_cast<std::size_t>(i)]);
  return out;
}

// ------------------------------------------------------------ draw order

namespace {
// a lies behind b along one axis: entirely on its far side.
bool Behind(const IsoBox& a, const IsoBox& b) {
  // Touching counts as behind: a box ending at x = 1 lies behind one that starts at x = 1.
  return a.max.x <= b.min.x || a.max.y <= b.min.y;
}
bool Overlap(float a0, float a1, float b0, float b1) { return a0 < b1 && b0 < a1; }
// The x and y of the box's centre added together, which grows towards the viewer. A box from (0,
// 0) to (2, 4) gives 3.
float CentreSum(const IsoBox& b) { return (b.min.x + b.max.x + b.min.y + b.max.y) / 2; }

// Whether a must be drawn before b.
bool Before(const IsoBox& a, const IsoBox& b) {
  const bool ab = Behind(a, b), ba = Behind(b, a);
  // Just one of the two is behind the other, which settles the order. With equal y ranges, x 0..1
  // is drawn before x 1..2.
  if (ab != ba) return ab;
  // Apart both ways (they do not meet on the screen either way) or
  // overlapping footprints: the one nearer the viewer comes later, and on
  // one footprint the lower one first.
  if (!ab && Overlap(a.min.x, a.max.x, b.min.x, b.max.x) && Overlap(a.min.y, a.max.y, b.min.y, b.max.y)) {
    if (a.max.z <= b.min.z) return true;
    if (b.max.z <= a.min.z) return false;
  }
  // On equal sums neither comes before the other, and the starting order of the walk decides.
  return CentreSum(a) < CentreSum(b);
}
}  // namespace

std::vector<int> IsoDrawOrder(const std::vector<IsoBox>& boxes) {
  const int n = static_cast<int>(boxes.size());
  std::vector<int> byCentre(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) byCentre[static_cast<std::size_t>(i)] = i;
  // Sets the starting order, far to near and then low to high. Full ties keep their input order,
  // so the result does not flicker between frames with the same input.
  std::stable_sort(byCentre.begin(), byCentre.end(), [&](int a, int b) {
    const float ca = CentreSum(boxes[static_cast<std::size_t>(a)]), cb = CentreSum(boxes[static_cast<std::size_t>(b)]);
    if (ca != cb) return ca < cb;
    return boxes[static_cast<std::size_t>(a)].min.z < boxes[static_cast<std::size_t>(b)].min.z;
  });
  // Depth-first over "must come before": every box is placed after all the
  // boxes behind it. A cycle (which boxes that overlap on the ground can
  // make) is cut where the walk meets it.
  std::vector<std::uint8_t> state(static_cast<std::size_t>(n), 0);  // 0 new, 1 on the walk, 2 placed
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(n));
  // An explicit stack replaces recursion, so a long chain of boxes cannot exhaust the call stack.
  // The stored position lets a box resume its scan where it left off, so there are at most n * n
  // steps.
  std::vector<std::pair<int, int>> stack;  // (box, next candidate position in byCentre)
  for (int root : byCentre) {
    if (state[static_cast<std::size_t>(root)]) continue;
    stack.push_back({root, 0});
    state[static_cast<std::size_t>(root)] = 1;
    while (!stack.empty()) {
      auto& [b, k] = stack.back();
      bool descended = false;
      while (k < n) {
        const int a = byCentre[static_cast<std::size_t>(k++)];
        // Skipping a box that is still on the walk is what cuts a cycle; a placed one is already
        // in the output.
        if (a == b || state[static_cast<std::size_t>(a)]) continue;
        if (Before(boxes[static_cast<std::size_t>(a)], boxes[static_cast<std::size_t>(b)])) {
          state[static_cast<std::size_t>(a)] = 1;
          // This can move the stack's storage and leave b and k dangling, so the loop is left at
          // once and both are bound again on the next round.
          stack.push_back({a, 0});
          descended = true;
          break;
        }
      }
      if (descended) continue;
      // Nothing unplaced has to come before b any more, apart from boxes in a cut cycle. b refers
      // into the stack, so it is used before the pop.
      state[static_cast<std::size_t>(b)] = 2;
      out.push_back(b);
      stack.pop_back();
    }
  }
  return out;
}

}  // namespace mc
