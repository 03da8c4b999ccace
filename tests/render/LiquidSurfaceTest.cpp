// The liquid's surface over its particles, on the CPU (no GL).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "render/LiquidSurface.h"

namespace {

using engine::Color;
using engine::Vec3;
using render::LiquidParticle;
using render::LiquidSurface;
using render::LiquidVessel;

constexpr float kRadius = 0.005f;
constexpr Color kPink{0.9f, 0.4f, 0.6f, 1};

// Six times the signed volume with the procedural meshes' front-face winding: positive when the
// surface faces outwards.
double WindingVolume(const LiquidSurface& s) {
  double v = 0;
  const auto& vs = s.vertices();
  const auto& is = s.indices();
  for (std::size_t t = 0; t + 2 < is.size(); t += 3)
    v -= Vec3::Dot(vs[is[t]].position, Vec3::Cross(vs[is[t + 1]].position, vs[is[t + 2]].position));
  return v;
}

// Every edge is crossed as often one way as the other: the surface is closed, without holes or
// triangles turned inside out. (Where two sheets of the surface touch in one cell, an edge may
// be shared by two pairs of triangles.)
bool Closed(const LiquidSurface& s) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
  const auto& is = s.indices();
  for (std::size_t t = 0; t + 2 < is.size(); t += 3)
    for (int k = 0; k < 3; ++k) ++edges[{is[t + k], is[t + (k + 1) % 3]}];
  for (const auto& [e, n] : edges) {
    auto back = edges.find({e.second, e.first});
    if (back == edges.end() || back->second != n) return false;
  }
  return !edges.empty();
}

TEST(LiquidSurface, NothingToDrawGivesAnEmptySurface) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<LiquidParticle> one{{{0, 0, 0}, kPink}};
  const struct {
    const char* what;
    std::vector<LiquidParticle> particles;
    float radius;
  } cases[] = {
      {"no particles", {}, kRadius},
      {"a radius of zero", one, 0},
      {"a negative radius", one, -kRadius},
      {"a radius that is not a number", one, nan},
      {"only particles that are not finite", {{{nan, 0, 0}, kPink}, {{0, INFINITY, 0}, kPink}}, kRadius},
  };
  LiquidSurface s;
  for (const auto& c : cases) {
    // Built once with something first, so that a surface left over from the last frame shows.
    s.Build(one, kRadius, {});
    ASSERT_FALSE(s.empty());
    s.Build(c.particles, c.radius, {});
    EXPECT_TRUE(s.empty()) << c.what;
    EXPECT_TRUE(s.vertices().empty()) << c.what;
  }
}

TEST(LiquidSurface, NoLiquidInViewLetsTheLastSurfacesBuffersGo) {
  // Between levels there is no liquid: what the last pour needed is not held on to.
  LiquidSurface s;
  s.Build({{{0, 1, 0}, kPink}, {{0.01f, 1, 0}, kPink}, {{0.5f, -0.2f, 2}, kPink}}, kRadius, {});
  ASSERT_GT(s.vertices().capacity(), 0u);
  s.Build({}, kRadius, {});
  EXPECT_EQ(s.vertices().capacity(), 0u);
  EXPECT_EQ(s.indices().capacity(), 0u);
}

TEST(LiquidSurface, OneParticleIsAClosedDropAroundIt) {
  const Vec3 at{0.3f, 1.1f, -0.2f};
  LiquidSurface s;
  s.Build({{at, kPink}}, kRadius, {});
  ASSERT_FALSE(s.empty());
  EXPECT_TRUE(Closed(s));
  EXPECT_GT(WindingVolume(s), 0);
  for (const auto& v : s.vertices()) {
    const float d = (v.position - at).Length();
    EXPECT_GT(d, 0.5f * kRadius);
    EXPECT_LT(d, LiquidSurface::kReach * kRadius);
    // Normals point away from the particle, and the colour is its own.
    EXPECT_GT(Vec3::Dot(v.normal, (v.position - at).Normalized()), 0.8f);
    EXPECT_NEAR(v.color.g, kPink.g, 1e-4f);
  }
}

// A heap of particles in a cup, as the fluid solver leaves them, with a drop falling in above.
std::vector<LiquidParticle> Heap(const LiquidVessel& v, int layers) {
  std::vector<LiquidParticle> ps;
  for (int y = 0; y < layers; ++y)
    for (int x = -2; x <= 2; ++x)
      for (int z = -1; z <= 1; ++z)
        ps.push_back({v.origin + Vec3{x * 2.0f * kRadius, v.base + kRadius + y * 2.0f * kRadius + (x & 1) * 0.3f * kRadius,
                                      z * 2.0f * kRadius},
                      x < 0 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1}});
  return ps;
}

