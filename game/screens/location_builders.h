// Builders of the locations' objects on a board screen: the renovatable
// location pictures of the board (content/renovation/locations.json), the
// renovation view, the locations map, the new-cafe window and the location
// caption, each wired to the systems it serves.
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
// The locations themselves are read by LocationCatalogue (game/locations/location_catalogue.h).
#pragma once
#include <string>

namespace mc {

struct BoardScreen;
class GameObject;

// Adds the locations' pieces to a built board screen; returns the fault of
// broken content (nothing is added then).
std::string BuildLocations(BoardScreen& screen, const std::string& contentDir);

}  // namespace mc
