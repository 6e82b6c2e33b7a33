// Breathing scale.
#include "game/ui/scale_object.h"

#include <cmath>

#include "engine/core/engine.h"

namespace mc {

// Scales the rest size by a sine of the accumulated time: amplitude 0.1 gives 1 to 1.1, or 0.9 to
// 1.1 with `negative`.
void ScaleObject::Update() {
  clock_ += Time::deltaTime();
  float s = amplitude * static_cast<float>(std::sin(clock_ * speed));
  if (!negative) s = std::fabs(s);
  gameObject()->localScale = rest_ * (1 + s);
}

}  // namespace mc
