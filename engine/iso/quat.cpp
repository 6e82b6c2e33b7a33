// Rotations in three dimensions.
#include "engine/iso/quat.h"

#include <algorithm>

namespace mc {
namespace {
constexpr float kDeg = 3.14159265358979f / 180.f;

float Wrap360(float deg) {
  // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 on the next line.
  float d = std::fmod(deg, 360.f);
  if (d < 0) d += 360.f;
  // fmod of a value just below 0 can round up to exactly 360.
  return d >= 360.f ? 0.f : d;
}
}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  const float len = axis.Length();
  // A zero axis has no direction to divide by, so it yields no rotation instead of NaNs.
  if (len == 0) return Identity();
  const Vec3 a = axis / len;
  const float h = degrees * kDeg / 2;
  const float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Euler(float ex, float ey, float ez) {
  return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
}

// The right operand turns first, and swapping operands changes the result.
Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y,
          w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w,
          w * o.w - x * o.x - y * o.y - z * o.z};
}

// Holds only for a unit quaternion. A quarter turn about z takes (1, 0, 0) to (0, 1, 0).
Vec3 Quat::Rotate(Vec3 v) const {
  // v' = q v q*, written out.
  const Vec3 u{x, y, z};
  auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
  const Vec3 t = cross(u, v) * 2.f;
  return v + t * w + cross(u, t);
}

Vec3 Quat::eulerAngles() const {
  // The rotation matrix of Ry * Rx * Rz, read back.
  const float r02 = 2 * (x * z + w * y), r22 = 1 - 2 * (x * x + y * y);
  const float r10 = 2 * (x * y + w * z), r11 = 1 - 2 * (x * x + z * z);
  const float r12 = 2 * (y * z - w * x);
  const float r00 = 1 - 2 * (y * y + z * z), r20 = 2 * (x * z - w * y);
  // Rounding can push the sine just past 1, where asin returns NaN.
  const float sx = std::clamp(-r12, -1.f, 1.f);
  // asin stays within ±90 degrees, so Euler(100, 0, 0) reads back as the equal rotation (80, 180,
  // 180).
  const float ex = std::asin(sx);
  float ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // Near ±90 degrees of x the y and z turns share an axis, so y takes both: Euler(90, 30, 10)
    // gives (90, 20, 0).
    ey = std::atan2(-r20, r00);
    ez = 0;
  }
  return {Wrap360(ex / kDeg), Wrap360(ey / kDeg), Wrap360(ez / kDeg)};
}

}  // namespace mc
