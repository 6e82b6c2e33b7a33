// Reads the renovatable locations and their upgrade sets.
#include "game/locations/location_catalogue.h"

#include <filesystem>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "game/board/catalogue_loader.h"

namespace mc {

// ============================================================ content

namespace {

// Reads "#rrggbb" by scanning three pairs of hex digits: "#ff8000" gives 255, 128, 0 and so the
// colour (1, 0.502, 0, 1). The length is tested first because sscanf would ignore anything after
// the sixth digit. `out` is written only on success, so a caller's default survives bad input.
bool ReadColour(const Json& v, Color& out) {
  unsigned r = 0, g = 0, b = 0;
  if (!v.is_string()) return false;
  const std::string text = v.get<std::string>();
  if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3)
    return false;
  out = Color(r / 255.0f, g / 255.0f, b / 255.0f, 1);
  return true;
}

// A point or size of the location's picture, in canvas units.
bool ReadPair(const Json& v, Vec3& out) {
  constexpr double kFar = 1e6;
  if (!v.is_array() || v.size() != 2) return false;
  // Both numbers are checked before `out` is touched. The bound is written as a negated `<=` so
  // that NaN, which fails every comparison, is refused too.
  for (const Json& n : v)
    if (!n.is_number() || !(std::abs(n.get<double>()) <= kFar)) return false;
  out = {v[0].get<float>(), v[1].get<float>(), 0};
  return true;
}

// Appends the names one by one, so a list that fails halfway leaves its good start in `out`;
// callers must then drop the whole entry. An empty list is accepted.
bool ReadNames(const Json& v, std::vector<std::string>& out) {
  if (!v.is_array()) return false;
  for (const Json& n : v) {
    if (!n.is_string() || n.get<std::string>().empty()) return false;
    out.push_back(n.get<std::string>());
  }
  return true;
}

// Returns the fault, starting with the quoted field so that ReadSets can put it after "field ", or
// an empty text when the upgrade is good. After a fault `s` is only partly filled and must not be
// used, apart from its name for the message.
std::string ReadUpgrade(const Json& u, UpgradeSpec& s) {
  if (!u.is_object()) return "\"upgrades\": not an object";
  if (!u.contains("name") || !u["name"].is_string() || u["name"].get<std::string>().empty())
    return "\"name\": must be a name";
  // Read before the other fields so that a later fault can say which upgrade it belongs to.
  s.name = u["name"].get<std::string>();
  if (!u.contains("at") || !ReadPair(u["at"], s.at)) return "\"at\": must be [x, y]";
  if (u.contains("size") && !ReadPair(u["size"], s.size)) return "\"size\": must be [width, height]";
  if (u.contains("marker") && !ReadPair(u["marker"], s.marker)) return "\"marker\": must be [x, y]";
  if (u.contains("deactivate")) {
    if (!u["deactivate"].is_string()) return "\"deactivate\": must be a picture";
    s.deactivate = u["deactivate"].get<std::string>();
  }
  // ReadNames lets an empty list through, but an upgrade needs at least one variant to show.
  if (!u.contains("variants") || !ReadNames(u["variants"], s.variants) || s.variants.empty())
    return "\"variants\": must be a list of pictures";
  if (!u.contains("colors") || !u["colors"].is_array()) return "\"colors\": must be a list of #rrggbb";
  for (const Json& c : u["colors"]) {
    Color col;
    if (!ReadColour(c, col)) return "\"colors\": every entry must be #rrggbb";
    s.colors.push_back(col);
  }
  // Colour i is the button of variant i, so three colours for two variants are refused, while two
  // colours for three variants pass and leave the last variant without a button.
  if (s.colors.size() > s.variants.size()) return "\"colors\": more buttons than variants";
  if (u.contains("required") && !ReadNames(u["required"], s.required)) return "\"required\": must be upgrade names";
  return "";
}

}  // namespace

