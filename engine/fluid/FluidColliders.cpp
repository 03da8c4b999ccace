#include "engine/fluid/FluidColliders.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"
#include "engine/fluid/FluidSolver.h"

namespace engine {

namespace {

float& Axis(Vec3& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Scale across the local Y axis (radii) and along it (heights) of a surface of revolution.
float RadialScale(Vec3 s) { return std::max(std::fabs(s.x), std::fabs(s.z)); }
float AxialScale(Vec3 s) { return std::fabs(s.y); }
float MaxScale(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

// A shell's point (s, y) past an end of a wall, pushed out of the rounded rim around that end
// (endS, endY) to `reach`; (nus, nuy) is the wall's inner normal, taken for a point on the rim's
// very centre, to the side `sd` gives. True on contact, with the contact's normal in (ns, ny).
bool RoundRim(float endS, float endY, float reach, float sd, float nus, float nuy, float& s, float& y, float& ns,
              float& ny) {
  float qs = s - endS, qy = y - endY;
  const float d = std::sqrt(qs * qs + qy * qy);
  if (!(d < reach)) return false;
  if (d > 1e-9f) {
    qs /= d;
    qy /= d;
  } else {
    const float side = sd >= 0 ? 1.0f : -1.0f;
    qs = nus * side;
    qy = nuy * side;
  }
  s = endS + qs * reach;
  y = endY + qy * reach;
  ns = qs;
  ny = qy;
  return true;
}

// A shell's point pushed across the axis: it carries on in the opposite half-plane.
void CrossAxis(float& s, float& ns, float& sign) {
  if (s < 0) {
    s = -s;
    ns = -ns;
    sign = -sign;
  }
}

// From a shell's meridian half-plane back to the local frame: the point (s, y) and the normal
// (ns, ny) in the half-plane through `p` (`axial` its distance from the axis; `sign` -1 once it
// crossed to the opposite one).
void FromMeridian(Vec3& p, float axial, float sign, float s, float y, float ns, float ny, Vec3& normal) {
  float ex = 1, ez = 0;
  if (axial > 1e-9f) {
    ex = p.x / axial;
    ez = p.z / axial;
  }
  ex *= sign;
  ez *= sign;
  p = {ex * s, y, ez * s};
  normal = Vec3{ex * ns, ny, ez * ns}.Normalized();
}

}  // namespace

FluidPose FluidPose::Lerp(const FluidPose& a, const FluidPose& b, float t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return {Vec3::Lerp(a.position, b.position, t), Quat::Slerp(a.rotation, b.rotation, t)};
}

FluidFrame FluidFrame::Of(const FluidPose& pose) {
  const Quat q = pose.rotation;
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  FluidFrame f;
  f.position = pose.position;
  f.row[0] = {1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)};
  f.row[1] = {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)};
  f.row[2] = {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)};
  return f;
}

// ---------------------------------------------------------------- base

void FluidCollider::OnEnable() { FluidSolver::Of(world()).Add(*this); }

void FluidCollider::OnDisable() {
  if (FluidSolver* solver = FluidSolver::Find(world())) solver->Remove(*this);
}

void FluidCollider::Validate() { CheckField("friction", friction, 0, 0.3f); }

void FluidCollider::Warn(const char* field, const std::string& value, const std::string& used) {
  std::string text = ShortTypeName(typeid(*this));
  text += " on '";
  text += name();
  text += "': field '";
  text += field;
  text += "' is ";
  text += value;
  text += "; using ";
  text += used;
  world().log().Write(LogLevel::Warning, text);
}

void FluidCollider::CheckField(const char* field, float& value, float min, float fallback) {
  if (std::isfinite(value) && value >= min) return;
  Warn(field, std::to_string(value), std::to_string(fallback));
  value = fallback;
}

void FluidCollider::CheckField(const char* field, Vec3& value, float min, Vec3 fallback) {
  if (Finite(value) && value.x >= min && value.y >= min && value.z >= min) return;
  auto text = [](Vec3 v) {
    std::string t = "[";
    t += std::to_string(v.x);
    t += ", ";
    t += std::to_string(v.y);
    t += ", ";
    t += std::to_string(v.z);
    t += "]";
    return t;
  };
  Warn(field, text(value), text(fallback));
  value = fallback;
}

// ---------------------------------------------------------------- plane

