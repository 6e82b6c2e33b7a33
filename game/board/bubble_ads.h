// The bubble item's clock, run once a frame by the board screen.
//
// The countdown `bubbleAdDelay` falls by the frame time for ever; a new
// bubble may be made while it is 0 or less (the merge sets it to 0 when it
// makes one). A bubble lives while the countdown is above -60: a bubble nobody
// frees bursts 60 seconds after it was made, and the next one can come
// `BubbleAd` seconds later. A bubble whose item the player is dragging at
// that moment bursts right after the drop instead of out of the finger.
#pragma once
#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {


class BubbleAds : public ComponentOf<BubbleAds> {
 public:
  static constexpr float kLifetime = 60;
  Ref<GameField> board;  // the GameField on this object when none

  void UpdateAds();
  // Takes the bubble item off the board now.
  void Burst();

  void RemapRefs(const RefRemapper& r) override { r(board); }

 private:
  GameField* Field();
};

}  // namespace mc
