// The inventory button beside the board: shows the first item of the board's
// inventory and how many are waiting; a press drops that item into the
// nearest free cell and, once it has landed, takes it off the list.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {

class Tile;

class InventoryButton : public ComponentOf<InventoryButton> {
 public:
  static constexpr float kAmplitude = 500;
  static constexpr float kSpeed = 0.5f;

  Ref<GameField> board;  // the GameField on this object when none

  // The inventory's names in order (empty pieces ignored).
  static std::vector<std::string> Names(const std::string& stored);
  // Refreshes the button, then the customers area.
  void UpdateInventory();
  // The button's press.
  void Press();
  // Wires the board's inventory button to Press.
  void WireButton();
  // A drop from the inventory is in flight.
  bool dropping() const { return dropping_; }

  void RemapRefs(const RefRemapper& r) override { r(board); }

 private:
  GameField* Field();
  void RefreshButton(GameField& f);
  Routine WaitForLanding(Ref<Tile> item);
  bool dropping_ = false;
};

}  // namespace mc
