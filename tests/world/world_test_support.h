// Shared pieces of the location tests: a fresh engine with headless services
// and an active scene, locations built from JSON in code, and frame stepping.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "engine/ui/ui.h"
#include "game/services/backend.h"
#include "game/world/location.h"

namespace mc::test {

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() {
    platform_.FillHeadless();
    Platform::Set(&platform_);
    Log::SetEcho(false);
    Log::ClearCaptured();
    Backend::ResetProcessState();
    engine_ = std::make_unique<Engine>();
    EventSystem::Install();
    engine_->scenes().Register("test", [](Scene&) {});
    engine_->scenes().LoadScene("test");
  }
  ~WorldTest() override {
    engine_.reset();
    Backend::ResetProcessState();
    Platform::Set(nullptr);
  }

  void Step(double dt = 1.0 / 60) { engine_->Step(dt); }
  // Frames of 1/60 s until `seconds` have passed.
  void Run(double seconds) { engine_->Advance(seconds, 1.0 / 60); }
  // Steps until `done` holds or `seconds` have passed; returns the time taken.
  template <typename F>
  double RunUntil(F done, double seconds) {
    const double start = Time::time();
    while (!done() && Time::time() - start < seconds) Step();
    return Time::time() - start;
  }

  LocationLoadResult Build(const std::string& json, const std::string& file = "test.json") {
    return LocationLoader::Build(file, json);
  }

  Platform platform_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace mc::test
