// The loot box a chest or card item opens: one character of the board and,
// for a chest, two items that go to the inventory.
//
// Character pool, from the board's characters in their order:
//   1. the first character whose card is the opened item's name;
//   2. else, for a legendary loot item ("cardqueen", "chestqueen"), every
//      legendary character;
//   3. else the characters whose prefix is the next letter of the board's drop
//      list (when determinatedDrop is set and the list is not empty), the list
//      position stored under boardPrefix+"Drop"; when that gives nobody, every
//      collectable, unlocked, non-legendary character.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/windows.h"

namespace mc {

class GameField;
class BoardCharacter;
class Tile;

class LootBox : public ComponentOf<LootBox> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kOverlay); }
  static inline Ref<LootBox> instance;

  Ref<GameObject> chest;    // the closed chest, pressed to open
  Ref<GameObject> top;      // the lid; opening hides it
  Ref<GameObject> content;  // what the open chest shows
  std::array<Ref<Image>, 3> loot;   // item 1, the character's portrait, item 2
  std::array<Ref<GameObject>, 3> cards;
  std::array<Ref<Image>, 3> lootp;  // legendary layout (optional)
  std::array<Ref<GameObject>, 3> cardsp;
  Ref<Text> customerName, customerNameP;
  Ref<Text> levelupOrders, levelupOrdersP;
  Ref<GameObject> customerNameObj, customerNamePObj;
  Ref<CanvasGroup> tap;
  float tapScale = 0, t = 0, t1 = 0;
  Ref<BoardCharacter> _customer;

  // What the box gave (tests and the character window read them).
  std::vector<std::string> items;
  bool onlyOneCard = false;
  bool legendary = false;

  // Chooses the character pool of `item` on `field` (rules above). Advances
  // the drop-list position when the drop list applies.
  static std::vector<BoardCharacter*> CharacterPool(GameField& field, const Tile& item);
  // Fills the box for `item`; gives a chest's items to the inventory.
  void Open(GameField& field, Tile& item);

  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& r) override;

 private:
  void ShowContent();
  void Finish();
  bool HasLegendaryLayout() const;
  bool PressOnChest() const;
  float contentShownAt_ = -1;
  Ref<GameField> board_;
};

}  // namespace mc
