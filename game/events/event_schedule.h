// The weekly event calendar: when an event runs, which weeks carry one and
// the short time texts of the event buttons and windows.
//
// Every moment here is a server time (UTC); nothing reads the device clock.
//
// Week numbers. Weeks start on Monday and week 1 is the week that holds
// 1 January, the calendar rule that configuration week lists ("RunOnWeeks",
// "ExcludeWeeks") and the stored "event_1_" + week keys have always used.
// Under that rule the Monday-to-Sunday week around New Year would carry two
// numbers (53 for its days in December, 1 for its days in January), and an
// event weekend that straddles the year (Friday 31 December, Saturday
// 1 January) would change week in the middle. So the whole week that holds
// 1 January is week 1: a moment takes the number of the Sunday that ends its
// week. Every other week keeps its number, and an event weekend never
// changes week.
//   Sunday 2026-12-27 is week 52; Monday 2026-12-28 to Sunday 2027-01-03 are
//   week 1; Monday 2027-01-04 starts week 2. A year ending on Sunday keeps a
//   week 53 (2023-12-25 .. 2023-12-31).
#pragma once
#include <optional>
#include <string>

#include "engine/core/date_time.h"

namespace mc::events {

inline constexpr double kEventDays = 3;  // Friday 00:00 to Monday 00:00

// Whether an event runs at `now`, with the start of the next run (when it
// does not) or the end of this one (when it does). Both outputs start as
// `now`. With a developer start (`activeStart`) the event runs from then for
// three days whatever the weekday; otherwise Friday to Sunday.
bool EventProgress(DateTime now, const std::optional<DateTime>& activeStart, DateTime& timeStart,
                   DateTime& timeEnd);

// The week number of `t` (rule above).
int WeekOfYear(DateTime t);
// The number of `t`'s week in the calendar's own rule (week 1 holds
// 1 January, Monday first), which is split at the year's end.
int CalendarWeekOfYear(DateTime t);

// Whether a week list names `week`. A list is two-digit week numbers, with or
// without separators ("05,12", "05 12", "0512"); every run of digits is read
// two digits at a time, so "0512" never names week 51.
bool WeekListed(const std::string& list, int week);

// Whether the event of a button runs in `week`: named by `runOnWeeks`, or,
// when that list is empty, on weeks whose number modulo `maxWeeks` is
// `weekNo` and that `excludeWeeks` does not name. A `maxWeeks` below 1 is
// read as 1 (with a log line) instead of dividing by zero.
bool RunsOnWeek(int week, const std::string& runOnWeeks, const std::string& excludeWeeks,
                int weekNo, int maxWeeks);

// "59s", "1h 05m", "1d 01h" with the localised unit texts "sshort",
// "mshort", "hshort", "dshort". A span already over counts as 0 seconds.
std::string TimeSpanToString(double seconds);

}  // namespace mc::events