bool FluidColliderPlane::Project(const FluidStart&, Vec3& p, float r, Vec3& normal) const {
  if (p.y >= r) return false;
  p.y = r;
  normal = Vec3::Up();
  return true;
}

// ---------------------------------------------------------------- box

void FluidColliderBox::Validate() {
  FluidCollider::Validate();
  CheckField("center", center, -1e30f, Vec3{});
  CheckField("size", size, 0, Vec3::One());
}

bool FluidColliderBox::Prepare(Vec3 scale) {
  c_ = Vec3::Scale(center, scale);
  half_ = Vec3::Scale(size, {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) * 0.5f;
  return Finite(c_) && Finite(half_) && half_.x >= 0 && half_.y >= 0 && half_.z >= 0;
}

float FluidColliderBox::Reach() const { return c_.Length() + half_.Length(); }

bool FluidColliderBox::Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const {
  Vec3 d = p - c_;
  Vec3 e = half_ + Vec3{r, r, r};
  if (std::fabs(d.x) >= e.x || std::fabs(d.y) >= e.y || std::fabs(d.z) >= e.z) return false;
  // Leave through the face it came in by (where the start of the step was furthest outside);
  // a particle that was already inside leaves by the nearest face.
  Vec3 d0 = from.Local() - c_;
  int axis = -1;
  float sign = 1;
  float best = 0;
  for (int a = 0; a < 3; ++a) {
    float out = std::fabs(Axis(d0, a)) - Axis(e, a);
    if (out > best) {
      best = out;
      axis = a;
      sign = Axis(d0, a) >= 0 ? 1.0f : -1.0f;
    }
  }
  if (axis < 0) {
    float least = 0;
    for (int a = 0; a < 3; ++a) {
      float depth = Axis(e, a) - std::fabs(Axis(d, a));
      if (axis < 0 || depth < least) {
        least = depth;
        axis = a;
        sign = Axis(d, a) >= 0 ? 1.0f : -1.0f;
      }
    }
  }
  Axis(d, axis) = sign * Axis(e, axis);
  p = c_ + d;
  normal = {};
  Axis(normal, axis) = sign;
  return true;
}

// ---------------------------------------------------------------- sphere

void FluidColliderSphere::Validate() {
  FluidCollider::Validate();
  CheckField("center", center, -1e30f, Vec3{});
  CheckField("radius", radius, 0, 0.5f);
}

bool FluidColliderSphere::Prepare(Vec3 scale) {
  c_ = Vec3::Scale(center, scale);
  r_ = radius * MaxScale(scale);
  return Finite(c_) && std::isfinite(r_) && r_ >= 0;
}

float FluidColliderSphere::Reach() const { return c_.Length() + r_; }

bool FluidColliderSphere::Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const {
  Vec3 d = p - c_;
  float reach = r_ + r;
  float len2 = Vec3::Dot(d, d);
  if (len2 >= reach * reach) return false;
  float len = std::sqrt(len2);
  Vec3 dir;
  if (len > 1e-9f) {
    dir = d / len;
  } else {
    // At the very centre: leave towards where it came from, or up.
    dir = (from.Local() - c_).Normalized();
    if (dir == Vec3{}) dir = Vec3::Up();
  }
  p = c_ + dir * reach;
  normal = dir;
  return true;
}

// ---------------------------------------------------------------- shells

float FluidShellProfile::Reach() const {
  float reach = 0;
  for (int i = 0; i < count; ++i) reach = std::max(reach, std::hypot(points[i].s, points[i].y));
  return reach + halfThickness;
}

bool FluidShellProfile::Finish() {
  segmentCount_ = 0;
  if (!std::isfinite(halfThickness) || halfThickness < 0) return false;
  for (int k = 0; k + 1 < count; ++k) {
    Point a = points[k], b = points[k + 1];
    if (!std::isfinite(a.s) || !std::isfinite(a.y) || !std::isfinite(b.s) || !std::isfinite(b.y))
      return false;
    float ds = b.s - a.s, dy = b.y - a.y;
    float len = std::sqrt(ds * ds + dy * dy);
    if (len < 1e-9f) continue;
    segments_[segmentCount_++] = {a,
                                  b,
                                  ds / len,
                                  dy / len,
                                  len,
                                  std::min(a.s, b.s),
                                  std::max(a.s, b.s),
                                  std::min(a.y, b.y),
                                  std::max(a.y, b.y),
                                  -dy / len,
                                  ds / len};
  }
  if (segmentCount_ == 0) return false;
  // The segments run end to end, so the heights they span join into one range.
  yLo_ = segments_[0].yMin;
  yHi_ = segments_[0].yMax;
  for (int k = 1; k < segmentCount_; ++k) {
    yLo_ = std::min(yLo_, segments_[k].yMin);
    yHi_ = std::max(yHi_, segments_[k].yMax);
  }
  return true;
}

bool FluidShellProfile::Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const {
  // Work in the meridian half-plane through the particle: (distance from the axis, height).
  // The nearest point of a surface of revolution lies in that half-plane, so distances there
  // are exact.
  const float reach = r + halfThickness;
  float y = p.y;
  // Further than this from a wall, the particle neither touches it nor can have crossed it
  // since the start of the step.
  const float near = reach + from.travel();
  // Above or below every wall (liquid in a bottle under a funnel): no wall is looked at below,
  // so there is no need for the distance from the axis either.
  if (y < yLo_ - near || y > yHi_ + near) return false;
  const float axial = std::sqrt(p.x * p.x + p.z * p.z);
  float s = axial;
  bool hit = false, started = false;
  float ns = 0, ny = 0;
  float s0 = 0, y0 = 0;
  float sign = 1;  // -1 once pushed across the axis into the opposite half-plane
  for (int k = 0; k < segmentCount_; ++k) {
    const Segment& g = segments_[k];
    if (s < g.sMin - near || s > g.sMax + near || y < g.yMin - near || y > g.yMax + near) continue;
    const float nus = g.nus, nuy = g.nuy;
    const float rs = s - g.a.s, ry = y - g.a.y;
    const float u = rs * g.ts + ry * g.ty;
    const float sd = rs * nus + ry * nuy;
    if (u >= 0 && u <= g.len) {
      // Along the wall: keep the particle on the side it started the step on, however far it
      // got, so nothing tunnels through a thin wall.
      if (!started) {
        const Vec3 f = from.Local();
        s0 = from.Axial();
        y0 = f.y;
        started = true;
      }
      const float r0s = s0 - g.a.s, r0y = y0 - g.a.y;
      const float u0 = r0s * g.ts + r0y * g.ty;
      const float sd0 = r0s * nus + r0y * nuy;
      const bool startedAlong = u0 >= -reach && u0 <= g.len + reach;
      const float side = (startedAlong ? sd0 : sd) >= 0 ? 1.0f : -1.0f;
      if (side * sd < reach) {
        const float shift = side * reach - sd;
        s += nus * shift;
        y += nuy * shift;
        ns = nus * side;
        ny = nuy * side;
        hit = true;
      }
    } else {
      // Past an end of the wall: the rounded rim.
      const Point& end = u < 0 ? g.a : g.b;
      hit = RoundRim(end.s, end.y, reach, sd, nus, nuy, s, y, ns, ny) || hit;
    }
    CrossAxis(s, ns, sign);
  }
  if (!hit) return false;
  FromMeridian(p, axial, sign, s, y, ns, ny, normal);
  return true;
}

void FluidColliderFunnel::Validate() {
  FluidCollider::Validate();
  CheckField("topRadius", topRadius, 1e-4f, 0.05f);
  CheckField("spoutRadius", spoutRadius, 0, 0.01f);
  CheckField("height", height, 1e-4f, 0.06f);
  CheckField("spoutLength", spoutLength, 0, 0.0f);
  CheckField("wallThickness", wallThickness, 0, 0.002f);
}

bool FluidColliderFunnel::Prepare(Vec3 scale) {
  float rs = RadialScale(scale), ys = AxialScale(scale);
  shell_.count = 0;
  shell_.points[shell_.count++] = {spoutRadius * rs, 0};
  if (spoutLength > 0) shell_.points[shell_.count++] = {spoutRadius * rs, spoutLength * ys};
  shell_.points[shell_.count++] = {topRadius * rs, (std::max(0.0f, spoutLength) + height) * ys};
  shell_.halfThickness = 0.5f * wallThickness * std::min(rs, ys);
  for (int i = 0; i < shell_.count; ++i)
    if (!(shell_.points[i].s >= 0)) return false;
  return shell_.Finish();
}

void FluidColliderCup::Validate() {
  FluidCollider::Validate();
  CheckField("radius", radius, 1e-4f, 0.03f);
  CheckField("height", height, 1e-4f, 0.08f);
  CheckField("wallThickness", wallThickness, 0, 0.002f);
}

bool FluidColliderCup::Prepare(Vec3 scale) {
  float rs = RadialScale(scale), ys = AxialScale(scale);
  shell_.count = 3;
  shell_.points[0] = {0, 0};
  shell_.points[1] = {radius * rs, 0};
  shell_.points[2] = {radius * rs, height * ys};
  shell_.halfThickness = 0.5f * wallThickness * std::min(rs, ys);
  upright_ = false;
  if (!(shell_.points[2].s > 0 && shell_.Finish())) return false;
  r_ = shell_.points[1].s;
  h_ = shell_.points[2].y;
  const FluidShellProfile::Segment* g = shell_.segments_;
  upright_ = shell_.segmentCount_ == 2 && g[0].ts == 1 && g[0].ty == 0 && g[0].len == r_ && g[0].nuy == 1 &&
             g[1].ts == 0 && g[1].ty == 1 && g[1].len == h_ && g[1].nus == -1 && g[1].nuy == 0;
  return true;
}

bool FluidColliderCup::Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const {
  if (!upright_) return shell_.Project(from, p, r, normal);
  // FluidShellProfile::Project with the floor (0, 0)-(R, 0) and the side (R, 0)-(R, H) put in:
  // a product by 1 or a sum with a zero left out only where it cannot change the value.
  const float R = r_, H = h_;
  const float reach = r + shell_.halfThickness;
  const float near = reach + from.travel();
  float y = p.y;
  if (y < 0.0f - near || y > H + near) return false;
  const float axial = std::sqrt(p.x * p.x + p.z * p.z);
  float s = axial;
  bool hit = false, started = false;
  float ns = 0, ny = 0;
  float s0 = 0, y0 = 0;
  float sign = 1;
  // The floor: along it is the distance from the axis, its inner side is up.
  if (!(s < 0.0f - near || s > R + near || y < 0.0f - near || y > 0.0f + near)) {
    const float sd = y;
    if (s >= 0 && s <= R) {
      s0 = from.Axial();
      y0 = from.Local().y;
      started = true;
      const bool startedAlong = s0 >= -reach && s0 <= R + reach;
      const float side = (startedAlong ? y0 : sd) >= 0 ? 1.0f : -1.0f;
      if (side * sd < reach) {
        y += side * reach - sd;
        ns = -0.0f * side;
        ny = side;
        hit = true;
      }
    } else {  // past its outer end: the rounded corner
      hit = RoundRim(R, 0.0f, reach, sd, -0.0f, 1.0f, s, y, ns, ny) || hit;
    }
    CrossAxis(s, ns, sign);
  }
  // The side: along it is the height, its inner side faces the axis.
  if (!(s < R - near || s > R + near || y < 0.0f - near || y > H + near)) {
    const float sd = -(s - R);
    if (y >= 0 && y <= H) {
      if (!started) {
        s0 = from.Axial();
        y0 = from.Local().y;
      }
      const bool startedAlong = y0 >= -reach && y0 <= H + reach;
      const float side = (startedAlong ? -(s0 - R) : sd) >= 0 ? 1.0f : -1.0f;
      if (side * sd < reach) {
        const float shift = side * reach - sd;
        s -= shift;
        y += 0.0f * shift;
        ns = -side;
        ny = 0.0f * side;
        hit = true;
      }
    } else {  // past an end: the rim at the top, the corner at the bottom
      hit = RoundRim(R, y < 0 ? 0.0f : H, reach, sd, -1.0f, 0.0f, s, y, ns, ny) || hit;
    }
    CrossAxis(s, ns, sign);
  }
  if (!hit) return false;
  FromMeridian(p, axial, sign, s, y, ns, ny, normal);
  return true;
}

SILLAGE_CLONES int FluidColliderCup::Project4(fluid_lanes::F4 (&p)[3], fluid_lanes::F4 s0, fluid_lanes::F4 y0,
                               fluid_lanes::F4 r, fluid_lanes::F4 travel, fluid_lanes::F4 (&normal)[3]) const {
  return Lanes<true>(p, s0, y0, r, travel, normal);
}

SILLAGE_CLONES int FluidColliderCup::Touches4(fluid_lanes::F4 (&p)[3], fluid_lanes::F4 s0, fluid_lanes::F4 y0,
                               fluid_lanes::F4 r, fluid_lanes::F4 travel) const {
  fluid_lanes::F4 normal[3];
  return Lanes<false>(p, s0, y0, r, travel, normal);
}

template <bool kMove>
int FluidColliderCup::Lanes(fluid_lanes::F4 (&p)[3], fluid_lanes::F4 s0, fluid_lanes::F4 y0, fluid_lanes::F4 r,
                            fluid_lanes::F4 travel, fluid_lanes::F4 (&normal)[3]) const {
  using fluid_lanes::B4;
  using fluid_lanes::F4;
  if (!upright_) return -1;
  // Project's steps, a comparison become a mask and a branch a choice of lanes.
  const F4 zero = F4::All(0), one = F4::All(1), minusOne = F4::All(-1), minusZero = F4::All(-0.0f);
  const F4 R = F4::All(r_), H = F4::All(h_);
  const F4 reach = r + F4::All(shell_.halfThickness);
  const F4 near = reach + travel;
  F4 y = p[1];
  const B4 level = ~(Lt(y, zero - near) | Gt(y, H + near));
  if (level.Bits() == 0) return 0;
  const F4 axial = Sqrt(p[0] * p[0] + p[2] * p[2]);
  F4 s = axial;
  // The floor.
  const B4 floorNear = level & ~(Lt(s, zero - near) | Gt(s, R + near) | Lt(y, zero - near) | Gt(y, zero + near));
  const B4 floorAlong = floorNear & Ge(s, zero) & Le(s, R);
  if ((floorNear & ~floorAlong).Bits() != 0) return -1;
  const B4 floorStarted = Ge(s0, -reach) & Le(s0, R + reach);
  const F4 floorSide = Select(Ge(Select(floorStarted, y0, y), zero), one, minusOne);
  const B4 floorHit = floorAlong & Lt(floorSide * y, reach);
  y = Select(floorHit, y + (floorSide * reach - y), y);
  F4 ns = Select(floorHit, minusZero * floorSide, zero);
  F4 ny = Select(floorHit, floorSide, zero);
  // The side.
  const F4 sd = -(s - R);
  const B4 sideNear = level & ~(Lt(s, R - near) | Gt(s, R + near) | Lt(y, zero - near) | Gt(y, H + near));
  const B4 sideAlong = sideNear & Ge(y, zero) & Le(y, H);
  if ((sideNear & ~sideAlong).Bits() != 0) return -1;
  const B4 sideStarted = Ge(y0, -reach) & Le(y0, H + reach);
  const F4 side = Select(Ge(Select(sideStarted, -(s0 - R), sd), zero), one, minusOne);
  const B4 sideHit = sideAlong & Lt(side * sd, reach);
  const F4 shift = side * reach - sd;
  s = Select(sideHit, s - shift, s);
  y = Select(sideHit, y + zero * shift, y);
  ns = Select(sideHit, -side, ns);
  ny = Select(sideHit, zero * side, ny);
  if ((sideHit & Lt(s, zero)).Bits() != 0) return -1;
  const B4 hit = floorHit | sideHit;
  const int bits = hit.Bits();
  if (!kMove || bits == 0) return bits;
  const B4 off = Gt(axial, F4::All(1e-9f));
  const F4 ex = Select(off, p[0] / axial, one), ez = Select(off, p[2] / axial, zero);
  p[0] = Select(hit, ex * s, p[0]);
  p[1] = Select(hit, y, p[1]);
  p[2] = Select(hit, ez * s, p[2]);
  const F4 nx = ex * ns, nz = ez * ns;
  const F4 len = Sqrt(nx * nx + ny * ny + nz * nz);
  const B4 unit = Gt(len, F4::All(1e-12f));
  normal[0] = Select(hit, Select(unit, nx / len, zero), normal[0]);
  normal[1] = Select(hit, Select(unit, ny / len, zero), normal[1]);
  normal[2] = Select(hit, Select(unit, nz / len, zero), normal[2]);
  return bits;
}

bool FluidColliderCup::Contains(Vec3 world) const {
  const Transform& t = transform();
  Vec3 scale = t.lossyScale();
  float rs = RadialScale(scale), ys = AxialScale(scale);
  float half = 0.5f * wallThickness * std::min(rs, ys);
  Vec3 l = t.rotation().Conjugate() * (world - t.position());
  float s = std::sqrt(l.x * l.x + l.z * l.z);
  return s <= radius * rs - half && l.y >= half && l.y <= height * ys;
}

}  // namespace engine
