// Loads the weekly events.
#include "game/events/event_catalogue.h"

#include <climits>
#include <cstdio>
#include <filesystem>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "game/board/catalogue_loader.h"

namespace mc {
namespace {

// Turns the JSON text of the weekly events into a list of EventSpec values, dropping bad entries
// one at a time instead of giving up the whole list. LoadFrom reads the file and logs, Load parses
// the text and walks the entries, and ReadEvent checks one entry field by field. Faults travel as
// text lines appended to the caller's vector. Find looks a scene up by name, and Load uses it to
// refuse duplicates.
bool ReadColour(const std::string& text, Color& out) {
  unsigned r = 0, g = 0, b = 0;
  if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3)
    return false;
  // "#e0a030" scans as 224, 160 and 48, which gives about 0.88, 0.63 and 0.19 with full alpha.
  out = Color(r / 255.0f, g / 255.0f, b / 255.0f, 1);
  return true;
}

}  // namespace

namespace {

// One event; empty when it is good, else the fault (entry and field).
std::string ReadEvent(const Json& e, const std::string& entry, EventSpec& s) {
  auto fault = [](const std::string& name, const std::string& field, const std::string& what) {
    return name + ": field \"" + field + "\": " + what;
  };
  if (!e.is_object()) return fault(entry, "events", "not an object");
  auto str = [&](const char* name, std::string& into, bool required) {
    // An absent field passes only when it is optional, and the spec then keeps its default; a
    // required field must also be non-empty.
    if (!e.contains(name)) return !required;
    if (!e[name].is_string()) return false;
    into = e[name].get<std::string>();
    return !(required && into.empty());
  };
  if (!str("eventScene", s.eventScene, true)) return fault(entry, "eventScene", "must be a name");
  // From here on faults name the event by its scene; before this only its position in the list is
  // known.
  const std::string name = "event " + s.eventScene;
  if (!str("boardPrefix", s.boardPrefix, true)) return fault(name, "boardPrefix", "must be a non-empty text");
  if (!str("eventName", s.eventName, true)) return fault(name, "eventName", "must be a non-empty text");
  if (!str("runOnWeeks", s.runOnWeeks, false)) return fault(name, "runOnWeeks", "must be a text");
  if (!str("excludeWeeks", s.excludeWeeks, false)) return fault(name, "excludeWeeks", "must be a text");
  if (!str("icon", s.icon, false)) return fault(name, "icon", "must be a picture name");
  if (e.contains("weekNo")) {
    // The range is tested on the 64-bit value, so 3000000000 is refused instead of being narrowed
    // to some other int.
    if (!e["weekNo"].is_number_integer() || e["weekNo"].get<long long>() < INT_MIN ||
        e["weekNo"].get<long long>() > INT_MAX)
      return fault(name, "weekNo", "must be a whole number");
    s.weekNo = static_cast<int>(e["weekNo"].get<long long>());
  }
  if (e.contains("keysToClear")) {
    if (!e["keysToClear"].is_array()) return fault(name, "keysToClear", "must be a list of keys");
    for (const Json& k : e["keysToClear"]) {
      if (!k.is_string() || k.get<std::string>().empty()) return fault(name, "keysToClear", "every entry must be a key");
      // A later fault leaves the spec partly filled, so the caller must discard it whenever a
      // fault text comes back.
      s.keysToClear.push_back(k.get<std::string>());
    }
  }
  if (e.contains("colour")) {
    if (!e["colour"].is_string() || !ReadColour(e["colour"].get<std::string>(), s.colour))
      return fault(name, "colour", "must be #rrggbb");
  }
  return "";
}

}  // namespace

std::vector<EventSpec> EventCatalogue::Load(const std::string& file, const std::string& text,
                                            std::vector<std::string>& faults) {
  std::vector<EventSpec> out;
  // With exceptions switched off, malformed text gives a discarded value, which the next line
  // tests.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    faults.push_back(file + ": file: field \"events\": not a JSON object; no timed events");
    return out;
  }
  if (!doc.contains("events") || !doc["events"].is_array()) {
    faults.push_back(file + ": file: field \"events\": missing list; no timed events");
    return out;
  }
  int index = 0;
  for (const Json& e : doc["events"]) {
    EventSpec s;
    // The index starts at 0 and also counts bad entries, so "event 2" is the third entry of the
    // list.
    std::string bad = ReadEvent(e, "event " + std::to_string(index++), s);
    // Only accepted events are searched, so the first good entry of a scene wins and a rejected
    // one does not block a later one.
    if (bad.empty() && Find(out, s.eventScene)) bad = "event " + s.eventScene + ": field \"eventScene\": named twice";
    if (!bad.empty()) {
      faults.push_back(file + ": " + bad + "; the event is left out");
      continue;
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<EventSpec> EventCatalogue::LoadFrom(const std::string& contentDir, std::vector<std::string>& faults) {
  const std::string file = contentDir + "/events/events.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // A content folder without events plays without them.
    Log::Info(file + " is not there: no timed events");
    return {};
  }
  // The caller's vector may already hold faults; only those added from here on are logged.
  const std::size_t before = faults.size();
  std::string error;
  std::string text = CatalogueLoader::ReadFile(file, &error);
  std::vector<EventSpec> out;
  if (!error.empty()) {
    faults.push_back(error + "; no timed events");
  } else {
    out = Load(file, text, faults);
  }
  for (std::size_t i = before; i < faults.size(); ++i) Log::Error("Events: " + faults[i]);
  return out;
}

// The result points into `all`, so it must not be used after that vector changes or goes away.
const EventSpec* EventCatalogue::Find(const std::vector<EventSpec>& all, const std::string& eventScene) {
  for (const auto& s : all)
    if (s.eventScene == eventScene) return &s;
  return nullptr;
}

}  // namespace mc
