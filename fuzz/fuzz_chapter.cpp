// A chapter text, as a pack written elsewhere gives it: run in the game's
// sandbox by the story runner on the sample locations for a bounded number
// of frames, its opening first, then each step the player would pay for.
// Whatever it does, the game goes on: no crash, no leak, no frame without
// an end.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "engine/script/script.h"
#include "engine/ui/ui.h"
#include "game/services/backend.h"
#include "game/story/script_parser.h"
#include "game/world/location.h"

namespace {

// The frames of one run, at 1/60 s: ten seconds of opening, then a second
// for each of a few paid steps.
constexpr int kOpeningFrames = 600;
constexpr int kSteps = 4;
constexpr int kStepFrames = 60;
// A tenth of the game's budget per call keeps a run short; a call that
// never ends within it fails the same way.
constexpr std::uint64_t kInstructions = 20'000'000;

std::string CommonCode() {
  std::ifstream in(std::string(MC_CONTENT_DIR) + "/chapters/common.lua", std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string common = CommonCode();
  mc::Log::SetEcho(false);
  mc::Platform platform;
  platform.FillHeadless();
  mc::Platform::Set(&platform);
  mc::Backend::ResetProcessState();
  mc::Backend::SetInt("Tutorial", -1);
  {
    mc::Engine engine;
    mc::EventSystem::Install();
    engine.scenes().Register("startup", [](mc::Scene&) {});
    engine.scenes().Register("game", [](mc::Scene&) {});
    mc::LocationScenes::Register(engine.scenes(), MC_CONTENT_DIR);
    engine.scenes().LoadScene("game");
    auto* runner = mc::GameObject::Create("ScriptParser")->AddComponent<mc::ScriptParser>();
    runner->commonCode = common;
    mc::GameChapterScript chapter;
    chapter.script.assign(reinterpret_cast<const char*>(data), size);
    chapter.scriptName = "chapters/fuzz.lua";
    runner->chapters.push_back(std::move(chapter));
    runner->Init();
    runner->script->SetInstructionLimit(kInstructions);
    for (int i = 0; i < kOpeningFrames; ++i) engine.Step(1.0 / 60);
    for (int k = 0; k < kSteps; ++k) {
      runner->CompleteMission();
      runner->NextMission();
      for (int i = 0; i < kStepFrames; ++i) engine.Step(1.0 / 60);
    }
    engine.scenes().Clear();
  }
  mc::Backend::ResetProcessState();
  mc::Platform::Set(nullptr);
  mc::Log::ClearCaptured();
  return 0;
}
