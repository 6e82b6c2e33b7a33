// The date-range switch: shows its objects between two dates of the
// device's own calendar (seasonal decorations), or hides them then with
// `reverse`. The dates are "dd-MM-yyyy" texts; with a configuration prefix
// `remote` the configuration's remote + "Start" and remote + "End" replace
// them, and a configured text that does not read as a date leaves the
// designer's. Both days are included from 00:00: the range ends at 00:00 of
// the end day.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/date_time.h"
#include "engine/core/game_object.h"

namespace mc {

class TimeActivation : public ComponentOf<TimeActivation> {
 public:
  std::string startTime = "20-12-2021";
  std::string endTime = "03-01-2022";
  std::vector<Ref<GameObject>> objects;
  bool reverse = false;
  std::string remote;

  // "dd-MM-yyyy" at 00:00, strictly (two digits, two digits, four digits).
  static std::optional<DateTime> ParseDate(const std::string& text);
  // Whether `now` lies in the range [start 00:00, end 00:00].
  static bool InRange(DateTime now, DateTime start, DateTime end);
  // Applies the switch for the device's clock now.
  void Apply();

  void Start() override { Apply(); }
  void RemapRefs(const RefRemapper& r) override { r(objects); }
};

}  // namespace mc
