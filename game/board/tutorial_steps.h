// The board tutorial's steps: which overlay each stored step shows, the
// one-time map, inventory and customers-row helps, and the hand's marker
// objects ("GameField/a" to "GameField/h", shelf1/2, map1/2, inv1/2).
//
// The steps move on elsewhere (a drop, a merge, a served order: the board's
// own rules); this runs each frame (the board's frame loop) and shows what
// the stored step asks for. Nothing happens before the chapter's customers
// have been set up (`updateTutorial`); in location mode the overlay is away
// (it comes back with the board).
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class GameField;

class BoardTutorial : public ComponentOf<BoardTutorial> {
 public:
  Ref<GameField> board;  // the GameField on this object when none

  // UpdateTutorial: the per-frame step.
  void Tick();
  // The one-time helps (each shows the overlay with its own action).
  void ShowMapHelp();
  void InventoryHelp();
  void CustomersHelp();

  void RemapRefs(const RefRemapper& r) override { r(board); }

 private:
  GameField* Field() const;
  void ShowStep(GameField& f, int step);
  // Puts marker `name` at `at` (world) and returns its position.
  Vec3 Marker(GameField& f, const std::string& name, Vec3 at);
  void SetFlag(const std::string& key);
  // The inventory help, once it is due: shown whenever the board and its
  // bottom bar are on the screen, until the player follows it.
  void ShowInventoryHelp(GameField& f);
  bool inventoryHelpDue_ = false;
};

}  // namespace mc
