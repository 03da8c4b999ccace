#pragma once
// 4x4 matrices for the renderer, column-major as GL reads them. The engine's axes hold (see
// engine/core/Math.h): X right, Y up, Z forward, left-handed; a camera looks down its +Z, which
// is also the direction in which GL's normalised depth grows, so the projection needs no flip.

#include <array>
#include <cmath>

#include "engine/core/Math.h"

namespace render {

struct Mat4 {
  // m[column * 4 + row]
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 Identity() { return {}; }

  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }

  engine::Vec3 TransformPoint(engine::Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  engine::Vec3 TransformDirection(engine::Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
  }
  engine::Vec3 Translation() const { return {at(0, 3), at(1, 3), at(2, 3)}; }

  static Mat4 Translate(engine::Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  static Mat4 Scale(engine::Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
  }
  static Mat4 Rotate(engine::Quat q) {
    Mat4 r;
    engine::Vec3 x = q * engine::Vec3{1, 0, 0}, y = q * engine::Vec3{0, 1, 0}, z = q * engine::Vec3{0, 0, 1};
    r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
    r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
    r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
    return r;
  }
  // Translation * rotation * scale: how a transform places its local space in its parent's.
  static Mat4 Trs(engine::Vec3 t, engine::Quat q, engine::Vec3 s) {
    return Translate(t) * Rotate(q) * Scale(s);
  }

  // World to camera space for a camera at `position` turned by `rotation` (no scale).
  static Mat4 View(engine::Vec3 position, engine::Quat rotation) {
    return Rotate(rotation.Conjugate()) * Translate(-position);
  }
  // Camera space (+Z forward) to clip space; vertical field of view in degrees.
  static Mat4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    Mat4 r;
    const float f = 1.0f / std::tan(fovDegrees * 0.5f * engine::kDeg2Rad);
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    r.at(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    r.at(3, 2) = 1;
    return r;
  }

  // The inverse transpose of the upper 3x3, for normals (a 3x3 in a 4x4, the rest identity).
  Mat4 NormalMatrix() const {
    const float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    const float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    const float g = at(2, 0), h = at(2, 1), i = at(2, 2);
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Mat4 r;
    if (std::fabs(det) < 1e-20f) return r;
    const float k = 1.0f / det;
    // Transpose of the inverse = cofactor matrix / det.
    r.at(0, 0) = (e * i - f * h) * k, r.at(0, 1) = -(d * i - f * g) * k, r.at(0, 2) = (d * h - e * g) * k;
    r.at(1, 0) = -(b * i - c * h) * k, r.at(1, 1) = (a * i - c * g) * k, r.at(1, 2) = -(a * h - b * g) * k;
    r.at(2, 0) = (b * f - c * e) * k, r.at(2, 1) = -(a * f - c * d) * k, r.at(2, 2) = (a * e - b * d) * k;
    return r;
  }
};

}  // namespace render
