// Top bar counters.
#include "game/board/top_bar.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

int CountingNumber::Show(int target, float dt) {
  if (!set_) {
    Jump(target);
    return shown_;
  }
  if (target != to_) {
    from_ = shown_;
    to_ = target;
    t_ = 0;
  }
  t_ = std::min(1.0f, t_ + std::max(0.0f, dt) / kSeconds);
  // Eased out, and what is left rounded towards zero: the number moves at
  // once and slows down on its way to the new value.
  const float e = 1 - (1 - t_) * (1 - t_);
  shown_ = to_ - static_cast<int>(static_cast<float>(to_ - from_) * (1 - e));
  return shown_;
}

void CountingNumber::Jump(int target) {
  from_ = to_ = shown_ = target;
  t_ = 1;
  set_ = true;
}

void TopBar::UpdateTopBar() {
  GameField* f = board ? board.get() : GetComponent<GameField>();
  if (!f) return;
  const std::string& bp = f->boardPrefix;
  const float dt = Time::deltaTime();
  const int stars = std::max(0, Backend::GetInt(bp + "Coins", 0) - heldStars);
  const int gems = std::max(0, Backend::GetInt("Gems", 0) - heldGems);
  const int energy = std::max(0, Backend::GetInt("Energy", 0) - heldEnergy);
  if (bp != prefix_) {
    // Another board's counters are not counted to from this one's.
    prefix_ = bp;
    stars_.Jump(stars);
    gems_.Jump(gems);
    energy_.Jump(energy);
  }
  SetText(f->coinsLabel, std::to_string(stars_.Show(stars, dt)));
  SetText(f->gemsLabel, std::to_string(gems_.Show(gems, dt)));
  // The number's text only: whether the number or the unlimited-energy
  // sign shows is decided once a frame by the screen's energy display
  // (EnergyRecharge); showing it here too flipped it every frame.
  SetText(f->energyLabel, std::to_string(energy_.Show(energy, dt)));
  SetShown(f->shopNotification, Backend::GetInt("ShopNotification", 0) == 1);
  SetShown(f->mapNotification, Backend::GetInt(bp + "MapNotification", 0) == 1);
  const int shown = f->boardConfig.empty() ? Backend::GetInt(bp + "Lvl", 0) + 1
                                           : Backend::GetInt(bp + "Exp", 0);
  SetText(f->lvlLabel, std::to_string(shown));
}

void TopBar::Hold(int stars, int gems, int energy) {
  heldStars += stars;
  heldGems += gems;
  heldEnergy += energy;
}

void TopBar::Release(int stars, int gems, int energy) {
  heldStars = std::max(0, heldStars - stars);
  heldGems = std::max(0, heldGems - gems);
  heldEnergy = std::max(0, heldEnergy - energy);
}

}  // namespace mc
