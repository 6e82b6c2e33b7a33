// The renovation view of a board: which location picture is the board's
// (the one of "ActiveLocation"), and the view that the renovation button
// opens and the end-renovation button closes.
#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "game/locations/renovation.h"

namespace mc {

class GameField;

class RenovationView : public ComponentOf<RenovationView> {
 public:
  std::vector<Ref<renovation::Location>> pictures;  // by location number
  Ref<GameField> board;
  int shownIndex = -1;

  // The picture of the location the player is in, or none.
  renovation::Location* Active() const;
  int ActiveIndex() const;
  // Opens the renovation view (the end-renovation button closes it).
  void Enter();

  void Update() override;
  void RemapRefs(const RefRemapper& r) override;
};

// Shows its object's child "button" only in the location view (the board is
// not played and not renovated).
class LocationViewOnly : public ComponentOf<LocationViewOnly> {
 public:
  Ref<GameObject> button;
  Ref<GameField> board;
  void Update() override;
  void RemapRefs(const RefRemapper& r) override;
};

}  // namespace mc
