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

void FieldButton::OnPointerEnter(const PointerEvent&) {
  FieldCell* c = cell();
  if (GameField* f = BoardOf(c)) f->Enter(c);
}

void FieldButton::OnPointerDown(const PointerEvent& ev) {
  touchPos = ev.position;
  touch = true;
  FieldCell* c = cell();
  if (GameField* f = BoardOf(c)) f->Info(c);
}

void FieldButton::OnPointerUp(const PointerEvent&) {
  // A release that closes a drag is not a tap. The flag is left set here because Update needs it
  // to call EndDrag.
  if (drag) return;
  FieldCell* c = cell();
  if (GameField* f = BoardOf(c)) f->Tap(c);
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
