// Stored date-time stamps.
#include "game/services/stored_time.h"

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/services/backend.h"

namespace mc {

// Keeps date-time stamps as text in the store, where a missing and an unreadable stamp both read
// as none, and formats seconds for display.
std::optional<DateTime> ReadStoredTime(const std::string& key) {
  if (!Backend::HasKey(key)) return std::nullopt;
  std::string text = Backend::GetString(key, "");
  auto t = DateTime::ParseStamp(text);
  if (!t) Log::Warn("Stored time " + key + " is not a date-time stamp ('" + text + "'), ignored");
  return t;
}

void WriteStoredTime(const std::string& key, const DateTime& t) {
  Backend::SetString(key, t.ToStamp());
}

std::string FormatMinSec(long long seconds) {
  if (seconds < 0) seconds = 0;
  // Minutes are not split into hours: 3725 seconds are 62 and 5, shown as 62:05.
  long long m = seconds / 60, s = seconds % 60;
  std::string mm = m < 10 ? "0" + std::to_string(m) : std::to_string(m);
  return mm + ":" + text::Pad2(static_cast<int>(s));
}

}  // namespace mc
