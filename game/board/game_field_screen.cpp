// The board's hand-over to the screen's systems on its object: the item
// panel, merge hints and checkmarks, the inventory button, the top bar, the
// named sounds and the bubble clock. A board without them (a bare board
// core) keeps only its own state.
#include "game/board/bubble_ads.h"
#include "game/board/game_field.h"
#include "game/board/board_sounds.h"
#include "game/board/info_panel.h"
#include "game/board/inventory_button.h"
#include "game/board/item_info.h"
#include "game/board/merge_hints.h"
#include "game/board/top_bar.h"

namespace mc {

void GameField::UpdateInfo(Tile* item) {
  if (auto* panel = GetComponent<InfoPanel>()) {
    panel->UpdateInfo(item);
    return;
  }
  updateInfo = 0;
  infoTile = item;
}

void GameField::ShowInfo(const std::string& itemName) {
  if (auto* panel = GetComponent<InfoPanel>()) {
    panel->ShowInfo(itemName);
    return;
  }
  MergeSequence* chain = FindSequenceFromTile(itemName);
  MergeSequence* seq = chain ? FindSequence(chain->name) : nullptr;
  if (auto* window = itemInfo ? itemInfo->GetComponent<ItemInfo>() : nullptr; seq && window)
    window->Show(*this, *seq, itemName);
}

void GameField::UpdateHints(float delay) {
  if (auto* hints = GetComponent<MergeHints>()) {
    hints->UpdateHints(delay);
    return;
  }
  hintUpdated = 1;
}

void GameField::UpdateHintsNow() {
  if (auto* hints = GetComponent<MergeHints>()) hints->UpdateHintsNow();
}

bool GameField::CanShowHelpHand() const { return MergeHints::CanShowHelpHand(); }

void GameField::UpdateBoardCheckmarsk() {
  if (auto* hints = GetComponent<MergeHints>()) hints->UpdateBoardCheckmarsk();
}

void GameField::UpdateInventory() {
  if (auto* button = GetComponent<InventoryButton>()) {
    button->UpdateInventory();
    return;
  }
  UpdateCustomers();
}

void GameField::UpdateTopBar() {
  if (auto* bar = GetComponent<TopBar>()) bar->UpdateTopBar();
}

void GameField::Sfx(const std::string& name, float pitch) {
  if (auto* sounds = GetComponent<BoardSounds>()) sounds->Sfx(name, pitch);
}

void GameField::UpdateAds() {
  if (auto* bubbles = GetComponent<BubbleAds>()) bubbles->UpdateAds();
}

void GameField::BurstBubble() {
  if (auto* bubbles = GetComponent<BubbleAds>()) bubbles->Burst();
}

}  // namespace mc
