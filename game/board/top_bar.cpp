// Top bar counters.
#include "game/board/top_bar.h"

#include <algorithm>
#include <string>

#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

void TopBar::UpdateTopBar() {
  GameField* f = board ? board.get() : GetComponent<GameField>();
  if (!f) return;
  const std::string& bp = f->boardPrefix;
  SetText(f->coinsLabel, std::to_string(std::max(0, Backend::GetInt(bp + "Coins", 0) - heldStars)));
  SetText(f->gemsLabel, std::to_string(std::max(0, Backend::GetInt("Gems", 0) - heldGems)));
  SetText(f->energyLabel, std::to_string(Backend::GetInt("Energy", 0)));
  if (f->energyLabel) SetShown(f->energyLabel->gameObject(), true);
  SetShown(f->shopNotification, Backend::GetInt("ShopNotification", 0) == 1);
  SetShown(f->mapNotification, Backend::GetInt(bp + "MapNotification", 0) == 1);
  const int shown = f->boardConfig.empty() ? Backend::GetInt(bp + "Lvl", 0) + 1
                                           : Backend::GetInt(bp + "Exp", 0);
  SetText(f->lvlLabel, std::to_string(shown));
}

void TopBar::Hold(int stars, int gems) {
  heldStars += stars;
  heldGems += gems;
}

void TopBar::Release(int stars, int gems) {
  heldStars = std::max(0, heldStars - stars);
  heldGems = std::max(0, heldGems - gems);
}

}  // namespace mc
