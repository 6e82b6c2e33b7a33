// What every front end of the game does the same way once its platform
// services are in place: points the game at its content and registers the
// start-up, board, location and event-board scenes. The desktop app and the
// browser page both call it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mc {

class Engine;

struct GameSetup {
  std::string contentDir;
  std::optional<std::uint64_t> seed;
  // Called when built-in content cannot be built (already logged): the
  // author's mistake, so the front end stops.
  std::function<void(const std::string& error)> onBroken;
  // Whether a new board scene gets the F5 screenshot component (a front end
  // whose window saves screenshots itself says no).
  std::function<bool()> screenshotComponent;
};

void SetUpGame(Engine& engine, const GameSetup& setup);

}  // namespace mc
