// The item information panel below the board and its item actions: remove
// (with an undo until the next panel refresh), duplicate, unlock, finish a
// recharge and free a bubble with an advert. Prices are in gems.
//
// Every panel object is the board's (GameField's panel fields); the panel
// keeps only what an action needs to remember.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"

namespace mc {

struct MergeSequence;
class Tile;

class InfoPanel : public ComponentOf<InfoPanel> {
 public:
  Ref<GameField> board;  // the GameField on this object when none

  // Rebuilds the panel for `item` (none clears it).
  void UpdateInfo(Tile* item);
  // Opens the chain window for the first chain holding `itemName`.
  void ShowInfo(const std::string& itemName);

  // The actions, for the item the panel shows.
  void Sell();
  void Undo();
  void Duplicate();
  void Unlock();
  void Skip();
  void Watch();

  // Prices as the panel computes them.
  static int SkipPrice(int secondsLeft);
  static std::string SkipTimeText(int secondsLeft);
  static int DuplicatePrice(const MergeSequence& chain, int level);
  static bool Sellable(const Tile& item);
  // Seconds a bubble has left as the watch button shows them.
  static int BubbleSecondsLeft(float bubbleAdDelay);

  int shownSkipPrice() const { return skipPrice_; }
  int shownDuplicatePrice() const { return duplicatePrice_; }
  bool undoAvailable() const { return !undoName_.empty(); }

  void RemapRefs(const RefRemapper& r) override { r(board); }

 private:
  GameField* Field();
  void Clear(GameField& f);
  std::string Header(const MergeSequence& chain, const Tile& item, int level) const;
  std::string Description(const MergeSequence& chain, const Tile& item, int level, int s);
  void ShowRecharge(GameField& f, int s);
  void ShowBubble(GameField& f);
  void WireChainWindow(GameField& f, const std::string& chain, const std::string& itemName);

  int skipPrice_ = 0;
  int duplicatePrice_ = 0;
  int undoCell_ = -1;
  std::string undoName_;
};

}  // namespace mc
