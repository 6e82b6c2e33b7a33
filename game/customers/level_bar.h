// The level bar of the top bar and the level-up trigger, run once a frame by
// the board screen.
//
// A level-up opens the level window, which raises the stored level at once,
// so experience that covers several levels gives several level-ups. Each of
// them waits until the window of the one before has been closed: otherwise
// the next Show would replace the rewards of the level before while they are
// still unpaid.
#pragma once
#include <functional>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"
#include "engine/ui/ui.h"

namespace mc {

class NewLevel;

class LevelBar : public ComponentOf<LevelBar> {
 public:
  Ref<GameField> board;  // the GameField on this object when none
  Ref<Image> fill;       // the board's level bar fill when none

  // The bar's fill, then the level-up when it is due. Returns whether a
  // level-up window was opened.
  bool Tick();
  // Progress from the stored level towards the next.
  double Progress() const;

  void RemapRefs(const RefRemapper& r) override { r(board); r(fill); }

 private:
  GameField* Field() const;
  NewLevel* Window() const;
};

}  // namespace mc
