// Shared fixture of the story tests: a fresh engine with headless device
// services, a store with the board tutorial done, quiet logs, and a story
// runner made from chapter texts given in the test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/device/headless.h"
#include "engine/ui/ui.h"
#include "game/services/backend.h"
#include "game/story/script_parser.h"
#include "tests/game/screen/screen_test_support.h"

namespace mc::testing {

class StoryTest : public ScreenTest {
 protected:
  // A runner with these chapters (each a Lua text) and common code; its Lua
  // state is made at once so tests can run chunks before the first frame.
  ScriptParser* MakeRunner(const std::vector<std::string>& chapterTexts = {}, const std::string& common = "") {
    GameObject* o = GameObject::Create("ScriptParser");
    auto* r = o->AddComponent<ScriptParser>();
    r->commonCode = common;
    for (std::size_t i = 0; i < chapterTexts.size(); ++i) {
      GameChapterScript c;
      c.script = chapterTexts[i];
      c.scriptName = "chapter" + std::to_string(i) + ".lua";
      r->chapters.push_back(c);
    }
    r->Init();
    runner_ = r;
    return r;
  }
  // Runs a chunk in the runner's state; false when it failed.
  bool Lua(const std::string& chunk) { return runner_->script->Run(chunk, "test.lua"); }
  // Lines the scripts printed (Print and print), in order.
  std::vector<std::string> Printed(const std::string& prefix = "") const {
    std::vector<std::string> out;
    for (const auto& l : Log::Captured())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  void Seconds(double s) { engine_.Advance(s); }
  // Steps frames until `done` holds or `limit` seconds pass; the seconds it took.
  template <typename Pred>
  double Until(Pred done, double limit = 30) {
    double t = 0;
    while (!done() && t < limit) {
      engine_.Step(1.0 / 60);
      t += 1.0 / 60;
    }
    return t;
  }

  ScriptParser* runner_ = nullptr;
};

}  // namespace mc::testing
