// Energy recharge.
#include "game/customers/energy_recharge.h"

#include <algorithm>
#include <cmath>

#include "game/services/stored_time.h"
#include "game/services/backend.h"

namespace mc {
namespace {
// Refills energy a point at a time and drives the counter's display. Tick first runs RechargeStep,
// which updates the store and returns what the timer should show; UpdateUnlimited then takes the
// timer over while free energy runs, and otherwise that countdown is shown. Progress is kept in
// Backend keys, not in the component.
void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

int EnergyPriceFor(int count) {
  // Computed in 64 bits so a large count cannot overflow before the cap is applied.
  long long p = Backend::EnergyPrice + static_cast<long long>(Backend::EnergyPriceIncrease) * count;
  return static_cast<int>(std::min<long long>(p, Backend::EnergyPriceMax));
}

void EnergyRecharge::Tick() {
  const Countdown next = RechargeStep();
  // The timer counts down one thing: the unlimited time while it runs.
  if (!UpdateUnlimited()) ShowTimer(next);
}

void EnergyRecharge::Recharge() { ShowTimer(RechargeStep()); }

EnergyRecharge::Countdown EnergyRecharge::RechargeStep() {
  if (Backend::GetInt("Energy", 0) >= kFullEnergy) {
    // Clearing the start at full energy makes the next slot begin when energy is next found below
    // full, not earlier.
    Backend::DeleteKey("EnergyStart");
    return {Countdown::Kind::kHide};
  }
  DateTime now = Backend::currentTime();
  auto start = ReadStoredTime("EnergyStart");
  if (!start) {
    WriteStoredTime("EnergyStart", now);
    return {};
  }
  double passed = now.SecondsSince(*start);
  if (passed >= kPointSeconds) {
    Backend::SetInt("Energy", Backend::GetInt("Energy", 0) + 1);
    // The start moves on by one slot, not to the present, so the remainder counts: after 300
    // seconds one point leaves 180, the next leaves 60.
    WriteStoredTime("EnergyStart", start->AddSeconds(kPointSeconds));
    return {};
  }
  return {Countdown::Kind::kShow, kPointSeconds - passed};
}

void EnergyRecharge::ShowTimer(const Countdown& c) {
  if (c.kind == Countdown::Kind::kKeep) return;
  Show(timer, c.kind == Countdown::Kind::kShow);
  if (c.kind == Countdown::Kind::kShow && timerText)
    timerText->text = FormatMinSec(static_cast<long long>(c.seconds));
}

bool EnergyRecharge::UpdateUnlimited() {
  auto end = ReadStoredTime("UnlimEnergy");
  if (!end && Backend::HasKey("UnlimEnergy")) {
    // A damaged end would otherwise read as unlimited energy for ever
    // wherever only the key's presence is checked.
    Backend::DeleteKey("UnlimEnergy");
  }
  const DateTime now = Backend::currentTime();
  if (end && !(now < *end)) {
    Backend::DeleteKey("UnlimEnergy");
    end.reset();
  }
  Show(unlimited, end.has_value());
  Show(energyNumber, !end);
  if (end) ShowTimer({Countdown::Kind::kShow, end->SecondsSince(now)});
  return end.has_value();
}

}  // namespace mc
