// Bubble clock.
#include "game/board/bubble_ads.h"

#include "engine/core/engine.h"
#include "game/board/game_field.h"
#include "game/board/info_panel.h"
#include "game/services/backend.h"

namespace mc {

// Runs the bubble's countdown and takes an expired bubble item off the board. Field finds the
// GameField on first use and keeps it; UpdateAds calls Burst, which clears the board's selection
// and bookkeeping before it drops the bubble reference and restarts the countdown.
GameField* BubbleAds::Field() {
  if (!board) board = GetComponent<GameField>();
  return board.get();
}

void BubbleAds::UpdateAds() {
  GameField* f = Field();
  if (!f) return;
  f->bubbleAdDelay -= Time::deltaTime();
  if (!f->bubbleAd || f->bubbleAdDelay > -kLifetime) return;
  // Out of the player's finger it would vanish mid-drag; the drop comes first.
  if (f->activeTile == f->bubbleAd.get()) return;
  Burst();
}

void BubbleAds::Burst() {
  GameField* f = Field();
  if (!f || !f->bubbleAd) return;
  Tile* item = f->bubbleAd.get();
  if (f->infoTile == item) {
    // Only when the info tile is this item; otherwise the player's current selection stays.
    if (auto* panel = f->GetComponent<InfoPanel>()) panel->UpdateInfo(nullptr); else f->UpdateInfo(nullptr);
    f->currentCell.reset();
    f->HideSelection();
  }
  f->SetUpdateOrders();
  f->ForgetTile(item);
  f->DetachToBoard(item);
  item->Hide();
  f->bubbleAd.reset();
  f->bubbleAdDelay = static_cast<float>(Backend::BubbleAd);
}

}  // namespace mc
