// Energy recharge.
#include "game/customers/energy_recharge.h"

#include <algorithm>
#include <cmath>

#include "game/services/stored_time.h"
#include "game/services/backend.h"

namespace mc {
namespace {
void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

int EnergyPriceFor(int count) {
  long long p = Backend::EnergyPrice + static_cast<long long>(Backend::EnergyPriceIncrease) * count;
  return static_cast<int>(std::min<long long>(p, Backend::EnergyPriceMax));
}

void EnergyRecharge::Tick() {
  Recharge();
  UpdateUnlimited();
}

void EnergyRecharge::Recharge() {
  if (Backend::GetInt("Energy", 0) >= kFullEnergy) {
    Backend::DeleteKey("EnergyStart");
    Show(timer, false);
    return;
  }
  DateTime now = Backend::currentTime();
  auto start = ReadStoredTime("EnergyStart");
  if (!start) {
    WriteStoredTime("EnergyStart", now);
    return;
  }
  double passed = now.SecondsSince(*start);
  if (passed >= kPointSeconds) {
    Backend::SetInt("Energy", Backend::GetInt("Energy", 0) + 1);
    WriteStoredTime("EnergyStart", start->AddSeconds(kPointSeconds));
    return;
  }
  Show(timer, true);
  if (timerText) timerText->text = FormatMinSec(static_cast<long long>(kPointSeconds - passed));
}

void EnergyRecharge::UpdateUnlimited() {
  auto end = ReadStoredTime("UnlimEnergy");
  if (!end && Backend::HasKey("UnlimEnergy")) {
    // A damaged end would otherwise read as unlimited energy for ever
    // wherever only the key's presence is checked.
    Backend::DeleteKey("UnlimEnergy");
  }
  if (end) {
    DateTime now = Backend::currentTime();
    if (now < *end) {
      Show(timer, true);
      Show(unlimited, true);
      Show(energyNumber, false);
      if (timerText) timerText->text = FormatMinSec(static_cast<long long>(end->SecondsSince(now)));
      return;
    }
    Backend::DeleteKey("UnlimEnergy");
    return;
  }
  Show(unlimited, false);
  Show(energyNumber, true);
}

}  // namespace mc
