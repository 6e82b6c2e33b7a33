// Bobbing: the object floats up and down around where it started.
#pragma once
#include "engine/core/game_object.h"

namespace mc {

class FloatObject : public ComponentOf<FloatObject> {
 public:
  int offset = 0;  // phase
  int delta = 0;   // height of the swing
  int speed = 0;

  void Start() override { start_ = gameObject()->localPosition; }
  void Update() override;

 private:
  Vec3 start_;
  double clock_ = 0;
};

}  // namespace mc
