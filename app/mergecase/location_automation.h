// Automation of the locations: `tree` shows each location object's ground
// position, active flag, state machine state, track-0 clip, facing and
// object state; commands switch to a location and act in world coordinates.
//
//   location NAME            load the location scene and switch the board screen to location mode
//                            (waits for the board to be up first)
//   board                    back to board mode
//   wtap X Y                 tap the ground point (x, y) of the location
//   wdrag X1 Y1 X2 Y2        drag from one ground point to another (pans the camera)
//   walk NAME POINT [SPEED]  walk a character to a move point, as the story's Walk does
//   setstate NAME STATE      SetState on an interactive object
//   camera NAME [SECONDS]    glide the camera to an object; answers "ok" once the glide has called back
//   overlay on|off           the developer overlay (F3)
//   path X1 Y1 X2 Y2         the path between two ground points, as a JSON list of cells
#pragma once
#include <string>

namespace mc {

class Engine;

void RegisterLocationAutomation(Engine& engine);

// Once the board screen is up (the story's own location loaded), loads the location NAME and switches to location
// mode (the --location option: a developer's look at a location).
void StartInLocation(Engine& engine, const std::string& name);

}  // namespace mc
