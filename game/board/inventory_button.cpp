// Inventory button.
#include "game/board/inventory_button.h"

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/board/game_field.h"
#include "game/ui/screen_util.h"
#include "game/services/backend.h"

namespace mc {

GameField* InventoryButton::Field() {
  if (!board) board = GetComponent<GameField>();
  return board.get();
}

std::vector<std::string> InventoryButton::Names(const std::string& stored) {
  return text::Split(stored, ',');
}

void InventoryButton::WireButton() {
  GameField* f = Field();
  if (f && f->inventory) Wire(f->inventory->GetComponent<Button>(), [this] { Press(); });
}

void InventoryButton::RefreshButton(GameField& f) {
  auto names = Names(Backend::GetString(f.boardPrefix + "Inventory", ""));
  if (names.empty()) {
    SetShown(f.inventory, false);
    return;
  }
  SetShown(f.inventory, true);
  if (Tile* t = f.FindTile(names.front())) ShowPicture(f.inventoryIcon.get(), PictureOf(t));
  SetText(f.inventoryCount, std::to_string(names.size()));
}

void InventoryButton::UpdateInventory() {
  GameField* f = Field();
  if (!f) return;
  RefreshButton(*f);
  f->screen->UpdateCustomers();
}

void InventoryButton::Press() {
  GameField* f = Field();
  // The list only changes when the item lands; a second press before that
  // would drop the same entry twice.
  if (!f || dropping_) return;
  const std::string key = f->boardPrefix + "Inventory";
  auto names = Names(Backend::GetString(key, ""));
  if (names.empty()) return;
  ScreenSfx("box");
  Tile* tmpl = f->FindTile(names.front());
  if (!tmpl) {
    // An entry the catalogue does not know can never be placed; it would
    // block the inventory for good.
    Log::Warn("Inventory: unknown item " + names.front() + " removed");
    names.erase(names.begin());
    std::string rest;
    for (const auto& n : names) rest += n + ",";
    Backend::SetString(key, rest);
    UpdateInventory();
    return;
  }
  Vec3 from = f->inventory ? f->inventory->position() : Vec3{};
  Tile* item = f->Spawn(from, tmpl, false, kAmplitude, kSpeed);
  if (!item) {
    f->Message("");
    return;
  }
  dropping_ = true;
  StartRoutine(WaitForLanding(item));
}

Routine InventoryButton::WaitForLanding(Ref<Tile> item) {
  // A named awaiter: GCC 12 destroys temporaries of a co_await expression twice.
  auto landed = Until([item] { return !item || !item->moving; });
  co_await landed;
  dropping_ = false;
  GameField* f = Field();
  if (!f) co_return;
  const std::string key = f->boardPrefix + "Inventory";
  auto names = Names(Backend::GetString(key, ""));
  std::string rest;
  for (std::size_t i = 1; i < names.size(); ++i) rest += names[i] + ",";
  Backend::SetString(key, rest);
  RefreshButton(*f);
  SetShown(f->undo, false);
}

}  // namespace mc
