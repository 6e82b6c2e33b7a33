// The pointer side of a board cell. A press becomes either a tap (released
// before the pointer moved 10 pixels) or a drag, never both:
//   enter   -> GameField::Enter(cell)
//   press   -> remember touchPos, touch = true, GameField::Info(cell)
//   release -> GameField::Tap(cell), unless this cell's drag is running
//   each frame: pointer up or several touches -> end a running drag (EndDrag);
//   held and moved more than 10 px from touchPos -> GameField::Drag(cell).
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class FieldCell;

class FieldButton : public ComponentOf<FieldButton>, public PointerHandler {
 public:
  static constexpr float kDragThreshold = 10;

  Vec3 touchPos;
  bool touch = false;
  bool drag = false;

  void Update() override;
  void OnPointerEnter(const PointerEvent&) override;
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;

 private:
  FieldCell* cell() const;
};

}  // namespace mc
