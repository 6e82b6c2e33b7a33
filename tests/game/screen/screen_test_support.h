// Shared fixture of the board-screen tests: a fresh engine with headless
// device services, a store that starts empty with the tutorial done, and
// quiet logs.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "engine/ui/ui.h"
#include "game/services/backend.h"

namespace mc::testing {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    platform_.FillHeadless();
    Platform::Set(&platform_);
    Log::SetEcho(false);
    Log::ClearCaptured();
    Backend::ResetProcessState();
    EventSystem::Install();
    // The first write wipes a store whose tutorial is unfinished; finish it
    // before any test writes its own keys.
    Backend::SetInt("Tutorial", -1);
  }
  ~ScreenTest() override {
    engine_.scenes().Clear();
    Platform::Set(nullptr);
  }

  HeadlessAudio& audio() { return static_cast<HeadlessAudio&>(*platform_.audio); }
  HeadlessDevice& device() { return static_cast<HeadlessDevice&>(*platform_.device); }
  // Moves the device clock, which is the game time without a service object.
  void AdvanceClock(double seconds) { device().clockOffset += seconds; }
  DateTime Now() const { return Backend::currentTime(); }
  void Step(double dt = 1.0 / 60) { engine_.Step(dt); }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine_.Step(dt);
  }

  Platform platform_;
  Engine engine_;
};

}  // namespace mc::testing
