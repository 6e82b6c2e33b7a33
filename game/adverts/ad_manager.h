// The advert service the game asks for interstitial ("video") and rewarded
// ("rewardedVideo") adverts. No advert network is linked into this build, so
// no advert is ever ready and every request reports "not watched" at once;
// the scheduling rules around it work unchanged once a provider answers.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace mc {

class AdManager {
 public:
  // Whether an advert can be shown now on the placement.
  static bool IsAdReady(const std::string& placement);
  // Shows an advert; `ev` (may be empty) hears true when it was watched to
  // the end, false otherwise.
  static void ShowAd(const std::string& placement, std::function<void(bool)> ev);

  // Placements asked for since the last Clear (developer panel and tests).
  static const std::vector<std::string>& requests();
  static void ClearRequests();
};

}  // namespace mc
