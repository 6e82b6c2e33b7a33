// Hourly experience of event-board upgrades.
#include "game/locations/upgrade_revenue.h"

#include <climits>
#include <cmath>

#include "game/services/stored_time.h"
#include "game/services/backend.h"

namespace mc {

// Pays out an upgrade's hourly points from a start time and an hourly value, stored under separate
// keys per location and upgrade.
std::string UpgradeTimeKey(const std::string& location, const std::string& upgrade) {
  return location + "+" + upgrade + "_time";
}

std::string UpgradeValueKey(const std::string& location, const std::string& upgrade) {
  return location + "+" + upgrade + "_val";
}

int CollectUpgradeReward(const std::string& location, const std::string& upgrade) {
  const std::string timeKey = UpgradeTimeKey(location, upgrade);
  if (!Backend::HasKey(timeKey)) return 0;
  auto since = ReadStoredTime(timeKey);
  if (!since) return 0;
  const DateTime now = Backend::currentTime();
  const double hours = now.SecondsSince(*since) / 3600.0;
  // Leaving before the write lets a part hour keep growing across calls.
  if (!(hours >= 1)) return 0;
  WriteStoredTime(timeKey, now);
  // Part hours count once one is full: 2.5 hours at 3 gives 7, and the dropped half point is lost.
  const double earned = std::floor(hours * Backend::GetInt(UpgradeValueKey(location, upgrade), 0));
  if (earned <= 0) return 0;
  return earned >= INT_MAX ? INT_MAX : static_cast<int>(earned);
}

}  // namespace mc
