// A location file (content/locations/*.json): the scene is built from any
// text, a broken one gives an empty world with its fault, and the built
// location lives a few frames (its walkers, camera and path finder run)
// before it goes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "game/services/backend.h"
#include "game/world/location.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static mc::Platform platform = [] {
    mc::Platform p;
    p.FillHeadless();
    return p;
  }();
  mc::Platform::Set(&platform);
  mc::Log::SetEcho(false);
  static auto engine = std::make_unique<mc::Engine>();
  const std::string text(reinterpret_cast<const char*>(data), size);
  mc::LocationLoadResult r = mc::LocationLoader::Build("fuzz.json", text);
  for (int i = 0; i < 3; ++i) engine->Step(1.0 / 60);
  if (r.root) mc::GameObject::DestroyImmediate(r.root);
  engine->Step(1.0 / 60);
  mc::Log::ClearCaptured();
  return 0;
}
