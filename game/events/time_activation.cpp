// The date-range switch.
#include "game/events/time_activation.h"

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"
#include "game/services/backend.h"

namespace mc {

// Decides from the device's clock whether a group of objects is shown. Apply starts from the
// designer's dates, lets each be replaced on its own by a readable configured one, and switches
// the objects by the outcome. It runs once, from Start, so a date that passes later takes effect
// only with another call.
std::optional<DateTime> TimeActivation::ParseDate(const std::string& text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  auto day = text::ParseInt(text.substr(0, 2));
  auto month = text::ParseInt(text.substr(3, 2));
  auto year = text::ParseInt(text.substr(6, 4));
  if (!day || !month || !year || *month < 1 || *month > 12 || *day < 1 || *year < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  // The table gives February 29 days, so the leap test has to refuse 29-02-2022 while 29-02-2024
  // passes. The month was checked above, before it serves as an index.
  if (*day > kDays[*month - 1] || (*month == 2 && *day == 29 && !leap)) return std::nullopt;
  return DateTime::FromCivil(*year, *month, *day, 0, 0, 0, DateTimeKind::Local);
}

bool TimeActivation::InRange(DateTime now, DateTime start, DateTime end) {
  return now.Ticks() >= start.Ticks() && now.Ticks() <= end.Ticks();
}

void TimeActivation::Apply() {
  std::string from = startTime, to = endTime;
  if (!remote.empty()) {
    auto configured = [&](const std::string& key, std::string& into) {
      const std::string v = Backend::RemoteGetString(remote + key, "");
      if (v.empty()) return;
      if (ParseDate(v)) {
        into = v;
      } else {
        Log::Warn(remote + key + " \"" + v + "\" is not a dd-MM-yyyy date; keeping " + into);
      }
    };
    configured("Start", from);
    configured("End", to);
  }
  auto start = ParseDate(from), end = ParseDate(to);
  if (!start || !end) Log::Warn("TimeActivation: \"" + from + "\" .. \"" + to + "\" is not a range of dates");
  // A date that does not read counts as out of range, which hides the objects, or shows them with
  // `reverse`.
  const bool in = start && end && InRange(Platform::Get().device->Now(), *start, *end);
  const bool shown = reverse ? !in : in;
  for (auto& o : objects)
    if (o) o->SetActive(shown);
}

}  // namespace mc