namespace {

// The upgrade sets by name. A bad upgrade is left out, and so is one that
// requires an upgrade its set does not have (in the end).
std::map<std::string, std::vector<UpgradeSpec>> ReadSets(const Json& doc, const std::string& file,
                                                         std::vector<std::string>& faults) {
  std::map<std::string, std::vector<UpgradeSpec>> sets;
  // No sets at all is no fault here. A location that still names one is left out later, in Load.
  if (!doc.contains("upgradeSets")) return sets;
  if (!doc["upgradeSets"].is_object()) {
    faults.push_back(file + ": file: field \"upgradeSets\": not an object; no location has upgrades");
    return sets;
  }
  for (const auto& [setName, list] : doc["upgradeSets"].items()) {
    if (!list.is_array()) {
      faults.push_back(file + ": set " + setName + ": field \"upgrades\": not a list; the set is left out");
      continue;
    }
    std::vector<UpgradeSpec> ups;
    std::set<std::string> names;
    for (const Json& u : list) {
      UpgradeSpec s;
      std::string bad = ReadUpgrade(u, s);
      // The name is empty when the entry failed before or at its name, and the fault then shows
      // "?".
      const std::string entry = "set " + setName + ": upgrade " + (s.name.empty() ? "?" : s.name);
      if (bad.empty() && names.count(s.name)) bad = "\"name\": named twice";
      if (!bad.empty()) {
        faults.push_back(file + ": " + entry + ": field " + bad + "; the upgrade is left out");
        continue;
      }
      // Only accepted upgrades enter `names`. A broken entry therefore does not block a later good
      // one of the same name, and an upgrade that requires the broken one is found below.
      names.insert(s.name);
      ups.push_back(std::move(s));
    }
    // Leaving one out may leave another without what it requires.
    for (bool changed = true; changed;) {
      // Each round drops at most one upgrade and starts again, until a round finds nothing. If c
      // is bad, b requires c and a requires b, the first round drops b, the second drops a, and
      // the third ends the loop.
      changed = false;
      for (auto it = ups.begin(); it != ups.end(); ++it) {
        auto missing = std::find_if(it->required.begin(), it->required.end(),
                                    [&](const std::string& r) { return !names.count(r); });
        if (missing == it->required.end()) continue;
        // The message is made before the erase because `missing` and the name both live inside the
        // upgrade being removed.
        faults.push_back(file + ": set " + setName + ": upgrade " + it->name + ": field \"required\": no upgrade " +
                         *missing + "; the upgrade is left out");
        names.erase(it->name);
        ups.erase(it);
        changed = true;
        // Erasing from the vector invalidates `it`, so the scan has to start afresh.
        break;
      }
    }
    // Stored even when no upgrade is left, so a location naming this set is still found and simply
    // has nothing to renovate.
    sets[setName] = std::move(ups);
  }
  return sets;
}

}  // namespace

