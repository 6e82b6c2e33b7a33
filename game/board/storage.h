// The storage window: items the player dragged off the board onto the
// storage button, with their energy and recharge. A stored item goes back to
// the cell it came from, or to a random free cell when that one is taken.
// Five places are free; up to six more are bought with gems.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/board/game_field.h"
#include "engine/ui/ui.h"
#include "game/board/storage_slot.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"

namespace mc {


class Storage : public ComponentOf<Storage> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kPauses); }
  static constexpr int kFreePlaces = 5;
  static constexpr int kMaxPlaces = 11;

  Ref<StorageSlot> slot;  // template
  Ref<GameObject> frame;
  Ref<GameObject> container;
  Ref<Button> close, back;
  Ref<WindowAnimation> anim;
  Ref<GameField> board;

  void Show(GameField& field);
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  bool closing() const { return anim && anim->closeWindow; }

  // Places for `extra` bought ones, and the price of the next.
  static int Places(int extra);
  static int PlacePrice(int extra);
  static float FrameHeight(int places);

  // Puts the item of storage record `index` back onto the board.
  void PlaceBack(int index);
  void BuyPlace();
  std::vector<StorageSlot*> Slots() const;

  void RemapRefs(const RefRemapper& r) override {
    r(slot); r(frame); r(container); r(close); r(back); r(anim); r(board);
  }

 private:
  void Rebuild(GameField& field);
  std::vector<std::string> Records() const;
  std::string Key() const;
};

}  // namespace mc
