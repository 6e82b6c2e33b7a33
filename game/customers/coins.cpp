// Out-of-stars window.
#include "game/customers/coins.h"

#include <vector>

#include "game/board/game_field.h"
#include "game/ui/scale_tooltip.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

// Opens the out-of-stars window over a board and leads the player back to that board.
// ShowCoinsWindow waits on the field's own timer and then calls Show, which remembers the field so
// that PlayPressed can start play on it.
void Coins::Show(GameField& field) {
  board = &field;
  if (!anim) anim = GetComponent<WindowAnimation>();
  Wire(play, [this] { PlayPressed(); });
  Wire(close, [this] { CloseWindow(); });
  Wire(back, [this] { CloseWindow(); });
  Backend::SetInt("TutorialRenovationPlay", 1);
  ScreenSfx("window");
  std::vector<ScaleTooltip*> tips;
  gameObject()->GetComponentsInChildren<ScaleTooltip>(tips, true);
  for (auto* t : tips) t->ResetTooltip();
  if (anim) anim->Show(); else gameObject()->SetActive(true);
}

void Coins::PlayPressed() {
  if (board) board->Play();
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

void Coins::CloseWindow() {
  ScreenSfx("window");
  ScreenSfx("btn");
  if (anim) anim->Close(); else gameObject()->SetActive(false);
}

void ShowCoinsWindow(GameField& field, float delay) {
  Ref<GameField> f(&field);
  field.waitThenCallback(delay, [f] {
    // The board or its window may be destroyed during the delay, so both are checked when the
    // callback runs.
    if (!f || !f->coinsWindow) return;
    if (auto* w = f->coinsWindow->GetComponent<Coins>()) w->Show(*f);
  });
}

}  // namespace mc
