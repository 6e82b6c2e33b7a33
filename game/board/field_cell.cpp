// Board cells: content, reservation and the pointer button.
#include "game/board/field_cell.h"

#include "game/board/game_field.h"
#include "game/board/tile.h"

namespace mc {

int FieldCell::x() const { return index < 0 ? -1 : index % GameField::fieldWidth; }
int FieldCell::y() const { return index < 0 ? -1 : index / GameField::fieldWidth; }

Tile* FieldCell::tile() const {
  // Direct children first: that is where items sit; deeper only for safety.
  for (const auto& c : gameObject()->children()) {
    if (Tile* t = Tile::Of(*c)) return t;
  }
  for (const auto& c : gameObject()->children()) {
    if (auto* t = c->GetComponentInChildren<Tile>(true)) return t;
  }
  return nullptr;
}

bool FieldCell::reserved() const {
  Tile* t = incoming.get();
  return t && t->alive();
}

void FieldCell::Reserve(Tile* t) { incoming = Ref<Tile>(t); }

void FieldCell::Release(Tile* t) {
  if (!t || incoming.get() == t) incoming.reset();
}

void FieldCell::Start() {
  auto* button = gameObject()->GetComponent<FieldButton>();
  if (!button) button = gameObject()->AddComponent<FieldButton>();
  if (auto* b = gameObject()->GetComponent<Button>()) b->transition = false;
}

}  // namespace mc
