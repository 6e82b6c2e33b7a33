// Energy recharge and the energy counter's display in the top bar, run once
// a frame by the board screen (times are game times).
//
// Below 100 energy one point refills every 120 seconds, measured from the
// stored "EnergyStart". Each point keeps its exact slot: a long absence is
// made up one point per frame. "UnlimEnergy" holds the end of a period of
// free drops and is deleted once passed.
//
// This component alone shows and hides the counter's parts: its number, or
// the infinity sign while unlimited energy runs, and the timer under them
// (the time left of unlimited energy, else the next point's countdown). Each
// part is set once a frame to what it shows, so a frame under unlimited
// energy leaves the scene trees as they were (the top bar writes the
// number's text only).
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

  // The recharge step, then the counter's display.
  void Tick();
  // The recharge step and the timer it shows (as when no unlimited energy runs).
  void Recharge();
  // The number or the infinity sign, and while unlimited energy runs the time
  // left on the timer; a passed or damaged end is deleted. Whether it runs.
  bool UpdateUnlimited();

  void RemapRefs(const RefRemapper& r) override { r(timer); r(timerText); r(unlimited); r(energyNumber); }

 private:
  // What the recharge step leaves on the timer: nothing (full energy), the
  // seconds to the next point, or what it showed before (the frame a point
  // came back or a slot began).
  struct Countdown {
    enum class Kind { kHide, kShow, kKeep } kind = Kind::kKeep;
    double seconds = 0;
  };
  Countdown RechargeStep();
  void ShowTimer(const Countdown& c);
};

// The price of the next energy purchase after `count` purchases.
int EnergyPriceFor(int count);

}  // namespace mc
