// Developer capture of a sequence: slows (or speeds) the game to `timeScale`
// and saves one screenshot per fixed step, named `prefix`, a four-digit
// counter and ".png".
#pragma once
#include <string>

#include "engine/core/game_object.h"

namespace mc {

class ScreenshotRecorder : public ComponentOf<ScreenshotRecorder> {
 public:
  float timeScale = 1;
  std::string prefix = "frame";

  void Start() override;
  void FixedUpdate() override;
  int count() const { return counter_; }

 private:
  int counter_ = 0;
};

}  // namespace mc
