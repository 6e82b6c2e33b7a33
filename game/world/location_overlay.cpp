// The developer overlay of a location.
#include "game/world/location_overlay.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/iso/iso_world.h"
#include "engine/ui/ui.h"
#include "game/world/interactive_object.h"
#include "game/world/location.h"

namespace mc {

// Keeps at most two picked cells: the first call only stores its cell and returns nothing, the
// second searches between both, and a third starts a new pair. Update drops the returned path,
// because Fill draws it from the navigation's lastPath.
std::optional<PathNodes> LocationOverlay::Pick(Vec3 ground) {
  auto* loc = GetComponent<Location>();
  NavigationComponent* nav = loc ? loc->navigation.get() : nullptr;
  if (!nav) return std::nullopt;
  const CellPos c = nav->GetNodePosition(ground);
  if (picks_.size() >= 2) picks_.clear();
  picks_.push_back(c);
  if (picks_.size() < 2) return std::nullopt;
  return nav->GetPath(nav->GetIsoPosition(picks_[0]), nav->GetIsoPosition(picks_[1]));
}

void LocationOverlay::Update() {
  // Once a frame however many locations are loaded.
  static long toggledAt = -1;
  // The flag is shared by all overlays, so with two locations loaded a second toggle in the same
  // frame would undo the first.
  if (Input::GetKeyDown(Key::F3) && toggledAt != Time::frameCount()) {
    toggledAt = Time::frameCount();
    enabled = !enabled;
  }
  auto* loc = GetComponent<Location>();
  IsoWorld* world = loc ? loc->world.get() : nullptr;
  if (!world) return;
  // Handed over before the early return, so that switching off also reaches the world.
  world->overlay.enabled = enabled;
  if (!enabled) {
    pressed_ = false;
    return;
  }
  // A tap (a press released where it began) on the ground picks a cell.
  if (Input::GetMouseButtonDown(0)) {
    pressAt_ = Input::mousePosition();
    // A press that begins over the interface never becomes a pick, even if it is released over the
    // ground.
    pressed_ = !EventSystem::IsPointerOverUI();
  }
  if (Input::GetMouseButtonUp(0) && pressed_) {
    pressed_ = false;
    const Vec3 at = Input::mousePosition();
    // A longer drag is not a pick: a release 12 right and 9 up of the press (distance 15) counts,
    // one 20 away does not.
    if (Vec3::Distance(at, pressAt_) < 20 && world->camera) {
      const Vec3 flat = world->camera->ScreenToWorldPoint(at) - world->gameObject()->position();
      Pick(world->ToIso(flat, 0));
    }
  }
  Fill();
}

void LocationOverlay::Fill() {
  auto* loc = GetComponent<Location>();
  IsoWorld& w = *loc->world;
  IsoOverlay& o = w.overlay;
  NavigationComponent* nav = loc->navigation.get();
  NavigationData* data = nav ? nav->_data.get() : nullptr;
  if (!data) {
    o.columns = o.rows = 0;
    o.blocked.clear();
    o.path.clear();
    o.caption = "no walkable grid";
    return;
  }
  const int cols = data->width(), rows = data->height();
  o.columns = cols;
  o.rows = rows;
  // With a divider of 4 a cell is 0.25 wide, so the centre of cell (6, 2) lies at (1.625, 0.625).
  o.cellSize = 1.f / static_cast<float>(data->divider());
  o.blocked.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
  int blocked = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      if (!data->IsWalkable(x, y)) {
        o.blocked[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * cols] = 1;
        ++blocked;
      }
  o.path.clear();
  // A failed search leaves lastPath alone, so the last path that was found stays drawn.
  for (const auto& c : nav->lastPath())
    o.path.push_back({(static_cast<float>(c.x) + 0.5f) * o.cellSize, (static_cast<float>(c.y) + 0.5f) * o.cellSize, 0});
  o.marks.clear();
  for (const CellPos& c : picks_)
    o.marks.push_back({(static_cast<float>(c.x) + 0.5f) * o.cellSize, (static_cast<float>(c.y) + 0.5f) * o.cellSize, 0});
  std::vector<MovePoint*> points;
  gameObject()->GetComponentsInChildren<MovePoint>(points, false);
  for (MovePoint* p : points)
    if (auto g = p->groundPosition()) o.marks.push_back(*g);
  o.caption = loc->locationName + "  grid " + std::to_string(cols) + "x" + std::to_string(rows) + " (" +
              std::to_string(data->divider()) + " a tile)  blocked " + std::to_string(blocked) + "  last path " +
              std::to_string(nav->lastPath().size()) + " cells";
}

}  // namespace mc
