// The configuration text, as the game takes it from the save server: read
// by the configuration reader, applied to the service's settings and to the
// items of a board built from the sample catalogue (their energy, timers
// and contents come from item keys), with AB test groups drawn from it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "game/screens/board_builder.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"

namespace {

struct World {
  mc::Platform platform;
  std::unique_ptr<mc::Engine> engine;
  mc::Backend* backend = nullptr;
  World() {
    mc::Log::SetEcho(false);
    platform.FillHeadless();
    mc::Platform::Set(&platform);
    mc::Backend::ResetProcessState();
    engine = std::make_unique<mc::Engine>();
    mc::Backend::SetInt("Tutorial", -1);
    auto* o = mc::GameObject::Create("Backend");
    backend = o->AddComponent<mc::Backend>();
    backend->enabled = false;  // no frames: the text is applied by hand
    mc::BoardCore core = mc::BuildBoardCore();
    if (!core.ok()) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A test group and the developer switch, so selector and developer lines count.
  mc::Platform::Get().prefs->SetString("Test", size % 2 ? "A" : "B");
  mc::Platform::Get().prefs->SetInt("DeveloperMode", size % 3 == 0 ? 1 : 0);
  mc::Platform::Get().prefs->SetString("LastLoadedConfig", text);
  world.backend->ReloadConfigFromPlayerPrefs();  // the settings, then the board's items
  world.backend->StartABTests();
  if (mc::GameField* f = mc::GameField::instance.get()) f->ReinitTilesOnBoard();
  mc::Log::ClearCaptured();
  return 0;
}
