#include "engine/core/Math.h"

namespace engine {

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}
}  // namespace

Vec3 Quat::EulerAngles() const {
  // For q = qY * qX * qZ with half angles a = y/2, c = z/2 and x in [-90, 90]:
  //   w + x = P cos(a - c),  y - z = P sin(a - c),  P = cos(x/2) + sin(x/2)
  //   w - x = M cos(a + c),  y + z = M sin(a + c),  M = cos(x/2) - sin(x/2)
  // which stays well conditioned near the gimbal lock at x = +-90 (where M or P vanishes, and
  // with it the influence of a + c or a - c on the rotation). Negating q moves both half-angle
  // sums by 180 degrees and so leaves y and z unchanged.
  Quat q = Normalized();
  float p = std::sqrt((q.w + q.x) * (q.w + q.x) + (q.y - q.z) * (q.y - q.z));
  float m = std::sqrt((q.w - q.x) * (q.w - q.x) + (q.y + q.z) * (q.y + q.z));
  float ex = 2.0f * std::atan2(p - m, p + m);
  float diff = std::atan2(q.y - q.z, q.w + q.x);
  float sum = std::atan2(q.y + q.z, q.w - q.x);
  // Gimbal lock: only one of the two sums matters; fold the whole turn into Y.
  constexpr float kLocked = 1e-6f;
  if (m < kLocked) sum = diff;
  if (p < kLocked) diff = sum;
  float ey = sum + diff, ez = sum - diff;
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float theta = std::acos(std::min(d, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

}  // namespace engine
