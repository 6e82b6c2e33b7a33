// A background plane that drifts down and to the left forever (the pattern
// behind some windows repeats, so the drift never shows an edge).
#pragma once
#include "engine/core/game_object.h"

namespace mc {

class MoveBackPlane : public ComponentOf<MoveBackPlane> {
 public:
  void Update() override;
};

}  // namespace mc
