// Builders of the locations' objects on a board screen: the renovatable
// location pictures of the board (content/renovation/locations.json), the
// renovation view, the locations map, the new-cafe window and the location
// caption, made the way the editor would wire them.
//
// Object paths from the scene root (for automation):
//   GameField/Renovation/<location>                 the picture (e.g. cafe1, fair)
//       .../<upgrade>/{deactivate,variant0..}        an upgrade and its variants
//       .../paintbrush_<upgrade>/paint               the marker; .../paint/{yes,initialUpgrade}
//   GameField/Renovation/frame_<upgrade>             its frame (moved out of the picture):
//       button0../outline, button0../checkmark, button0../priceObj/price, accept, cancel, expPerHour
//   GameField/LocationsButton/button                 opens the map (location view)
//   GameField/RenovateButton/button                  opens the renovation view (location view)
//   GameField/Locations/frame/{slot0..,close}        the map; slot<i>/{active,inactive,padlock,outline}
//   GameField/NewCafe/frame/{title,container,getReward}
//   GameField/LocationCaption/{chapterNumber,chapterTitle,tapToContinue}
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

struct BoardScreen;
class GameObject;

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

// Adds the locations' pieces to a built board screen; returns the fault of
// broken content (nothing is added then).
std::string BuildLocations(BoardScreen& screen, const std::string& contentDir);

}  // namespace mc
