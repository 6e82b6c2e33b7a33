// Date-time stamps kept in the store (energy timers, advert times).
#pragma once
#include <optional>
#include <string>

#include "engine/core/date_time.h"

namespace mc {

// The moment stored under `key`, or none when the key is missing. A value
// that is not a valid stamp is logged and read as missing, so one damaged
// key restarts its timer instead of stopping the screen.
std::optional<DateTime> ReadStoredTime(const std::string& key);
void WriteStoredTime(const std::string& key, const DateTime& t);

// "MM:SS" with at least two digits of minutes; negative counts as 0.
std::string FormatMinSec(long long seconds);

}  // namespace mc
