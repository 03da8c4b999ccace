#include "FluidTestSupport.h"

namespace fluid_test {
namespace {

using engine::Vec3;

class FluidSettling : public FluidWorld {};

TEST_F(FluidSettling, Explore) {
  Collider<engine::FluidColliderPlane>(Object("Table", {0, 0, 0}));
  auto& cupGo = Object("Cup", {0, 0, 0});
  Collider<engine::FluidColliderCup>(cupGo);
  auto& e = Emitter(Object("Bottle", {0.0f, 0.15f, 0}, {180, 0, 0}), {.capacity = 150, .emissionRate = 120, .speed = 0.3f});
  std::vector<Vec3> snap;
  for (int f = 0; f < 40; ++f) {
    Frames(1);
    if (e.particleCount() > 13) {
      Vec3 l = Local(cupGo, e.positions()[13]);
      Vec3 v = e.velocities()[13];
      printf("f=%d p13 l=(%.4f %.4f %.4f) v=(%.3f %.3f %.3f)\n", f, l.x, l.y, l.z, v.x, v.y, v.z);
    }
  }
  for (int s = 0; s < 12; ++s) {
    snap = Snapshot(e);
    Seconds(0.5);
    int outside = 0;
    float maxY = 0;
    for (Vec3 p : e.positions()) {
      Vec3 l = Local(cupGo, p);
      if (!(Radial(l) <= 0.03f - 0.001f - 0.0045f && l.y >= 0.001f + 0.0045f)) ++outside;
      maxY = std::max(maxY, l.y);
    }
    printf("t=%.1f n=%d maxSpeed=%.4f move=%.5f outside=%d maxY=%.3f\n", (s + 1) * 0.5, e.particleCount(), MaxSpeed(e),
           MaxMove(snap, e), outside, maxY);
  }
  float worst = 0;
  for (int f = 0; f < 60; ++f) {
    auto before = Snapshot(e);
    Frames(1);
    worst = std::max(worst, MaxMove(before, e));
  }
  printf("per-frame worst move %.6f\n", worst);
  for (int i = 0; i < e.particleCount(); ++i) {
    Vec3 l = Local(cupGo, e.positions()[i]);
    if (e.velocities()[i].Length() > 0.01f || !(Radial(l) <= 0.03f - 0.001f - 0.0045f && l.y >= 0.001f + 0.0045f))
      printf("i=%d l=(%.4f %.4f %.4f) s=%.4f v=(%.4f %.4f %.4f)\n", i, l.x, l.y, l.z, Radial(l), e.velocities()[i].x, e.velocities()[i].y, e.velocities()[i].z);
  }
}

}  // namespace
}  // namespace fluid_test
