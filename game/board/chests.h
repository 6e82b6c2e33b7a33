// The chest offer: chests for gems into the board's inventory, one for the
// chest price or ten for nine times it.
#pragma once
#include "engine/core/game_object.h"
#include "game/board/game_field.h"
#include "engine/ui/ui.h"

namespace mc {


class Chests : public ComponentOf<Chests> {
 public:
  static constexpr float kPulseSeconds = 0.5f;

  Ref<Button> buy1, buy10;
  Ref<GameObject> chest1, chest10;  // the pictures that pulse when bought
  Ref<Text> chest1Price, chest10Price;
  Ref<GameField> board;             // the board controller when none

  static int PriceFor(int count) { return count == 10 ? 9 * ChestPrice() : count * ChestPrice(); }
  static int ChestPrice();

  void Start() override;
  void Buy(int count);

  void RemapRefs(const RefRemapper& r) override {
    r(buy1); r(buy10); r(chest1); r(chest10); r(chest1Price); r(chest10Price); r(board);
  }

 private:
  GameField* Field() const;
  Routine PulsePicture(Ref<GameObject> picture);
};

}  // namespace mc
