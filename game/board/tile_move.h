// Flies any object to a target on a sideways arc, then runs a callback.
// Added at run time; collectibles, order rewards and tasks use it.
#pragma once
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/vec.h"

namespace mc {

class TileMove : public ComponentOf<TileMove> {
 public:
  static constexpr float kSpeed = 2;  // the flight speed, whatever is asked for
  float minScale = 0;

  // Shows the object and flies it to `target` (world position). The flight
  // takes 0.625 s of fixed steps; `callback` runs when it ends.
  void Move(Vec3 target, std::function<void()> callback, float maxScale, float speed);
  // The same flight with a given sideways swing (a fraction of the distance,
  // from -0.3 to 0.3) instead of a draw from the game's generator: flights
  // that only show something (a purchase) leave the game's draws alone.
  void MoveWithSwing(Vec3 target, float swing, std::function<void()> callback, float maxScale);
  // During the flight the target is asked again at every step: a flight to
  // a button that is laid out anew while it flies lands on the button.
  void Follow(std::function<Vec3()> target) { follow_ = std::move(target); }
  bool flying() const { return flying_; }

  void FixedUpdate() override;

 private:
  std::function<void()> callback_;
  std::function<Vec3()> follow_;
  Vec3 start_, target_;
  float swing_ = 0, maxScale_ = 0, p_ = 0;
  bool flying_ = false;
};

}  // namespace mc
