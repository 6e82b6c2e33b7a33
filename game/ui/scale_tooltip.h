// A tooltip that grows in with the window easing after a delay, optionally
// fading its picture, group and label along with its scale.
#pragma once
#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc {

class ScaleTooltip : public ComponentOf<ScaleTooltip> {
 public:
  float delay = 0;             // seconds before it starts growing
  bool animateAlpha = false;
  float speed = 1;
  bool animateScale = true;
  float overrideScale = 0;     // > 0: the rest scale is this, uniform

  // The grow-in starts with the first frame, once the fields are set.
  void Start() override;
  void Update() override;
  // Starts the grow-in again from scale 0 after `delay`.
  void ResetTooltip();

  Vec3 restScale() const { return rest_; }
  float clock() const { return clock_; }

 private:
  void ApplyAlpha();
  void CaptureRest();
  Vec3 rest_ = Vec3::One();
  bool hasRest_ = false;
  float clock_ = 0;
};

}  // namespace mc
