// Bobbing motion.
#include "game/ui/float_object.h"

#include <cmath>

#include "engine/core/engine.h"

namespace mc {

// Each frame sets the position afresh from the stored start and a sine of elapsed time, so errors
// never add up.
void FloatObject::Update() {
  clock_ += Time::deltaTime();
  float s = static_cast<float>(std::sin(offset + clock_ * speed));
  gameObject()->localPosition = start_ + Vec3::Up() * (s * static_cast<float>(delta));
}

}  // namespace mc
