// Floodlight sweep.
#include "game/ui/floodlight.h"

#include <cmath>

#include "engine/core/engine.h"

namespace mc {

// Each frame sets the angle from a sine of elapsed time; one full sweep takes about 12.6 seconds.
void Floodlight::Update() {
  clock_ += Time::deltaTime();
  gameObject()->localRotation = 10.0f * static_cast<float>(std::sin(offset + clock_ * 0.5));
}

}  // namespace mc
