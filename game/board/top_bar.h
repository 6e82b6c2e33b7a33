// The top bar's counters and notification dots, refreshed once a frame.
#pragma once
#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {


class TopBar : public ComponentOf<TopBar> {
 public:
  Ref<GameField> board;  // the GameField on this object when none

  // Stars, gems, energy, the shop's and the map's dots, and the level label
  // (the level + 1; the experience on an event board).
  void UpdateTopBar();

  // Rewards already in the store that are still flying to their counter:
  // the counters show them only when they land.
  int heldStars = 0, heldGems = 0;
  void Hold(int stars, int gems);
  void Release(int stars, int gems);

  void RemapRefs(const RefRemapper& r) override { r(board); }
};

}  // namespace mc
