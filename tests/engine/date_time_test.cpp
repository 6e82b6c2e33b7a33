// DateTime: ticks, the packed stamp, civil fields and clamped arithmetic.
#include "engine/core/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mc {
namespace {

// Pins down DateTime's number formats and calendar with literal values, then its arithmetic at
// both ends of the range. A packed value holds the ticks in the low 62 bits and the kind above
// them; this constant is the bit that marks Utc. The tests build values from civil fields, Unix
// seconds or raw ticks and compare them through Ticks, ToString or the decimal stamp. Results
// outside the calendar are expected to clamp, while stamps outside it are expected to be refused.
constexpr std::int64_t kUtcBit = std::int64_t{1} << 62;

TEST(DateTimeTest, KnownTicks) {
  EXPECT_EQ(DateTime::FromCivil(1, 1, 1).Ticks(), 0);
  EXPECT_EQ(DateTime::FromCivil(1970, 1, 1).Ticks(), DateTime::kUnixEpochTicks);
  // 730119 days lie between year 1 and 2000, at 864,000,000,000 ticks a day.
  EXPECT_EQ(DateTime::FromCivil(2000, 1, 1).Ticks(), 630822816000000000LL);
  // The largest value is the last tick of the final second, hence one second less one tick is
  // added.
  EXPECT_EQ(DateTime::FromCivil(9999, 12, 31, 23, 59, 59).Ticks() + DateTime::kTicksPerSecond - 1,
            DateTime::kMaxTicks);
}

TEST(DateTimeTest, KindLivesInTheTopTwoBits) {
  const std::int64_t t = DateTime::FromCivil(2026, 12, 23, 2, 35, 0).Ticks();
  EXPECT_EQ(DateTime(t, DateTimeKind::Unspecified).ToBinary(), t);
  EXPECT_EQ(DateTime(t, DateTimeKind::Utc).ToBinary(), t | kUtcBit);
  // Local sets bit 63, which makes the signed value negative, so both sides are compared as
  // unsigned.
  EXPECT_EQ(static_cast<std::uint64_t>(DateTime(t, DateTimeKind::Local).ToBinary()),
            static_cast<std::uint64_t>(t) | (std::uint64_t{2} << 62));
  // The epoch's 621355968000000000 ticks plus 2^62 give this text.
  EXPECT_EQ(DateTime(DateTime::kUnixEpochTicks, DateTimeKind::Utc).ToStamp(), "5233041986427387904");
}

TEST(DateTimeTest, StampsRoundTrip) {
  // Local stamps are negative: tick 0 packs to the smallest int64. The parser must therefore
  // accept a leading minus.
  for (DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local}) {
    for (std::int64_t ticks : {std::int64_t{0}, std::int64_t{1}, DateTime::kUnixEpochTicks,
                               DateTime::FromCivil(2026, 12, 23, 2, 35, 0).Ticks() + 1234567,
                               DateTime::kMaxTicks}) {
      DateTime d(ticks, kind);
      auto back = DateTime::ParseStamp(d.ToStamp());
      ASSERT_TRUE(back) << d.ToStamp();
      EXPECT_EQ(back->Ticks(), ticks);
      EXPECT_EQ(back->Kind(), kind);
      auto bin = DateTime::FromBinary(d.ToBinary());
      ASSERT_TRUE(bin);
      EXPECT_EQ(bin->Ticks(), ticks);
    }
  }
}

