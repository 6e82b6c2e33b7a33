// Passer-by movement.
#include "game/board/move_ambient_object.h"

#include <cmath>

#include "engine/core/engine.h"

namespace mc {

// Derives position and picture from the elapsed clock instead of adding up steps, so uneven frames
// cause no drift.
void MoveAmbientObject::Start() { gameObject()->localPosition = from; }

void MoveAmbientObject::Update() {
  clock_ += Time::deltaTime();
  if (clock_ >= time) {
    GameObject::Destroy(gameObject());
    return;
  }
  gameObject()->localPosition = from + (to - from) * (time > 0 ? clock_ / time : 1.0f);
  if (image && !frames.empty()) {
    // The frames loop: with 8 frames at 24 fps, 0.5 seconds gives 12 % 8, frame 4.
    auto i = static_cast<std::size_t>(std::floor(clock_ * fps)) % frames.size();
    image->sprite = frames[i];
  }
}

}  // namespace mc
