#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float kTiny = 1e-12f;

Vec3 SafeInverse(Vec3 s) {
  auto inv = [](float v) { return std::fabs(v) > kTiny ? 1.0f / v : 0.0f; };
  return {inv(s.x), inv(s.y), inv(s.z)};
}
float Axis(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// A world direction in the object's local space (the inverse of its whole chain, no translation).
Vec3 InverseTransformVector(const Transform& t, Vec3 world) {
  Vec3 inParent = t.parent() ? InverseTransformVector(*t.parent(), world) : world;
  return Vec3::Scale(SafeInverse(t.localScale()), t.localRotation().Inverse() * inParent);
}

// A local surface normal in world space: normals follow the inverse transpose of the chain.
Vec3 NormalToWorld(const Transform& t, Vec3 n) {
  for (const Transform* p = &t; p; p = p->parent())
    n = p->localRotation() * Vec3::Scale(SafeInverse(p->localScale()), n);
  return n.Normalized();
}

// Entry of a ray (unit direction) into a sphere from outside; false when it starts inside.
bool SphereEntry(Vec3 o, Vec3 d, Vec3 c, float r, float& t) {
  Vec3 m = o - c;
  float b = Vec3::Dot(m, d);
  float cc = Vec3::Dot(m, m) - r * r;
  if (cc <= 0) return false;
  if (b > 0) return false;
  float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

bool Finish(const Ray& ray, float t, float maxDistance, Vec3 normal, const Collider& self, RaycastHit& hit) {
  if (!(t <= maxDistance)) return false;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  hit.normal = normal;
  hit.collider = Ref<Collider>(const_cast<Collider*>(&self));
  return true;
}

}  // namespace

bool Collider::IsHittable() const { return enabled && gameObject().activeInHierarchy(); }

Ref<Rigidbody> Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Transform& t = transform();
  Vec3 scale = t.lossyScale();
  if (std::fabs(scale.x * scale.y * scale.z) <= kTiny || ray.direction == Vec3{}) return false;
  // The world ray and its local image share the parameter: o + s e is the image of origin + s dir.
  Vec3 o = t.InverseTransformPoint(ray.origin);
  Vec3 e = InverseTransformVector(t, ray.direction);
  Vec3 half = Abs(size) * 0.5f;
  Vec3 lo = center - half, hi = center + half;
  float tNear = -std::numeric_limits<float>::infinity();
  float tFar = std::numeric_limits<float>::infinity();
  int axis = -1;
  float side = 0;
  for (int i = 0; i < 3; ++i) {
    float oi = Axis(o, i), ei = Axis(e, i), loi = Axis(lo, i), hii = Axis(hi, i);
    if (std::fabs(ei) < kTiny) {
      if (oi < loi || oi > hii) return false;
      continue;
    }
    float t1 = (loi - oi) / ei, t2 = (hii - oi) / ei;
    float tin = std::min(t1, t2), tout = std::max(t1, t2);
    if (tin > tNear) {
      tNear = tin;
      axis = i;
      side = ei > 0 ? -1.0f : 1.0f;  // entering through the low face looks towards -axis
    }
    tFar = std::min(tFar, tout);
  }
  if (axis < 0 || tNear > tFar || tNear < 0) return false;
  Vec3 n{axis == 0 ? side : 0.0f, axis == 1 ? side : 0.0f, axis == 2 ? side : 0.0f};
  return Finish(ray, tNear, maxDistance, NormalToWorld(t, n), *this, hit);
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Transform& t = transform();
  Vec3 s = Abs(t.lossyScale());
  float r = std::fabs(radius) * std::max({s.x, s.y, s.z});
  if (r <= kTiny || ray.direction == Vec3{}) return false;
  Vec3 c = t.TransformPoint(center);
  float d;
  if (!SphereEntry(ray.origin, ray.direction, c, r, d)) return false;
  return Finish(ray, d, maxDistance, (ray.GetPoint(d) - c).Normalized(), *this, hit);
}

bool CapsuleCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Transform& tr = transform();
  if (ray.direction == Vec3{}) return false;
  const int ax = static_cast<int>(direction);
  Vec3 s = Abs(tr.lossyScale());
  float radiusScale = ax == 0 ? std::max(s.y, s.z) : (ax == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
  float r = std::fabs(radius) * radiusScale;
  if (r <= kTiny) return false;
  float h = std::max(std::fabs(height) * Axis(s, ax), 2 * r);
  float half = h * 0.5f - r;
  Vec3 unit{ax == 0 ? 1.0f : 0.0f, ax == 1 ? 1.0f : 0.0f, ax == 2 ? 1.0f : 0.0f};
  Vec3 a = (tr.rotation() * unit).Normalized();
  Vec3 c = tr.TransformPoint(center);
  Vec3 p = c - a * half;
  const float len = 2 * half;
  const Vec3 o = ray.origin, d = ray.direction;

  auto closestOnSegment = [&](Vec3 x) { return p + a * std::clamp(Vec3::Dot(x - p, a), 0.0f, len); };
  Vec3 fromAxis = o - closestOnSegment(o);
  if (Vec3::Dot(fromAxis, fromAxis) <= r * r) return false;  // starts inside

  // The capsule is the union of the side of a cylinder and two end spheres: its entry is the
  // earliest entry into any of them.
  float best = std::numeric_limits<float>::infinity();
  float t;
  if (SphereEntry(o, d, p, r, t)) best = std::min(best, t);
  if (SphereEntry(o, d, p + a * len, r, t)) best = std::min(best, t);
  Vec3 m = o - p;
  Vec3 dp = d - a * Vec3::Dot(d, a), mp = m - a * Vec3::Dot(m, a);
  float A = Vec3::Dot(dp, dp), B = Vec3::Dot(mp, dp), C = Vec3::Dot(mp, mp) - r * r;
  if (A > kTiny) {
    float disc = B * B - A * C;
    if (disc >= 0) {
      t = (-B - std::sqrt(disc)) / A;
      float y = Vec3::Dot(m + d * t, a);
      if (t >= 0 && y >= 0 && y <= len) best = std::min(best, t);
    }
  }
  if (!std::isfinite(best)) return false;
  Vec3 at = ray.GetPoint(best);
  return Finish(ray, best, maxDistance, (at - closestOnSegment(at)).Normalized(), *this, hit);
}

}  // namespace engine
