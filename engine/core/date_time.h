// Calendar moments as 100 ns ticks since 0001-01-01 00:00:00, with a kind.
// The stored text form ("stamp") is the decimal of the packed 64-bit value:
// ticks in bits 0..61, kind in bits 62..63 (1 = UTC, 2 = local, 0 = unspecified).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mc {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
 public:
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
  // Ticks of 1970-01-01 00:00:00.
  static constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
  // Ticks of 9999-12-31 23:59:59.9999999, the last representable moment.
  static constexpr std::int64_t kMaxTicks = 3155378975999999999LL;

  constexpr DateTime() = default;
  constexpr DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}

  static DateTime FromUnixSeconds(double seconds);
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, DateTimeKind kind = DateTimeKind::Utc);
  // The packed 64-bit form and back.
  std::int64_t ToBinary() const;
  static std::optional<DateTime> FromBinary(std::int64_t packed);
  // Stamp text: decimal of ToBinary(). Parse is strict and rejects out-of-range ticks.
  std::string ToStamp() const;
  static std::optional<DateTime> ParseStamp(std::string_view text);

  std::int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }
  double ToUnixSeconds() const;

  DateTime AddSeconds(double s) const;
  DateTime AddMinutes(double m) const { return AddSeconds(m * 60.0); }
  DateTime AddHours(double h) const { return AddSeconds(h * 3600.0); }
  DateTime AddDays(double d) const { return AddSeconds(d * 86400.0); }
  // Seconds from `other` to this (positive when this is later).
  double SecondsSince(const DateTime& other) const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // 0 = Sunday .. 6 = Saturday.
  int DayOfWeek() const;
  // "2026-12-23 02:35:00".
  std::string ToString() const;

  bool operator<(const DateTime& o) const { return ticks_ < o.ticks_; }
  bool operator>(const DateTime& o) const { return ticks_ > o.ticks_; }
  bool operator<=(const DateTime& o) const { return ticks_ <= o.ticks_; }
  bool operator>=(const DateTime& o) const { return ticks_ >= o.ticks_; }
  bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }

 private:
  void Civil(int& y, int& m, int& d) const;
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace mc
