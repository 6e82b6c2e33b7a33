// The chain window: every level of an item's chain, and in a second row what
// the item makes (its container) or which generators make it.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/board/item_info_slot.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"

namespace mc {

class GameField;
class Tile;
struct MergeSequence;

class ItemInfo : public ComponentOf<ItemInfo> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kPauses); }
  static constexpr float kScale = 0.5f;
  static constexpr std::size_t kMaxSecondRow = 8;
  static inline const Color kShownTint{0.5f, 0.5f, 0.8f, 1};

  Ref<ItemInfoSlot> slot;  // template
  Ref<GameObject> frame;
  Ref<GameObject> container;   // the chain's levels
  Ref<GameObject> container1;  // what the item makes or comes from
  Ref<Button> close, back;
  Ref<Text> title, creates;
  Ref<WindowAnimation> anim;

  void Show(GameField& field, const MergeSequence& chain, const std::string& itemName);
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  bool closing() const { return anim && anim->closeWindow; }

  // Entries now listed (the ones about to be removed excluded).
  std::vector<ItemInfoSlot*> Entries(const Ref<GameObject>& row) const;

  void RemapRefs(const RefRemapper& r) override {
    r(slot); r(frame); r(container); r(container1); r(close); r(back); r(title); r(creates); r(anim);
  }

 private:
  ItemInfoSlot* AddEntry(const Ref<GameObject>& row, const Tile& tmpl);
  void FillSecondRow(GameField& field, const Tile& shown, int playerLvl);
  void ClearRow(const Ref<GameObject>& row);
};

}  // namespace mc