// Reads the sets first, because each location takes a copy of its set by name, then walks the
// locations in file order. Faults are appended to the caller's list and the reading goes on with
// the next entry.
std::vector<LocationSpec> LocationCatalogue::Load(const std::string& file, const std::string& text,
                                                  std::vector<std::string>& faults) {
  std::vector<LocationSpec> out;
  // No callback and no exceptions: broken text gives a discarded value, which the next line turns
  // into a fault.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    faults.push_back(file + ": file: field \"locations\": not a JSON object; no locations to renovate");
    return out;
  }
  if (!doc.contains("locations") || !doc["locations"].is_array()) {
    faults.push_back(file + ": file: field \"locations\": missing list; no locations to renovate");
    return out;
  }
  const auto sets = ReadSets(doc, file, faults);
  std::set<std::string> seen;
  int index = 0;
  for (const Json& l : doc["locations"]) {
    LocationSpec s;
    // Counts from 0 and includes entries that are left out, so it points at the entry's place in
    // the file when there is no name to show.
    const std::string number = "location " + std::to_string(index++);
    if (!l.is_object() || !l.contains("name") || !l["name"].is_string() || l["name"].get<std::string>().empty()) {
      faults.push_back(file + ": " + number + ": field \"name\": must be a name; the location is left out");
      continue;
    }
    s.name = l["name"].get<std::string>();
    const std::string entry = file + ": location " + s.name + ": field ";
    // What the location cannot do without leaves it out; a bad look or
    // price keeps its default, so that the locations after it keep their
    // places (the stored location numbers count them).
    auto leaveOut = [&](const std::string& what) { faults.push_back(entry + what + "; the location is left out"); };
    auto keepDefault = [&](const std::string& what) { faults.push_back(entry + what + "; its default is used"); };
    // The name counts as taken even if this location is left out further down, so a second entry
    // cannot step in for a broken first one.
    if (!seen.insert(s.name).second) {
      leaveOut("\"name\": named twice");
      continue;
    }
    // False means only that the field is there with the wrong type. A missing field returns true,
    // and in both cases `into` keeps its default.
    auto str = [&](const char* key, std::string& into) {
      if (!l.contains(key)) return true;
      if (!l[key].is_string()) return false;
      into = l[key].get<std::string>();
      return true;
    };
    if (!str("board", s.board)) {
      leaveOut("\"board\": must be a board kind");
      continue;
    }
    if (!str("upgrades", s.upgradeSet)) {
      leaveOut("\"upgrades\": must be a set's name");
      continue;
    }
    if (!s.upgradeSet.empty()) {
      auto it = sets.find(s.upgradeSet);
      if (it == sets.end()) {
        leaveOut("\"upgrades\": no set " + s.upgradeSet);
        continue;
      }
      // A copy, since several locations may share one set.
      s.upgrades = it->second;
    }
    const LocationSpec defaults;
    if (!str("title", s.title)) keepDefault("\"title\": must be a text key");
    if (!str("picture", s.picture)) keepDefault("\"picture\": must be a picture");
    if (l.contains("tint") && !ReadColour(l["tint"], s.tint)) keepDefault("\"tint\": must be #rrggbb");
    if (l.contains("playOffset") && !ReadPair(l["playOffset"], s.playOffset)) {
      s.playOffset = defaults.playOffset;
      keepDefault("\"playOffset\": must be [x, y]");
    }
    if (l.contains("playScale")) {
      const Json& k = l["playScale"];
      // A zero or negative scale would collapse or mirror the picture. The single number serves
      // width and height alike, and depth stays 1.
      if (!k.is_number() || !(k.get<double>() > 0) || k.get<double>() > 10) {
        keepDefault("\"playScale\": must be a number above 0, at most 10");
      } else {
        const float f = k.get<float>();
        s.playScale = {f, f, 1};
      }
    }
    struct Whole { const char* key; int* into; int least; };
    // Prices may be 0, but the dividers start at 1 because experience is later computed by
    // dividing by them.
    for (const Whole& w : {Whole{"startPrice", &s.startPrice, 0}, Whole{"priceIncrease", &s.priceIncrease, 0},
                           Whole{"expDivider", &s.expDivider, 1}, Whole{"expHrDivider", &s.expHrDivider, 1}}) {
      if (!l.contains(w.key)) continue;
      const Json& v = l[w.key];
      // The value is compared as a long long before it is narrowed, so 3000000000 is refused
      // instead of being cut to a wrong int. A number written as 5.0 is not an integer to the
      // parser and is refused too.
      if (!v.is_number_integer() || v.get<long long>() < w.least || v.get<long long>() > INT_MAX) {
        keepDefault(std::string("\"") + w.key + "\": must be a whole number from " + std::to_string(w.least));
        continue;
      }
      *w.into = static_cast<int>(v.get<long long>());
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Tells a missing file, which is normal and only noted, from one that cannot be read, which is a
// fault. Both give no locations.
std::vector<LocationSpec> LocationCatalogue::LoadFrom(const std::string& contentDir, std::vector<std::string>& faults) {
  const std::string file = contentDir + "/renovation/locations.json";
  // With an error code `exists` does not throw; a path that cannot be examined counts as not
  // there.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // A content folder without renovatable locations plays without them.
    Log::Info(file + " is not there: no locations to renovate");
    return {};
  }
  // The caller's list may already hold faults of other files; only those added from here on are
  // logged.
  const std::size_t before = faults.size();
  std::string error;
  const std::string text = CatalogueLoader::ReadFile(file, &error);
  std::vector<LocationSpec> out;
  if (!error.empty()) {
    faults.push_back(error + "; no locations to renovate");
  } else {
    out = Load(file, text, faults);
  }
  for (std::size_t i = before; i < faults.size(); ++i) Log::Error("Renovation: " + faults[i]);
  return out;
}

}  // namespace mc
