// Date-time arithmetic on 100 ns ticks and the stamp text form.
#include "engine/core/date_time.h"

#include <cmath>
#include <cstdio>

#include "engine/core/text_util.h"

namespace mc {
namespace {
// Ticks fill the low 62 bits. kMaxTicks, about 3.16e18, is below 2^62, about 4.61e18, so a tick
// count in range never touches the kind bits.
constexpr std::int64_t kTickMask = (std::int64_t{1} << 62) - 1;

// Days since 0001-01-01 for a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Shift to days since 1970-01-01 with the well-known era algorithm, then to year 1.
  y -= m <= 2;
  // Years start in March here, so a leap day comes last and needs no special case. For 0001-01-01,
  // y is 0, doy and doe are 306, and 306 - 719468 + 719162 gives day 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  return days1970 + 719162;
}
}  // namespace

DateTime DateTime::FromUnixSeconds(double seconds) {
  return DateTime(kUnixEpochTicks, DateTimeKind::Utc).AddSeconds(seconds);
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                             DateTimeKind kind) {
  // Fields are not range-checked; excess carries over, so 32 January becomes 1 February and hour
  // 24 the next midnight.
  std::int64_t t = DaysFromCivil(year, month, day) * kTicksPerDay + hour * kTicksPerHour +
                   minute * kTicksPerMinute + second * kTicksPerSecond;
  return DateTime(t, kind);
}

std::int64_t DateTime::ToBinary() const {
  // Shifted as unsigned because Local (2) sets the top bit, which makes the packed value, and its
  // stamp text, negative.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks_) |
                                   (static_cast<std::uint64_t>(kind_) << 62));
}

std::optional<DateTime> DateTime::FromBinary(std::int64_t packed) {
  std::uint64_t u = static_cast<std::uint64_t>(packed);
  auto kind = static_cast<std::uint8_t>(u >> 62);
  std::int64_t ticks = static_cast<std::int64_t>(u) & kTickMask;
  // Kind 3 has no enumerator. The mask leaves ticks non-negative, so only the upper bound needs a
  // test.
  if (kind == 3 || ticks > kMaxTicks) return std::nullopt;
  return DateTime(ticks, static_cast<DateTimeKind>(kind));
}

std::string DateTime::ToStamp() const { return std::to_string(ToBinary()); }

std::optional<DateTime> DateTime::ParseStamp(std::string_view text) {
  auto v = text::ParseInt64(text);
  if (!v) return std::nullopt;
  return FromBinary(*v);
}

double DateTime::ToUnixSeconds() const {
  return static_cast<double>(ticks_ - kUnixEpochTicks) / kTicksPerSecond;
}

DateTime DateTime::AddSeconds(double s) const {
  const double delta = std::round(s * kTicksPerSecond);
  // NaN would slip past both clamps below and reach the integer cast; infinities end at a clamp.
  if (std::isnan(delta)) return *this;
  // Clamp to the representable calendar instead of wrapping around.
  const double target = static_cast<double>(ticks_) + delta;
  if (target <= 0) return DateTime(0, kind_);
  if (target >= static_cast<double>(kMaxTicks)) return DateTime(kMaxTicks, kind_);
  // Added as integers: around present-day dates a double can only hold multiples of 128 ticks, so
  // casting target would lose precision.
  return DateTime(ticks_ + static_cast<std::int64_t>(delta), kind_);
}

double DateTime::SecondsSince(const DateTime& other) const {
  // Kinds are ignored; the raw ticks are subtracted even when one moment is UTC and the other
  // local.
  return static_cast<double>(ticks_ - other.ticks_) / kTicksPerSecond;
}

void DateTime::Civil(int& y, int& m, int& d) const {
  // Reverses DaysFromCivil: day 0 becomes z = 306, counted from 1 March of year 0, which gives mp
  // = 10 and so 1 January of year 1.
  std::int64_t z = ticks_ / kTicksPerDay - 719162 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days come out before the division: doe 1460, the 29 February closing the fourth year,
  // gives 1459 / 365 = 3, not 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

int DateTime::Year() const { int y, m, d; Civil(y, m, d); return y; }
int DateTime::Month() const { int y, m, d; Civil(y, m, d); return m; }
int DateTime::Day() const { int y, m, d; Civil(y, m, d); return d; }
int DateTime::Hour() const { return static_cast<int>((ticks_ / kTicksPerHour) % 24); }
int DateTime::Minute() const { return static_cast<int>((ticks_ / kTicksPerMinute) % 60); }
int DateTime::Second() const { return static_cast<int>((ticks_ / kTicksPerSecond) % 60); }
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7); }

std::string DateTime::ToString() const {
  int y, m, d;
  Civil(y, m, d);
  char buf[40];
  // Fractions of a second are cut off, and the kind is not shown.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, Hour(), Minute(),
                Second());
  return buf;
}

}  // namespace mc
