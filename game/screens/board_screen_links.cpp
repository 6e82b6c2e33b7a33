// The board screen's answers to its board.
#include "game/screens/board_screen_links.h"

#include "game/board/game_field.h"
#include "game/board/info_panel.h"
#include "game/board/inventory_button.h"
#include "game/board/top_bar.h"
#include "game/customers/buy_energy.h"
#include "game/customers/customer_info.h"
#include "game/customers/customers.h"
#include "game/customers/energy_recharge.h"
#include "game/customers/level_bar.h"
#include "game/customers/player_level.h"
#include "game/customers/shop.h"
#include "game/customers/sprite_character.h"
#include "game/events/delivery_rush.h"
#include "game/events/event_button.h"
#include "game/locations/new_cafe.h"
#include "game/screens/board_buttons.h"
#include "game/services/backend.h"

namespace mc {

// Each Ref field of the class is passed on here, 13 in all; eventButtons is a plain flag and needs
// no remapping. A new Ref member has to join the list too.
void BoardScreenLinks::RemapRefs(const RefRemapper& r) {
  r(board); r(buttons); r(inventory); r(infoPanel); r(customers); r(shop); r(customerInfo);
  r(levelBar); r(energy); r(buyEnergy); r(rushInfo); r(rushIntro); r(newCafe);
}

// Links both ways: board serves the calls going out to the board, and f.screen is how the board
// reaches the answers below.
void BoardScreenLinks::BindTo(GameField& f) {
  board = &f;
  f.screen.Bind(this, this);
}

void BoardScreenLinks::StartScreen() {
  GameField* f = board.get();
  if (!f) return;
  // The experience floor of the stored level (the board reads the table first).
  const std::string table = Backend::RemoteGetString(f->boardConfig + "LvlForExp", "");
  // An empty remote value keeps the table the field already holds.
  if (!table.empty()) f->lvlForExp = ParseLvlForExp(table);
  // A non-empty boardConfig marks an event board, and GetLvlExp is told so.
  const bool ev = !f->boardConfig.empty();
  const int floor = GetLvlExp(Backend::GetInt(f->boardPrefix + "Lvl", 0), f->lvlForExp, ev);
  // Stored experience is raised to the floor but never lowered: with a floor of 100, a stored 40
  // becomes 100 and a stored 130 stays.
  if (Backend::GetInt(f->boardPrefix + "Exp", 0) < floor) Backend::SetInt(f->boardPrefix + "Exp", floor);
  if (buttons) buttons->WireAll();
  if (inventory) inventory->WireButton();
  if (infoPanel) infoPanel->UpdateInfo(nullptr);
}

void BoardScreenLinks::PressMap() {
  if (buttons) buttons->Map();
}

void BoardScreenLinks::PressRenovation() {
  if (buttons) buttons->Renovation();
}

void BoardScreenLinks::UpdateCustomers() {
  if (customers) customers->Tick();
  if (shop && board) shop->UpdateDailyDeal(*board, false);
}

void BoardScreenLinks::RestoreCustomers() {
  if (customers) customers->RestoreCustomers();
}

void BoardScreenLinks::ForgetCustomers() {
  if (customers) customers->ForgetCustomers();
  // The stars and gems still in flight were the row's: the counters show all.
  if (board)
    if (auto* bar = board->GetComponent<TopBar>()) bar->Release(bar->heldStars, bar->heldGems);
}

void BoardScreenLinks::UpdateOrders() {
  if (customers) customers->UpdateOrders();
}

// Without a customers' row no item counts as ordered.
bool BoardScreenLinks::IsOrdered(Tile* item) const { return customers && customers->IsOrdered(item); }

void BoardScreenLinks::UpdateLevelBar() {
  if (levelBar) levelBar->Tick();
}

void BoardScreenLinks::UpdateEnergy() {
  if (energy) energy->Tick();
}

void BoardScreenLinks::ShowEnergyWindow() {
  if (buyEnergy) buyEnergy->Show();
}

void BoardScreenLinks::ShowCustomerInfo(BoardCharacter* who, bool addExp) {
  // Shows nothing unless the window exists and the character yields a SpriteCharacter.
  if (SpriteCharacter* c = SpriteCharacter::Of(who); customerInfo && c) customerInfo->Show(*c, addExp);
}

void BoardScreenLinks::UpdateDeliveryRush() {
  // rushIntro is not called here, but the event is updated only where both rush parts exist and
  // the "GameStart" key has been stored.
  if (rushInfo && rushIntro && board && Backend::HasKey("GameStart")) rushInfo->UpdateEvent(*board);
}

bool BoardScreenLinks::DeliveryRushWants(const std::string& itemName) const {
  // The query is static, so rushInfo serves just to tell whether this screen has the rush.
  return rushInfo && DeliveryRushInfo::HasTileInOrder(itemName);
}

void BoardScreenLinks::RefreshDeliveryRush() {
  if (rushInfo && board) DeliveryRushInfo::UpdateStatus(*board);
}

bool BoardScreenLinks::PushEventNotification() {
  // The event reminders come ten seconds after the game goes to the background.
  if (!eventButtons) return false;
  // The flag is static, shared by all event buttons; the result tells the caller whether it was
  // raised.
  EventButton::sendNotificationASAP = true;
  return true;
}

bool BoardScreenLinks::OpenNewLocation() {
  // False tells the caller that this screen has no such window.
  if (!newCafe) return false;
  if (board) newCafe->Show(*board);
  return true;
}

}  // namespace mc
