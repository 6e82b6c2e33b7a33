// The weekly events of the sample game, read from content/events/events.json:
//   { "events": [ { "eventScene": "fair", "boardPrefix": "Fair",
//       "eventName": "FairEvent", "weekNo": 0, "runOnWeeks": "",
//       "excludeWeeks": "51,52,01", "keysToClear": [], "icon": "event_fair",
//       "colour": "#e0a030" }, ... ] }
// The event scene name is also the event board's kind in boards.json.
#pragma once
#include <string>
#include <vector>

#include "engine/core/vec.h"

namespace mc {

struct EventSpec {
  std::string eventScene, boardPrefix, eventName;
  int weekNo = 0;
  std::string runOnWeeks, excludeWeeks;
  std::vector<std::string> keysToClear;
  std::string icon;  // the button's picture
  Color colour = Color(0.9f, 0.6f, 0.2f, 1);
};

class EventCatalogue {
 public:
  // Reads the events. An event with a bad field is left out, and `faults`
  // gets a line naming the file, the event and the field; a file that is no
  // list of events gives none. The rest play.
  static std::vector<EventSpec> Load(const std::string& file, const std::string& text,
                                     std::vector<std::string>& faults);
  // The events of the content folder (content/events/events.json); each
  // fault is also logged.
  static std::vector<EventSpec> LoadFrom(const std::string& contentDir, std::vector<std::string>& faults);
  // The definition of one event scene, none when the catalogue has none.
  static const EventSpec* Find(const std::vector<EventSpec>& all, const std::string& eventScene);
};

}  // namespace mc
