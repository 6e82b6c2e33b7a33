// Customer: a decorative walking figure that follows a designer-made list of
// steps (walk to a point in a given time, turn towards a facing, pause), then
// stays where the last step left it.
//
// While a step's walk lasts the figure's animation flag "walk" is set; its
// facing is an angle about the vertical axis, turned a tenth of the way to the
// step's facing each frame and shown tilted by `kTilt` towards the viewer
// (the picture is mirrored while the figure faces left).
#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc {

class Customer : public ComponentOf<Customer> {
 public:
  static constexpr float kTilt = 30;  // degrees about the screen's right axis

  struct Step {
    Vec3 pos;            // target, in the parent's coordinates
    float time = 1;      // seconds of walking
    float rotation = 0;  // facing to turn to, degrees
    float delay = 0;     // seconds of rest after arriving
  };
  std::vector<Step> behavior;

  bool walk = false;  // the animation flag "walk"
  float facing = 0;   // degrees about the vertical axis

  void Start() override;
  void Update() override;

 private:
  Vec3 from_;
  float elapsed_ = 0;
  std::size_t step_ = 0;
};

}  // namespace mc
