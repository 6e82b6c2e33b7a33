// The hourly experience that an upgrade bought on an event board pays.
//
// Stored per upgrade: location + "+" + upgrade + "_time" (the moment from
// which hours are counted, a date-time stamp) and + "_val" (experience per
// hour). Collecting pays whole hours' worth, truncated, and restarts the
// count at the current time.
#pragma once
#include <string>

namespace mc {

std::string UpgradeTimeKey(const std::string& location, const std::string& upgrade);
std::string UpgradeValueKey(const std::string& location, const std::string& upgrade);

// Collects the experience earned since the stored time: 0 without a stored
// time or before a full hour has passed (the count then keeps running).
int CollectUpgradeReward(const std::string& location, const std::string& upgrade);

}  // namespace mc
