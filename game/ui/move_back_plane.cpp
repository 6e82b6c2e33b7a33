// Background drift.
#include "game/ui/move_back_plane.h"

#include "engine/core/engine.h"

namespace mc {

// Adds 0.5 units per second on both axes, about 0.71 along the diagonal.
void MoveBackPlane::Update() {
  gameObject()->localPosition += (Vec3::Down() + Vec3::Left()) * (0.5f * Time::deltaTime());
}

}  // namespace mc
