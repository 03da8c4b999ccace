/*
 * Pours liquid through a funnel into a cup, and fills a cup with a deep pile that is left to
 * settle, shaken and left to rest again. Both scenes print measurements as they run and assert
 * nothing, so a run passes whatever the numbers say and the output has to be read. Positions are
 * taken from the emitter after stepping and mostly turned into the funnel's or cup's local frame
 * before they are measured.
 */
#include "FluidTestSupport.h"

namespace fluid_test {
namespace {

using engine::Vec3;

class FluidExplore : public FluidWorld {};

TEST_F(FluidExplore, Funnel) {
  Collider<engine::FluidColliderPlane>(Object("Table", {0, 0, 0}));
  auto& cupGo = Object("Cup", {0, 0, 0});
  Collider<engine::FluidColliderCup>(cupGo);
  auto& funGo = Object("Funnel", {0, 0.1f, 0});
  Collider<engine::FluidColliderFunnel>(funGo);
  auto& e = Emitter(Object("Bottle", {0.02f, 0.25f, 0}, {150, 0, 0}), {.capacity = 150, .emissionRate = 60, .speed = 0.3f});
  std::vector<Vec3> snap;
  // One slot per particle index, with -1 for a particle that has not crossed yet. The emitter's
  // capacity of 150 must stay within these 200 slots.
  std::vector<float> crossS(200, -1);
  std::vector<Vec3> last;
  for (int f = 0; f < 600; ++f) {
    last = Snapshot(e);
    Frames(1);
    auto now = e.positions();
    // The loop runs over the older snapshot because the frame may have added particles, and those
    // have no earlier position to compare. It relies on a particle keeping its index from one
    // frame to the next.
    for (std::size_t i = 0; i < last.size(); ++i) {
      Vec3 a = Local(funGo, last[i]), b = Local(funGo, now[i]);
      // Only the first passage down through the funnel's local y = 0 is recorded, as the distance
      // from its axis just after the step.
      if (a.y >= 0 && b.y < 0 && crossS[i] < 0) crossS[i] = Radial(b);
    }
    if (f % 30 == 29) {
      int inCup = 0, inFunnel = 0, crossed = 0;
      for (Vec3 p : now) {
        Vec3 l = Local(funGo, p);
        if (l.y > -0.005f && l.y < 0.09f && Radial(l) < 0.06f) ++inFunnel;
        if (Local(cupGo, p).y < 0.08f && Radial(Local(cupGo, p)) < 0.03f) ++inCup;
      }
      float maxCross = 0;
      for (float c : crossS) if (c >= 0) { ++crossed; maxCross = std::max(maxCross, c); }
      printf("t=%.1f n=%d inFunnel=%d inCup=%d crossed=%d maxCrossS=%.4f maxSpeed=%.3f\n", (f + 1) / 60.0, e.particleCount(), inFunnel, inCup, crossed, maxCross, MaxSpeed(e));
    }
  }
}

}  // namespace
}  // namespace fluid_test

namespace fluid_test {
namespace {
TEST_F(FluidExplore, DeepStack) {
  Collider<engine::FluidColliderPlane>(Object("Table", {0, 0, 0}));
  auto& cupGo = Object("Cup", {0, 0, 0});
  Collider<engine::FluidColliderCup>(cupGo, [](auto& c) { c.radius = 0.1f; c.height = 0.3f; });
  auto& e = Emitter(Object("Bottle", {0, 0.5f, 0}), {.capacity = 3000});
  // The grid step is 2.04 radii, slightly more than a diameter, so neighbours start without
  // overlapping. `inner` is 0.1 - 0.001 - 0.005 - 0.001 = 0.093, which keeps the outermost
  // particles clear of the wall.
  const float r = 0.005f, step = 2.04f * r, inner = 0.1f - 0.001f - r - 0.001f;
  int placed = 0;
  // Layers are added until 3000 particles are placed, with no other limit, so the emitter's
  // capacity must not be lower than that number.
  for (int layer = 0; placed < 3000; ++layer) {
    float y = 0.001f + r + 0.001f + layer * step;
    for (float x = -inner; x <= inner && placed < 3000; x += step)
      for (float z = -inner; z <= inner && placed < 3000; z += step)
        if (x * x + z * z <= inner * inner && e.EmitAt({x, y, z}, {})) ++placed;
  }
  for (int s = 0; s < 10; ++s) {
    auto snap = Snapshot(e);
    Seconds(0.5);
    float maxY = 0, minY = 1, maxS = 0;
    for (Vec3 p : e.positions()) { maxY = std::max(maxY, p.y); minY = std::min(minY, p.y); maxS = std::max(maxS, Radial(p)); }
    printf("t=%.1f maxSpeed=%.4f move=%.5f y=[%.4f %.4f] maxS=%.4f\n", (s + 1) * 0.5, MaxSpeed(e), MaxMove(snap, e), minY, maxY, maxS);
  }
  auto& cupT = cupGo.transform();
  double t = 0;
  for (int f = 0; f < 240; ++f) {
    t += kFrame;
    // The cup swings 3 cm to either side twice a second. It is moved before each frame, so the
    // solver meets the new position in that step; 240 frames make eight full swings.
    cupT.SetPosition({0.03f * static_cast<float>(std::sin(t * 4 * engine::kPi)), 0, 0});
    Frames(1);
  }
  int outside = 0;
  // Particle centres should stay within 0.1 - 0.001 - 0.005 = 0.094 of the axis and at least 0.006
  // above the cup's origin. A tenth of a millimetre is allowed for rounding.
  for (Vec3 p : e.positions()) { Vec3 l = Local(cupGo, p); if (Radial(l) > 0.1f - 0.001f - r + 1e-4f || l.y < 0.001f + r - 1e-4f) ++outside; }
  printf("after slosh outside=%d maxSpeed=%.3f\n", outside, MaxSpeed(e));
  Seconds(3);
  printf("after rest maxSpeed=%.4f\n", MaxSpeed(e));
}
}  // namespace
}  // namespace fluid_test