TEST(DateTimeTest, ParseStampIsStrict) {
  const std::string max = std::to_string(DateTime::kMaxTicks);
  const std::string utcMax = std::to_string(DateTime::kMaxTicks | kUtcBit);
  // One tick past the maximum is still below 2^62, so neither this nor its Utc form overflows; the
  // calendar range alone makes them invalid.
  const std::string beyond = std::to_string(DateTime::kMaxTicks + 1);
  const std::string utcBeyond = std::to_string((DateTime::kMaxTicks + 1) | kUtcBit);
  // Both top bits set is a kind that none of the three enumerators has, so it is refused whatever
  // the ticks.
  const std::string kind3 = std::to_string(static_cast<std::int64_t>(std::uint64_t{3} << 62));
  const std::string kind3Ticks =
      std::to_string(static_cast<std::int64_t>((std::uint64_t{3} << 62) | 12345));
  struct Case { std::string text; bool ok; };
  // The two 19-digit numbers lie just outside int64 on either side. The last entry carries an
  // embedded NUL, so its length is passed explicitly, and its literal is split to keep the 3 out
  // of the octal escape.
  const Case cases[] = {
      {"0", true}, {max, true}, {utcMax, true}, {"5233041986427387904", true},
      {"", false}, {" 1", false}, {"1 ", false}, {"1\n", false}, {"abc", false},
      {"12a", false}, {"0x10", false}, {"1.0", false}, {"1e5", false}, {"--1", false},
      {"+-1", false}, {"-", false}, {"9223372036854775808", false},
      {"-9223372036854775809", false}, {"99999999999999999999999", false},
      {beyond, false}, {utcBeyond, false}, {kind3, false}, {kind3Ticks, false},
      {std::string("12\0" "3", 4), false},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTime::ParseStamp(c.text).has_value(), c.ok) << '"' << c.text << '"';
}

