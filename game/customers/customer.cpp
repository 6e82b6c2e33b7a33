// Walking figure.
#include "game/customers/customer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"

namespace mc {

void Customer::Start() {
  from_ = gameObject()->localPosition;
  elapsed_ = 0;
  step_ = 0;
}

void Customer::Update() {
  if (step_ >= behavior.size()) {
    walk = false;
    return;
  }
  const Step& s = behavior[step_];
  const float t = s.time > 0 ? std::min(elapsed_ / s.time, 1.0f) : 1.0f;
  walk = t < 1;
  gameObject()->localPosition = from_ + (s.pos - from_) * t;
  facing += (s.rotation - facing) * 0.1f;
  // Seen from the tilted camera a figure facing left is its mirror image.
  const float side = std::cos(facing * std::numbers::pi_v<float> / 180);
  Vec3& scale = gameObject()->localScale;
  if ((side < 0) != (scale.x < 0)) scale.x = -scale.x;
  elapsed_ += Time::deltaTime();
  if (elapsed_ > s.time + s.delay) {
    // Past its walk time the step has arrived, whatever the last frame's fraction.
    gameObject()->localPosition = s.pos;
    from_ = s.pos;
    elapsed_ = 0;
    ++step_;
  }
}

}  // namespace mc
