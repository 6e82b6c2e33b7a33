// Location scenes as content: one JSON file a location under
// content/locations/, registered as a scene by its name (build indices
// follow content/locations/index.json), built when the scene loads.
//
// A file holds the location's name, its world (tile size, pixels per unit),
// the floor, the walkable grid, the camera and the objects with their
// components; the format is written up in content/locations/README.md.
// Loading validates everything and names the file, the object and the field
// of a fault ("office.json: object "desk": field "size": ..."). A broken
// location never takes the game down: its scene is built empty but for a
// plain world, and the fault is logged.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/iso/iso_world.h"

namespace mc {

class Engine;
class Scene;
class SceneManager;
class NavigationComponent;
class LocationCameraBehaviour;

// The root of a loaded location.
class Location : public ComponentOf<Location> {
 public:
  std::string locationName;
  std::string file;
  Ref<IsoWorld> world;
  Ref<NavigationComponent> navigation;
  Ref<LocationCameraBehaviour> camera;

  // The location of a loaded scene (the active one first), or none.
  static Location* Current();

  // While the board screen is in location mode, the location shows and the
  // board's backdrop hides; in board mode the board covers it.
  void Update() override;
  void RemapRefs(const RefRemapper& r) override;
};

struct LocationLoadResult {
  GameObject* root = nullptr;  // the location's root (always made)
  Location* location = nullptr;
  std::string error;           // empty when the file was good
  bool ok() const { return error.empty(); }
};

class LocationLoader {
 public:
  // Builds the location of `text` (named `file` in messages) as a root of
  // the active scene. On a fault the root is still made, with an empty world.
  static LocationLoadResult Build(const std::string& file, const std::string& text);
  // Reads and builds <dir>/<file>.
  static LocationLoadResult BuildFile(const std::string& dir, const std::string& file);
  // Checks a file without building it: empty when good.
  static std::string Check(const std::string& file, const std::string& text);
};

// The location scenes of the content.
struct LocationScenes {
  struct Entry {
    std::string name;  // scene name (the location's "name")
    std::string file;  // below the locations folder
  };
  // Reads <contentDir>/locations/index.json: {"locations": ["office.json", ...]}.
  // Faults are logged; the entries that could be read are returned.
  static std::vector<Entry> ReadIndex(const std::string& contentDir, std::string* error = nullptr);
  // Registers every location as a scene of `scenes`, in index order.
  static int Register(SceneManager& scenes, const std::string& contentDir);
};

}  // namespace mc
