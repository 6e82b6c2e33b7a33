// When an interstitial advert may be offered: not before `FirstAd` hours
// after the first game start, and then only once the pause after the last
// advert ("NextAd") has run out. The pause shortens over the first days.
#pragma once

namespace mc {

class AdSchedule {
 public:
  // Whether an interstitial may be shown now.
  static bool CanShowAd();
  // Starts the pause before the next interstitial.
  static void ResetAdTimer();
  // The advert service reports a watched interstitial.
  static void ItFinish();
  // The advert service reports a watched rewarded advert.
  static void RvFinish();
  // The pause in seconds for a player `days` days after the first start.
  static int PauseForDays(double days);
};

}  // namespace mc
