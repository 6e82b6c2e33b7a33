// The developer overlay of a location (F3 in the window, `overlay on|off` in
// automation): the walkable grid, its blocked cells, the move points and the
// last path found, drawn over the location. With the overlay on, a tap on
// the ground picks a cell; two picks find a path between them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/world/navigation.h"

namespace mc {

class LocationOverlay : public ComponentOf<LocationOverlay> {
 public:
  // Shared by every location, so it stays on across location changes.
  static inline bool enabled = false;

  // Picks the cell under a ground position (the overlay's probe); the
  // second pick finds a path from the first. Returns the path's cells.
  std::optional<PathNodes> Pick(Vec3 ground);
  const std::vector<CellPos>& picks() const { return picks_; }

  void Update() override;

 private:
  void Fill();
  std::vector<CellPos> picks_;
  Vec3 pressAt_;
  bool pressed_ = false;
};

}  // namespace mc
