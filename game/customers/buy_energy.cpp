// Energy window.
#include "game/customers/buy_energy.h"

#include <algorithm>

#include "game/board/game_field.h"
#include "game/board/purchase_flight.h"
#include "game/board/top_bar.h"
#include "game/ui/message_box.h"
#include "game/ui/screen_util.h"
#include "game/customers/energy_recharge.h"
#include "game/services/stored_time.h"
#include "game/services/backend.h"

namespace mc {

// Sells a fixed amount of energy for gems and quotes what an advert would give. Show wires the
// buttons, opens the window and fills both labels; Buy books the purchase in Backend's stored
// values, launches the picture towards the counter and starts closing. Prices and offers are
// worked out from stored counters on each request, so the window holds no copy of them.
int BuyEnergy::CurrentPrice() { return EnergyPriceFor(Backend::GetInt("EnergyCount", 0)); }

// After three rewards the offer is 40 - 30 = 10; a fourth would make it 0, so the floor of 5 takes
// over.
int BuyEnergy::AdvertEnergy() { return std::max(5, 40 - 10 * Backend::GetInt("EnergyForReward", 0)); }

// The day runs 24 hours from the stored start, not from midnight. Without a start time the counter
// is left alone.
void BuyEnergy::ResetDailyAdvertCounter() {
  auto start = ReadStoredTime("EnergyForRewardStart");
  if (!start) return;
  if (Backend::currentTime().SecondsSince(*start) >= 24 * 3600.0) {
    Backend::DeleteKey("EnergyForReward");
    Backend::DeleteKey("EnergyForRewardStart");
  }
}

void BuyEnergy::WireButtons() {
  Wire(buy, [this] { Buy(); });
  Wire(advert, [this] { Advert(); });
  Wire(close, [this] { CloseByButton(); });
  Wire(background, [this] { CloseByBackground(); });
}

void BuyEnergy::Show() {
  if (!anim) anim = GetComponent<WindowAnimation>();
  WireButtons();
  ScreenSfx("window");
  if (anim) anim->Show(); else gameObject()->SetActive(true);
  SetText(price, std::to_string(CurrentPrice()));
  // Has to come before AdvertEnergy() is read, or an expired count would still lower the offer
  // shown.
  ResetDailyAdvertCounter();
  SetText(adAmount, std::to_string(AdvertEnergy()));
}

void BuyEnergy::Buy() {
  if (closing()) return;
  ScreenSfx("btn");
  // Read before EnergyCount rises, because the price depends on that count.
  int p = CurrentPrice();
  if (Backend::GetInt("Gems", 0) < p) return;
  Backend::SetInt("EnergyCount", Backend::GetInt("EnergyCount", 0) + 1);
  Backend::SetInt("Energy", Backend::GetInt("Energy", 0) + kEnergyPerPurchase);
  Backend::SetInt("Gems", Backend::GetInt("Gems", 0) - p);
  ReportEvent("spend_hard", std::to_string(p), "energy");
  FlyToCounter();
  if (anim) anim->Close();
}

void BuyEnergy::FlyToCounter() {
  GameField* f = GameField::instance.get();
  auto* bar = f ? f->GetComponent<TopBar>() : nullptr;
  // Leaves before Hold, since without a flight nothing would call Release.
  if (!bar || !icon || !icon->activeInHierarchy() || !f->energyLabel) return;
  // The counter shows the energy when its picture gets there, and counts up.
  bar->Hold(0, 0, kEnergyPerPurchase);
  Ref<TopBar> held(bar);
  const Vec3 counter = f->energyLabel->gameObject()->position();
  purchase::Fly(*f, *icon, [counter] { return counter; }, [held] {
    if (TopBar* b = held.get()) b->Release(0, 0, kEnergyPerPurchase);
  });
}

void BuyEnergy::Advert() {
  if (closing()) return;
  MessageBox::Open("buyenergy", "adisnotready");
}

void BuyEnergy::CloseByButton() {
  ScreenSfx("btn");
  ScreenSfx("window");
  if (anim) anim->Close();
}

void BuyEnergy::CloseByBackground() {
  if (!Backend::RemoteGetBool("CloseEnergyWindow", false)) return;
  CloseByButton();
}

}  // namespace mc
