// The top bar's counters and notification dots, refreshed once a frame.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {

// What one counter shows: a new value is counted up or down to over
// kSeconds instead of jumping to it. A step of one shows at the next frame.
class CountingNumber {
 public:
  static constexpr float kSeconds = 0.5f;

  // The number to show now, `dt` seconds after the last call, for `target`.
  int Show(int target, float dt);
  // Shows `target` at once from now on (a new board's counter).
  void Jump(int target);
  int shown() const { return shown_; }
  bool counting() const { return set_ && shown_ != to_; }

 private:
  int from_ = 0, to_ = 0, shown_ = 0;
  float t_ = 1;
  bool set_ = false;
};

class TopBar : public ComponentOf<TopBar> {
 public:
  Ref<GameField> board;  // the GameField on this object when none

  // Stars, gems, energy, the shop's and the map's dots, and the level label
  // (the level + 1; the experience on an event board).
  void UpdateTopBar();

  // Rewards and purchases already in the store that are still flying to
  // their counter: the counters show them only when they land.
  int heldStars = 0, heldGems = 0, heldEnergy = 0;
  void Hold(int stars, int gems, int energy = 0);
  void Release(int stars, int gems, int energy = 0);
  // Whether a counter is still counting to its value.
  bool counting() const { return stars_.counting() || gems_.counting() || energy_.counting(); }

  void RemapRefs(const RefRemapper& r) override { r(board); }

 private:
  CountingNumber stars_, gems_, energy_;
  std::string prefix_;  // the board whose counters are shown
};

}  // namespace mc
