// The whole game in process for the locations' tests: on the board with the
// story's opening counted as seen, so the first chapter only restores its
// location and the tests drive the scene themselves.
#pragma once
#include <cstdint>
#include <string>

#include "game/world/location_overlay.h"
#include "tests/scenarios/game_scenario.h"

namespace mc::testing {

class LocationGame : public GameScenario {
 protected:
  LocationGame(std::string folderPrefix, std::uint64_t seed)
      : GameScenario(std::move(folderPrefix)), seed_(seed) {}
  void SetUp() override {
    GameScenario::SetUp();
    AppOptions o = Headless(seed_);
    o.memoryStore = true;
    Launch(o);
    if (HasFatalFailure()) return;
    Run("set chapter00_start 1");
    Run("wait 3");
  }
  void TearDown() override {
    LocationOverlay::enabled = false;
    GameScenario::TearDown();
  }

 private:
  std::uint64_t seed_;
};

}  // namespace mc::testing
