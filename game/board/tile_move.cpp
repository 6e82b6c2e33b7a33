// Fly-to-target on a sideways arc, paced by fixed steps.
#include "game/board/tile_move.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/random.h"

namespace mc {

// Carries an object to its target in fixed steps and then runs the callback once. Move draws a
// random swing and starts the flight through MoveWithSwing, which resets the progress p_.
// FixedUpdate places the object on the straight line plus a sideways sine offset that is 0 at both
// ends, until p_ reaches 1.
void TileMove::Move(Vec3 target, std::function<void()> callback, float maxScale, float) {
  const float d = Vec3::Distance(gameObject()->position(), target);
  const float swing = Random::Range(-0.3f * d, 0.3f * d);
  MoveWithSwing(target, d > 0 ? swing / d : 0, std::move(callback), maxScale);
  swing_ = swing;  // as drawn, not through the fraction: the arc stays bit for bit
}

void TileMove::MoveWithSwing(Vec3 target, float swing, std::function<void()> callback, float maxScale) {
  gameObject()->SetActive(true);
  start_ = gameObject()->position();
  target_ = target;
  swing_ = std::clamp(swing, -0.3f, 0.3f) * Vec3::Distance(start_, target_);
  maxScale_ = maxScale;
  callback_ = std::move(callback);
  p_ = 0;
  flying_ = true;
}

void TileMove::FixedUpdate() {
  if (!flying_) return;
  if (p_ >= 1) {
    flying_ = false;
    // Emptied before the call, so a callback that starts a new flight keeps the callback it sets.
    auto cb = std::move(callback_);
    callback_ = nullptr;
    if (cb) cb();
    return;
  }
  if (follow_) target_ = follow_();
  const float arc = std::sin(std::numbers::pi_v<float> * p_);
  gameObject()->SetPosition(start_ + (target_ - start_) * p_ + Vec3::Right() * (arc * swing_));
  float s = std::max(1 + arc * maxScale_, minScale);
  gameObject()->localScale = {s, s, 1};
  p_ += Time::fixedDeltaTime * kSpeed * 0.8f;
}

}  // namespace mc