TEST(DateTimeTest, FromUnixSecondsAcrossTheYears) {
  struct Case { double seconds; const char* text; };
  // The neighbours 2147483647 and 2147483648 straddle the signed 32-bit limit; the largest and
  // smallest entries are the first and last whole seconds of the calendar.
  const Case cases[] = {
      {0, "1970-01-01 00:00:00"},
      {1797993300, "2026-12-23 02:35:00"},
      {2147483647, "2038-01-19 03:14:07"},
      {2147483648.0, "2038-01-19 03:14:08"},
      {4102444800.0, "2100-01-01 00:00:00"},
      {253402300799.0, "9999-12-31 23:59:59"},
      {-62135596800.0, "0001-01-01 00:00:00"},
      {-86400, "1969-12-31 00:00:00"},
  };
  for (const auto& c : cases) {
    DateTime d = DateTime::FromUnixSeconds(c.seconds);
    EXPECT_EQ(d.ToString(), c.text) << c.seconds;
    EXPECT_EQ(d.Kind(), DateTimeKind::Utc);
    EXPECT_DOUBLE_EQ(d.ToUnixSeconds(), c.seconds);
  }
  // A tick is 100 ns, so the half second must survive as 5,000,000 ticks.
  EXPECT_EQ(DateTime::FromUnixSeconds(1.5).Ticks(), DateTime::kUnixEpochTicks + 15'000'000);
  // Beyond the calendar clamps instead of wrapping.
  for (double huge : {1e12, 1e300, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(DateTime::FromUnixSeconds(huge).Ticks(), DateTime::kMaxTicks) << huge;
  for (double tiny : {-1e12, -1e300, -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(DateTime::FromUnixSeconds(tiny).Ticks(), 0) << tiny;
}

TEST(DateTimeTest, CivilFields) {
  struct Case { int y, mo, d, h, mi, s, dow; };
  // The last column is the weekday counted from Sunday as 0: 1 January 2000, a Saturday, is 6.
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 1},          {1900, 3, 1, 12, 0, 0, 4},
      {2000, 1, 1, 0, 0, 0, 6},       {2000, 2, 29, 23, 59, 59, 2},
      {2024, 2, 29, 6, 7, 8, 4},      {2026, 12, 23, 2, 35, 0, 3},
      {2100, 3, 1, 0, 0, 1, 1},       {9999, 12, 31, 23, 59, 59, 5},
  };
  for (const auto& c : cases) {
    DateTime d = DateTime::FromCivil(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(d.Year(), c.y);
    EXPECT_EQ(d.Month(), c.mo);
    EXPECT_EQ(d.Day(), c.d);
    EXPECT_EQ(d.Hour(), c.h);
    EXPECT_EQ(d.Minute(), c.mi);
    EXPECT_EQ(d.Second(), c.s);
    EXPECT_EQ(d.DayOfWeek(), c.dow) << c.y << "-" << c.mo << "-" << c.d;
  }
  // 2100 is not a leap year; 2000 was.
  EXPECT_EQ(DateTime::FromCivil(2100, 2, 28).AddDays(1).ToString(), "2100-03-01 00:00:00");
  EXPECT_EQ(DateTime::FromCivil(2000, 2, 28).AddDays(1).ToString(), "2000-02-29 00:00:00");
}

TEST(DateTimeTest, ArithmeticAndItsClamps) {
  DateTime d = DateTime::FromCivil(2026, 12, 23, 23, 30, 0);
  EXPECT_EQ(d.AddMinutes(45).ToString(), "2026-12-24 00:15:00");
  EXPECT_EQ(d.AddHours(-24).ToString(), "2026-12-22 23:30:00");
  EXPECT_EQ(d.AddDays(9).ToString(), "2027-01-01 23:30:00");
  EXPECT_DOUBLE_EQ(d.AddSeconds(90.5).SecondsSince(d), 90.5);
  // The sign follows the receiver: an earlier time measured against a later one is negative.
  EXPECT_DOUBLE_EQ(d.SecondsSince(d.AddSeconds(10)), -10);
  EXPECT_EQ(d.AddSeconds(1e-7).Ticks(), d.Ticks() + 1);
  // NaN leaves the time unchanged instead of reaching an integer conversion.
  EXPECT_EQ(d.AddSeconds(std::nan("")).Ticks(), d.Ticks());
  EXPECT_EQ(d.AddSeconds(0).Kind(), d.Kind());

  const DateTime last(DateTime::kMaxTicks, DateTimeKind::Utc);
  const DateTime first(0, DateTimeKind::Local);
  EXPECT_EQ(last.AddSeconds(1).Ticks(), DateTime::kMaxTicks);
  // Clamping changes the ticks but keeps the kind.
  EXPECT_EQ(last.AddSeconds(1).Kind(), DateTimeKind::Utc);
  EXPECT_EQ(first.AddSeconds(-1).Ticks(), 0);
  EXPECT_EQ(first.AddSeconds(-1).Kind(), DateTimeKind::Local);
  // A billion days is about 8.6e20 ticks, more than int64 holds, so the clamp has to act before
  // any conversion to ticks could overflow.
  EXPECT_EQ(d.AddDays(1e9).Ticks(), DateTime::kMaxTicks);
  EXPECT_EQ(d.AddDays(-1e9).Ticks(), 0);
  // Close to the end the sum is exact, so the result is never past the last tick.
  for (std::int64_t back : {1, 100, 1000, 5000}) {
    // Doubles near the maximum are 512 ticks apart, so a sum made in double could miss by
    // hundreds. Here 5e-5 s is 500 ticks: from 1000 before the end it lands exactly 500 short, and
    // from 100 before it clamps.
    for (double s : {5e-5, 1e-4, 2e-4, 1e-3}) {
      DateTime n = DateTime(DateTime::kMaxTicks - back, DateTimeKind::Utc).AddSeconds(s);
      EXPECT_LE(n.Ticks(), DateTime::kMaxTicks) << back << " " << s;
      EXPECT_EQ(n.Ticks(), std::min(DateTime::kMaxTicks, DateTime::kMaxTicks - back +
                                                             static_cast<std::int64_t>(std::llround(s * 1e7))));
      // ParseStamp refuses ticks past the maximum, so this also proves that the clamped result can
      // be stored and read back.
      EXPECT_TRUE(DateTime::ParseStamp(n.ToStamp()));
    }
  }
  // Three ticks off five leave two, which shows that small negative steps are not lost.
  EXPECT_EQ(DateTime(5, DateTimeKind::Utc).AddSeconds(-3e-7).Ticks(), 2);
}

TEST(DateTimeTest, Ordering) {
  DateTime a = DateTime::FromCivil(2026, 1, 1);
  DateTime b = a.AddSeconds(1);
  // Covers each operator in its true direction, with equality satisfying both inclusive ones.
  EXPECT_TRUE(a < b && b > a && a <= a && a >= a && a == a);
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace mc
