// Breathing: the object's scale swings around its rest scale.
#pragma once
#include "engine/core/game_object.h"

namespace mc {

class ScaleObject : public ComponentOf<ScaleObject> {
 public:
  float speed = 1;
  float amplitude = 0.1f;
  bool negative = false;  // swing below the rest scale too

  void Start() override { rest_ = gameObject()->localScale; }
  void Update() override;

 private:
  Vec3 rest_ = Vec3::One();
  double clock_ = 0;
};

}  // namespace mc
