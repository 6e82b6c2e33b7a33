// Rotations in three dimensions, for the objects of an isometric location that
// turn about their height axis and tilt towards the viewer.
#pragma once
#include <cmath>

#include "engine/core/vec.h"

namespace mc {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static Quat Identity() { return {}; }
  // Degrees about an axis (normalised here).
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Unity's order: about z, then x, then y (degrees).
  static Quat Euler(float ex, float ey, float ez);
  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
  Quat operator*(const Quat& o) const;
  Vec3 Rotate(Vec3 v) const;
  bool operator==(const Quat&) const = default;
};

}  // namespace mc
