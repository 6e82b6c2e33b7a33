// Energy recharge and the unlimited-energy display of the top bar, run once
// a frame by the board screen (times are game times).
//
// Below 100 energy one point refills every 120 seconds, measured from the
// stored "EnergyStart". Each point keeps its exact slot: a long absence is
// made up one point per frame. "UnlimEnergy" holds the end of a period of
// free drops and is deleted once passed.
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace mc {

class EnergyRecharge : public ComponentOf<EnergyRecharge> {
 public:
  static constexpr int kFullEnergy = 100;
  static constexpr double kPointSeconds = 120;

  Ref<GameObject> timer;         // the recharge timer of the energy counter
  Ref<Text> timerText;
  Ref<GameObject> unlimited;     // the infinity sign
  Ref<GameObject> energyNumber;  // the energy counter's number

  // The recharge step, then the unlimited-energy display.
  void Tick();
  void Recharge();
  void UpdateUnlimited();

  void RemapRefs(const RefRemapper& r) override { r(timer); r(timerText); r(unlimited); r(energyNumber); }
};

// The price of the next energy purchase after `count` purchases.
int EnergyPriceFor(int count);

}  // namespace mc
