// The headless set-up the game benchmarks share: device services in memory,
// an engine with its pointer phase, a finished tutorial, an empty saved board
// and a service object holding a fixed server time.
#pragma once
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "engine/ui/ui.h"
#include "game/services/backend.h"

namespace mc::bench {

struct HeadlessGame {
  Platform platform;
  std::unique_ptr<Engine> engine;
  Backend* backend = nullptr;

  HeadlessGame() {
    Log::SetEcho(false);
    platform.FillHeadless();
    Platform::Set(&platform);
    Backend::ResetProcessState();
    engine = std::make_unique<Engine>();
    EventSystem::Install();
    Backend::SetInt("Tutorial", -1);
    Backend::SetString("Board", ";");
    backend = GameObject::Create("Backend")->AddComponent<Backend>();
    backend->enabled = false;
    GameObject::DontDestroyOnLoad(backend->gameObject());
    backend->ApplyServerTime(DateTime::FromCivil(2026, 12, 23, 12, 0, 0, DateTimeKind::Utc));
  }
  ~HeadlessGame() {
    engine.reset();
    Platform::Set(nullptr);
  }
};

}  // namespace mc::bench
