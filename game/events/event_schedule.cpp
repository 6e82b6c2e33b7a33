// The weekly event calendar.
#include "game/events/event_schedule.h"

#include <cmath>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/localisation/localization_loader.h"

namespace mc::events {
namespace {

// 0 = Monday .. 6 = Sunday.
int MondayIndex(DateTime t) { return (t.DayOfWeek() + 6) % 7; }

// Dropping the remainder of a whole day leaves midnight, and the kind is carried over.
DateTime StartOfDay(DateTime t) {
  return DateTime(t.Ticks() - t.Ticks() % DateTime::kTicksPerDay, t.Kind());
}

DateTime DaysLater(DateTime day, int days) {
  return DateTime(day.Ticks() + days * DateTime::kTicksPerDay, day.Kind());
}

}  // namespace

bool EventProgress(DateTime now, const std::optional<DateTime>& activeStart, DateTime& timeStart,
                   DateTime& timeEnd) {
  timeStart = now;
  timeEnd = now;
  if (activeStart) {
    timeEnd = activeStart->AddDays(kEventDays);
    return now < timeEnd;
  }
  const int day = MondayIndex(now);  // Friday is 4
  const DateTime today = StartOfDay(now);
  if (day >= 4) {
    // Friday (4) adds three days and Sunday (6) adds one, so the whole weekend gets the same
    // Monday 00:00.
    timeEnd = DaysLater(today, 7 - day);
    return true;
  }
  // Tuesday (1) adds three days and lands on Friday 00:00.
  timeStart = DaysLater(today, 4 - day);
  return false;
}

int CalendarWeekOfYear(DateTime t) {
  const DateTime jan1 = DateTime::FromCivil(t.Year(), 1, 1, 0, 0, 0, t.Kind());
  const auto dayOfYear = static_cast<int>((StartOfDay(t).Ticks() - jan1.Ticks()) / DateTime::kTicksPerDay);
  // The weekday of 1 January shifts the count so that weeks break on Mondays. 2027 begins on a
  // Friday (4): 3 January gives (2 + 4) / 7 + 1 = 1, and 4 January gives (3 + 4) / 7 + 1 = 2.
  return (dayOfYear + MondayIndex(jan1)) / 7 + 1;
}

int WeekOfYear(DateTime t) {
  // Wednesday 2026-12-30 moves four days on to Sunday 2027-01-03 and so counts as week 1.
  return CalendarWeekOfYear(DaysLater(StartOfDay(t), 6 - MondayIndex(t)));
}

bool WeekListed(const std::string& list, int week) {
  std::size_t i = 0;
  while (i < list.size()) {
    if (list[i] < '0' || list[i] > '9') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < list.size() && list[end] >= '0' && list[end] <= '9') ++end;
    const std::string run = list.substr(i, end - i);
    if (run.size() % 2 != 0) {
      // A lone digit ("5") still names its week; longer odd runs cannot be
      // read as two-digit numbers.
      if (run.size() == 1 && run[0] - '0' == week) return true;
      // Only this run is skipped; later runs in the list are still read.
      if (run.size() > 1) Log::Warn("Week list \"" + list + "\": \"" + run + "\" is not two-digit weeks");
    } else {
      for (std::size_t k = 0; k < run.size(); k += 2)
        if ((run[k] - '0') * 10 + (run[k + 1] - '0') == week) return true;
    }
    i = end;
  }
  return false;
}

bool RunsOnWeek(int week, const std::string& runOnWeeks, const std::string& excludeWeeks,
                int weekNo, int maxWeeks) {
  // The run list is decisive: a week it names runs even when excluded, and a filled list that
  // lacks the week ends the search before weekNo counts.
  if (WeekListed(runOnWeeks, week)) return true;
  if (!runOnWeeks.empty()) return false;
  if (maxWeeks < 1) {
    Log::Warn("Event weeks: a cycle of " + std::to_string(maxWeeks) + " weeks is read as 1");
    maxWeeks = 1;
  }
  return week % maxWeeks == weekNo && !WeekListed(excludeWeeks, week);
}

std::string TimeSpanToString(double seconds) {
  // Written as a negation so that NaN also becomes 0, which the integer conversion below needs.
  if (!(seconds > 0)) seconds = 0;
  const auto total = static_cast<std::int64_t>(std::floor(seconds));
  // 3900 seconds give 1 hour and 5 minutes, shown as "1h 05m"; 90000 give "1d 01h", with minutes
  // dropped from a day upwards.
  const std::int64_t days = total / 86400, hours = total / 3600 % 24, minutes = total / 60 % 60;
  auto unit = [](const char* key) { return LocalizationLoader::Localize(key, false); };
  if (total < 60) return text::Pad2(static_cast<int>(total)) + unit("sshort");
  if (total < 86400)
    return std::to_string(hours) + unit("hshort") + " " + text::Pad2(static_cast<int>(minutes)) + unit("mshort");
  return std::to_string(days) + unit("dshort") + " " + text::Pad2(static_cast<int>(hours)) + unit("hshort");
}

}  // namespace mc::events
