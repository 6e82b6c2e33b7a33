// Merge hints, the help hand and the order checkmarks of the board.
//
// A pair of equal items that could be merged pulses every four seconds (every
// second during the tutorial). On the first levels a help hand shows the
// gesture: from one item of the pair to the other, or a tap towards the first
// generator when there is no pair. Items that an order asks for carry a
// checkmark. The state lives on the board (hintUpdated, hintTiles, hand...).
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {

class Tile;

class MergeHints : public ComponentOf<MergeHints> {
 public:
  static constexpr float kPulse = 4;
  static constexpr float kTutorialPulse = 1;
  static constexpr float kHandDelay = 3;

  Ref<GameField> board;  // the GameField on this object when none

  // A hint search one second from now; delay 1 also resets the hand.
  void UpdateHints(float delay);
  // The per-frame work: pulse, help hand, then a due search.
  void UpdateHintsNow();
  // The hand shows only while "HelpHandLvl" >= "Lvl" + 1.
  static bool CanShowHelpHand();
  void UpdateBoardCheckmarsk();
  // The search itself (also run when the countdown ends).
  void Search();

  void RemapRefs(const RefRemapper& r) override { r(board); }

 private:
  GameField* Field();
  void Pulse(GameField& f, float dt);
  void MoveHand(GameField& f, float dt);
  void HandForPair(GameField& f, Tile* a, Tile* b);
  void HandForGenerator(GameField& f);
  void GiveCheckmark(GameField& f, Tile& item);
};

}  // namespace mc
