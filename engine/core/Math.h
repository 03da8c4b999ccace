#pragma once
// Small vector maths for the engine.
//
// Coordinates: Y is up, X is right, Z is forward (left-handed, as seen from a camera looking
// down +Z). Positions are in metres, angles in degrees wherever they are Euler angles.
// Euler angles (x, y, z) are applied in the order Z, then X, then Y about the parent's axes:
// q = qY * qX * qZ. A positive angle turns clockwise when looking along the axis towards
// the origin (the left-hand rule).

#include <algorithm>
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }

  static Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  float Length() const { return std::sqrt(Dot(*this, *this)); }
  Vec3 Normalized() const {
    float l = Length();
    return l > 1e-12f ? *this / l : Vec3{};
  }
  static Vec3 One() { return {1, 1, 1}; }
  static Vec3 Up() { return {0, 1, 0}; }
  static Vec3 Forward() { return {0, 0, 1}; }
  static Vec3 Right() { return {1, 0, 0}; }
};
inline Vec3 operator*(float s, Vec3 v) { return v * s; }

// RGBA colour, each channel 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  static Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static Color White() { return {1, 1, 1, 1}; }
  static Color Clear() { return {0, 0, 0, 0}; }
};

// Unit quaternion (x, y, z, w).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  friend bool operator==(const Quat&, const Quat&) = default;
  static Quat Identity() { return {}; }

  Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
  }
  Quat Conjugate() const { return {-x, -y, -z, w}; }
  Quat Inverse() const { return Conjugate(); }

  static float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  Quat Normalized() const {
    float l = std::sqrt(Dot(*this, *this));
    return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Identity();
  }

  static Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  // See the header comment: Z first, then X, then Y.
  static Quat Euler(float ex, float ey, float ez) {
    return AngleAxis(ey, Vec3::Up()) * AngleAxis(ex, Vec3::Right()) * AngleAxis(ez, Vec3::Forward());
  }
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }

  // Euler angles in degrees, each in [0, 360), that Euler() turns back into this rotation.
  Vec3 EulerAngles() const;

  // Angle in degrees between two rotations (0..180). Measured from the sine and cosine of the
  // half angle, so that it stays exact near 0 where acos loses its precision.
  static float Angle(const Quat& a, const Quat& b) {
    Quat d = a.Normalized().Conjugate() * b.Normalized();
    float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(s, std::fabs(d.w)) * kRad2Deg;
  }

  // Spherical interpolation along the shorter arc; t is not clamped so overshooting eases work.
  static Quat SlerpUnclamped(Quat a, Quat b, float t);
  static Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, std::clamp(t, 0.f, 1.f)); }
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace engine
