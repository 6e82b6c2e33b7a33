// A floodlight beam that sweeps slowly ten degrees either way.
#pragma once
#include "engine/core/game_object.h"

namespace mc {

class Floodlight : public ComponentOf<Floodlight> {
 public:
  float offset = 0;  // phase, so neighbouring lights do not sweep in step
  void Update() override;

 private:
  double clock_ = 0;
};

}  // namespace mc
