// The weekly calendar: when events run, the week numbers around the year's
// end, the week lists and the short time texts.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/events/event_schedule.h"
#include "game/localisation/localization_loader.h"
#include "screen_test_support.h"

namespace mc::testing {
namespace {

using events::EventProgress;
using events::RunsOnWeek;
using events::TimeSpanToString;
using events::WeekListed;
using events::WeekOfYear;

DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromCivil(y, mo, d, h, mi, s, DateTimeKind::Utc);
}

TEST(EventSchedule, FridayToSundayAndTheNextStart) {
  struct Case {
    const char* what;
    DateTime now;
    std::optional<DateTime> activeStart;
    bool running;
    DateTime start, end;  // start is now while running, end is now while not
  };
  const DateTime fri = Utc(2026, 12, 25), mon = Utc(2026, 12, 28);
  const Case cases[] = {
      {"Thursday 23:59", Utc(2026, 12, 24, 23, 59), {}, false, fri, Utc(2026, 12, 24, 23, 59)},
      {"Friday 00:00", fri, {}, true, fri, mon},
      {"Saturday noon", Utc(2026, 12, 26, 12), {}, true, Utc(2026, 12, 26, 12), mon},
      {"Sunday 23:59:59", Utc(2026, 12, 27, 23, 59, 59), {}, true, Utc(2026, 12, 27, 23, 59, 59), mon},
      {"Monday 00:00", mon, {}, false, Utc(2027, 1, 1), mon},
      {"Wednesday", Utc(2026, 12, 30, 8), {}, false, Utc(2027, 1, 1), Utc(2026, 12, 30, 8)},
      // A developer start two days ago runs one more day, on any weekday.
      {"developer start Tuesday", Utc(2026, 12, 17, 10), Utc(2026, 12, 15, 10), true, Utc(2026, 12, 17, 10),
       Utc(2026, 12, 18, 10)},
      {"developer start over", Utc(2026, 12, 18, 10, 0, 1), Utc(2026, 12, 15, 10), false,
       Utc(2026, 12, 18, 10, 0, 1), Utc(2026, 12, 18, 10)},
  };
  for (const auto& c : cases) {
    DateTime start, end;
    EXPECT_EQ(EventProgress(c.now, c.activeStart, start, end), c.running) << c.what;
    EXPECT_EQ(start.ToString(), c.start.ToString()) << c.what;
    EXPECT_EQ(end.ToString(), c.end.ToString()) << c.what;
  }
  // An event that starts on Friday 2026-12-25 00:00 UTC runs 72 hours.
  DateTime start, end;
  ASSERT_TRUE(EventProgress(fri, std::nullopt, start, end));
  EXPECT_DOUBLE_EQ(end.SecondsSince(fri), 72 * 3600.0);
  ASSERT_FALSE(EventProgress(Utc(2026, 12, 24, 23, 59), std::nullopt, start, end));
  EXPECT_DOUBLE_EQ(start.SecondsSince(Utc(2026, 12, 24, 23, 59)), 60.0);
}

TEST(EventSchedule, WeeksAroundTheYearsEnd) {
  struct Case { DateTime day; int week; };
  const Case cases[] = {
      {Utc(2026, 1, 1), 1},    {Utc(2026, 1, 4), 1},   {Utc(2026, 1, 5), 2},
      {Utc(2026, 12, 25), 52}, {Utc(2026, 12, 27, 23, 59), 52},
      // The week that holds 1 January 2027 is week 1 from its Monday on.
      {Utc(2026, 12, 28), 1},  {Utc(2026, 12, 31, 23, 59), 1}, {Utc(2027, 1, 1), 1},
      {Utc(2027, 1, 3, 23, 59), 1}, {Utc(2027, 1, 4), 2},
      // A year that ends on Sunday keeps its week 53.
      {Utc(2023, 12, 31), 53}, {Utc(2024, 1, 1), 1},
      // A weekend that straddles the year stays in one week.
      {Utc(2027, 12, 31), 1},  {Utc(2028, 1, 1), 1},  {Utc(2028, 1, 2), 1}, {Utc(2028, 1, 3), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(WeekOfYear(c.day), c.week) << c.day.ToString();
  // The calendar's own numbering is what the rule keeps inside the year and
  // mends at its end.
  EXPECT_EQ(events::CalendarWeekOfYear(Utc(2026, 12, 31)), 53);
  EXPECT_EQ(events::CalendarWeekOfYear(Utc(2027, 1, 1)), 1);
  EXPECT_EQ(events::CalendarWeekOfYear(Utc(2026, 12, 25)), WeekOfYear(Utc(2026, 12, 25)));
}

TEST(EventSchedule, EveryEventWeekendHasOneWeekNumber) {
  for (DateTime fri = Utc(2020, 1, 3); fri < Utc(2041, 1, 1); fri = fri.AddDays(7)) {
    ASSERT_EQ(fri.DayOfWeek(), 5);
    const int week = WeekOfYear(fri);
    EXPECT_EQ(WeekOfYear(fri.AddDays(1)), week) << fri.ToString();
    EXPECT_EQ(WeekOfYear(fri.AddDays(2).AddHours(23.99)), week) << fri.ToString();
    EXPECT_EQ(WeekOfYear(fri.AddDays(-4)), week) << fri.ToString();  // its Monday
    EXPECT_GE(week, 1);
    EXPECT_LE(week, 53);
  }
}

TEST(EventSchedule, WeekLists) {
  Log::SetEcho(false);
  struct Case { int week; const char* runOn; const char* exclude; int weekNo, maxWeeks; bool runs; };
  const Case cases[] = {
      {5, "", "", 0, 1, true},
      {5, "", "05", 0, 1, false},       // excluded
      {5, "05", "05", 0, 1, true},      // a run list forces the week
      {5, "06,07", "", 0, 1, false},    // a run list names the only weeks
      {5, "", "", 1, 2, true},          // every second week, odd ones
      {6, "", "", 1, 2, false},
      {6, "", "", 0, 0, true},          // a cycle of 0 weeks reads as 1
      {51, "0512", "", 0, 1, false},    // "0512" is weeks 5 and 12, never 51
      {12, "0512", "", 0, 1, true},
      {12, "05 12", "", 0, 1, true},
      {5, "5", "", 0, 1, true},
      {1, "", "51,52,01", 0, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunsOnWeek(c.week, c.runOn, c.exclude, c.weekNo, c.maxWeeks), c.runs)
        << c.week << " run '" << c.runOn << "' exclude '" << c.exclude << "'";
  EXPECT_FALSE(WeekListed("", 0));
  EXPECT_FALSE(WeekListed("123", 12));  // an odd run of three digits is no list
}

class ShortTimes : public ScreenTest {};

TEST_F(ShortTimes, ShortTimeTexts) {
  GameObject::Create("Texts")->AddComponent<LocalizationLoader>();
  struct Case { double seconds; const char* text; };
  const Case cases[] = {
      {59, "59s"}, {59.9, "59s"}, {0, "00s"}, {-5, "00s"}, {7, "07s"},
      {60, "0h 01m"}, {3661, "1h 01m"}, {86399, "23h 59m"},
      {86400, "1d 00h"}, {25 * 3600, "1d 01h"}, {3 * 86400 - 1, "2d 23h"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeSpanToString(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace mc::testing
