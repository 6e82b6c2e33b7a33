// The out-of-stars window: explains that stars come from orders on the board
// and offers to go there.
#pragma once
#include "engine/core/game_object.h"
#include "game/board/game_field.h"
#include "engine/ui/ui.h"
#include "game/common/window_animation.h"
#include "game/common/windows.h"

namespace mc {


class Coins : public ComponentOf<Coins> {
 public:
  void Awake() override { Windows::Register(gameObject(), WindowRole::kPauses); }
  Ref<Button> play, close, back;
  Ref<WindowAnimation> anim;
  Ref<GameField> board;

  void Show(GameField& field);
  void PlayPressed();
  void CloseWindow();
  bool visible() const { return gameObject()->activeInHierarchy(); }
  bool closing() const { return anim && anim->closeWindow; }

  void RemapRefs(const RefRemapper& r) override { r(play); r(close); r(back); r(anim); r(board); }
};

// Opens the out-of-stars window of `field` after `delay` seconds.
void ShowCoinsWindow(GameField& field, float delay);

}  // namespace mc
