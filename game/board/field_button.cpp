// Press, move and release on a cell turned into tap or drag.
#include "game/board/field_button.h"

#include "engine/core/input.h"
#include "game/board/field_cell.h"
#include "game/board/game_field.h"

namespace mc {

FieldCell* FieldButton::cell() const { return gameObject()->GetComponent<FieldCell>(); }

// The cell's own board comes first, the shared instance only when that reference is empty. With
// neither, the result is null and the handlers do nothing.
static GameField* BoardOf(FieldCell* c) {
  if (!c) return nullptr;
  if (GameField* f = c->board.get()) return f;
  return GameField::instance.get();
}

// The board, when the cell takes presses now: a fading group above it that
// is not interactable (the board on its way out to the location) lets none
// through. A drag under way still ends, wherever the board is going.
static GameField* PressableBoardOf(FieldCell* c) {
  if (!c) return nullptr;
  for (const GameObject* o = c->gameObject(); o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return nullptr;
  return BoardOf(c);
}

void FieldButton::OnPointerEnter(const PointerEvent&) {
  FieldCell* c = cell();
  if (GameField* f = BoardOf(c)) f->Enter(c);
}

void FieldButton::OnPointerDown(const PointerEvent& ev) {
  FieldCell* c = cell();
  GameField* f = PressableBoardOf(c);
  if (!f) return;
  touchPos = ev.position;
  touch = true;
  f->Info(c);
}

void FieldButton::OnPointerUp(const PointerEvent&) {
  if (drag || !touch) return;
  FieldCell* c = cell();
  if (GameField* f = PressableBoardOf(c)) f->Tap(c);
}

void FieldButton::Update() {
  // A second finger ends the drag just as a release does.
  if (!Input::GetMouseButton(0) || Input::touchCount() > 1) {
    if (drag) {
      drag = false;
      if (GameField* f = BoardOf(cell())) f->EndDrag();
    }
    touch = false;
    return;
  }
  // Clearing `touch` lets Drag start once per press. Exactly 10 pixels still counts as a tap.
  if (touch && Vec3::Distance(Input::mousePosition(), touchPos) > kDragThreshold) {
    touch = false;
    drag = true;
    FieldCell* c = cell();
    if (GameField* f = BoardOf(c)) f->Drag(c);
  }
}

}  // namespace mc