TEST(LiquidSurface, WhatACupHoldsIsAPoolInsideItsWallWithAFlatTop) {
  LiquidVessel cup;
  cup.origin = {0.1f, 0.8f, 0};
  cup.halfX = 0.03f;
  cup.halfZ = 0.02f;
  cup.base = 0.003f;
  cup.rim = 0.12f;
  cup.squareness = 4;
  const struct {
    const char* what;
    engine::Quat rotation;
  } poses[] = {{"upright", engine::Quat::Identity()},
               {"turned about its axis", engine::Quat::Euler(0, 40, 0)}};
  LiquidSurface s;
  for (const auto& pose : poses) {
    LiquidVessel v = cup;
    v.rotation = pose.rotation;
    auto ps = Heap(v, 4);
    for (auto& p : ps) p.position = v.origin + v.rotation * (p.position - v.origin);
    s.Build(ps, kRadius, {v});
    ASSERT_FALSE(s.empty()) << pose.what;
    EXPECT_TRUE(Closed(s)) << pose.what;
    EXPECT_GT(WindingVolume(s), 0) << pose.what;
    float topLo = 1e9f, topHi = -1e9f, highest = -1e9f;
    for (const auto& vx : s.vertices()) {
      const Vec3 l = v.ToLocal(vx.position);
      // Inside the glass: the wall, the base and the rim.
      EXPECT_GE(v.InsideWall(l), -1e-4f) << pose.what;
      EXPECT_GE(l.y, v.base - 1e-4f) << pose.what;
      EXPECT_LE(l.y, v.rim) << pose.what;
      highest = std::max(highest, l.y);
      // The top, away from the wall: one flat level.
      if (v.InsideWall(l) > 3 * s.cell() && (v.rotation.Conjugate() * vx.normal).y > 0.7f) {
        topLo = std::min(topLo, l.y);
        topHi = std::max(topHi, l.y);
      }
    }
    ASSERT_LT(topLo, topHi + 1) << pose.what << ": the pool has no top";
    EXPECT_LT(topHi - topLo, kRadius) << pose.what;
    // It holds its particles: all lie below its top.
    for (const auto& p : ps) EXPECT_LT(v.ToLocal(p.position).y, highest) << pose.what;
    // It fills the glass across: the surface reaches near the wall on both sides.
    float left = 1, right = -1;
    for (const auto& vx : s.vertices()) {
      const Vec3 l = v.ToLocal(vx.position);
      left = std::min(left, l.x);
      right = std::max(right, l.x);
    }
    EXPECT_LT(left, -0.8f * v.halfX) << pose.what;
    EXPECT_GT(right, 0.8f * v.halfX) << pose.what;
  }
}

TEST(LiquidSurface, TrailSamplesThickenAStreamButDoNotFillAPool) {
  LiquidVessel v;
  v.halfX = v.halfZ = 0.03f;
  v.base = 0.003f;
  v.rim = 0.12f;
  auto top = [](const LiquidSurface& s) {
    float y = -1;
    for (const auto& vx : s.vertices()) y = std::max(y, vx.position.y);
    return y;
  };
  std::vector<LiquidParticle> ps = Heap(v, 2);
  LiquidSurface s;
  s.Build(ps, kRadius, {v});
  const float level = top(s);
  // As many light samples again, spread through the pool: what it holds stays the same.
  const std::size_t n = ps.size();
  for (std::size_t i = 0; i < n; ++i) ps.push_back({ps[i].position + Vec3{0, 0.5f * kRadius, 0}, kPink, 0.5f});
  s.Build(ps, kRadius, {v});
  EXPECT_NEAR(top(s), level, s.cell());
  // Outside a vessel a light sample draws a smaller drop than a whole one.
  auto width = [&](float weight) {
    s.Build({{{0, 1, 0}, kPink, weight}}, kRadius, {});
    float w = 0;
    for (const auto& vx : s.vertices()) w = std::max(w, std::fabs(vx.position.x));
    return w;
  };
  EXPECT_LT(width(0.5f), width(1) - 0.2f * kRadius);
  EXPECT_GT(width(0.5f), 0);
}

TEST(LiquidSurface, ParticlesSpreadFarApartEachKeepTheirDrop) {
  // A drop on the floor a metre below the others must not coarsen their grid into nothing.
  std::vector<LiquidParticle> ps{{{0, 1, 0}, kPink}, {{0.01f, 1, 0}, kPink}, {{0.5f, -0.2f, 2}, kPink}};
  LiquidSurface s;
  s.Build(ps, kRadius, {});
  ASSERT_FALSE(s.empty());
  EXPECT_TRUE(Closed(s));
  bool nearFloor = false, nearTop = false;
  for (const auto& v : s.vertices()) {
    nearFloor = nearFloor || (v.position - ps[2].position).Length() < 2 * kRadius;
    nearTop = nearTop || (v.position - ps[0].position).Length() < 2 * kRadius;
  }
  EXPECT_TRUE(nearFloor);
  EXPECT_TRUE(nearTop);
}

}  // namespace
