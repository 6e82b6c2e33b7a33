// The renovatable locations of content/renovation/locations.json: what each
// location is (its picture, board, prices) and the upgrades it offers.
//
// locations.json
//   { "locations": [ { "name", "board" (main | fair | christmas), "title" (text
//       key), "picture", "tint" (#rrggbb), "playOffset" [x, y], "playScale",
//       "upgrades" (a set's name), "startPrice", "priceIncrease", "expDivider",
//       "expHrDivider" }, ... ],
//     "upgradeSets": { "<set>": [ { "name", "at" [x, y], "size" [w, h],
//       "deactivate" (picture), "variants" [pictures], "colors" [#rrggbb],
//       "required" [upgrade names of the set], "marker" [x, y] }, ... ] } }
#pragma once
#include <string>
#include <vector>

#include "engine/core/vec.h"

namespace mc {

struct UpgradeSpec {
  std::string name;
  Vec3 at, size{100, 100, 0}, marker;
  std::string deactivate;
  std::vector<std::string> variants;
  std::vector<Color> colors;
  std::vector<std::string> required;
};

struct LocationSpec {
  std::string name, board = "main", title, picture, upgradeSet;
  Color tint = Color::White();
  Vec3 playOffset, playScale = Vec3::One();
  int startPrice = 50, priceIncrease = 10, expDivider = 1, expHrDivider = 1;
  std::vector<UpgradeSpec> upgrades;
};

class LocationCatalogue {
 public:
  // Reads the locations. Each fault names the file, the entry and the field:
  // a location without a usable name, board or upgrade set is left out, a
  // bad look or price keeps its default, a bad upgrade is left out of its
  // set; a file that is no list of locations gives none.
  static std::vector<LocationSpec> Load(const std::string& file, const std::string& text,
                                        std::vector<std::string>& faults);
  // The same from the content folder; each fault is also logged.
  static std::vector<LocationSpec> LoadFrom(const std::string& contentDir, std::vector<std::string>& faults);
};

}  // namespace mc
