// One of the 63 cells of the board. The cell's object is named with its index
// ("0" to "62"); its item is the first Tile among its descendants.
//
// Reservation: while an item flies into the cell (or while the cell's own item
// is being dragged) the cell is reserved by that item. The reservation is a
// single reference to the item, so it can never be taken twice, and it reads
// as free again as soon as the item lands, is dropped or is destroyed.
#pragma once
#include "engine/core/game_object.h"
#include "game/board/field_button.h"

namespace mc {

class GameField;
class Tile;

class FieldCell : public ComponentOf<FieldCell> {
 public:
  int index = -1;             // x + 7 * y
  Ref<GameField> board;       // the board the cell belongs to
  Ref<Tile> incoming;         // the item reserving this cell, or none

  int x() const;
  int y() const;
  // The item in the cell (first Tile among the descendants), or none. An
  // item flying here is not the cell's child yet, so it is not returned.
  Tile* tile() const;
  // An item is flying into the cell or the cell's item is being dragged.
  bool reserved() const;
  // Holds no item and is not reserved: a placement may use it.
  bool IsFree() const { return !tile() && !reserved(); }
  void Reserve(Tile* t);
  // Clears the reservation when `t` holds it (any holder when t is none).
  void Release(Tile* t = nullptr);

  // Adds the cell's FieldButton (without its pressed-state tint).
  void Start() override;
  void RemapRefs(const RefRemapper& r) override { r(board); r(incoming); }
};

}  // namespace mc
