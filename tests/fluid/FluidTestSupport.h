#pragma once
// A world stepped on the virtual clock with fluid emitters and colliders, and measurements of
// the liquid the tests compare against the shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fluid/FluidColliders.h"
#include "engine/fluid/FluidEmitter.h"
#include "engine/fluid/FluidParticleRenderer.h"
#include "engine/fluid/FluidSolver.h"

namespace fluid_test {

inline constexpr double kFrame = 1.0 / 60.0;

struct EmitterSetup {
  int capacity = 200;
  float emissionRate = 60;
  float speed = 0.5f;
  float particleRadius = 0.005f;
  float nozzleRadius = 0.004f;
};

class FluidWorld : public ::testing::Test {
 protected:
  engine::World world;
  engine::LogCapture log{world.log()};

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

  engine::GameObject& Object(const std::string& name, engine::Vec3 position, engine::Vec3 euler = {}) {
    engine::GameObject& go = world.CreateObject(name);
    go.transform().SetPosition(position);
    go.transform().SetEulerAngles(euler);
    return go;
  }

  // An emitter whose fields are set before its creation step runs, as content loading does.
  engine::FluidEmitter& Emitter(engine::GameObject& go, const EmitterSetup& s = {}) {
    return AddEmitter(go, s);
  }

  // A collider of type T configured before its creation step.
  template <class T, class F>
  T& Collider(engine::GameObject& go, F&& configure) {
    auto c = std::make_unique<T>();
    configure(*c);
    return static_cast<T&>(go.AddComponent(std::move(c)));
  }
  template <class T>
  T& Collider(engine::GameObject& go) {
    return Collider<T>(go, [](T&) {});
  }

 public:
  // Emitter setup shared with scenes built outside the fixture.
  static engine::FluidEmitter& AddEmitter(engine::GameObject& go, const EmitterSetup& s) {
    auto e = std::make_unique<engine::FluidEmitter>();
    e->capacity = s.capacity;
    e->emissionRate = s.emissionRate;
    e->speed = s.speed;
    e->particleRadius = s.particleRadius;
    e->nozzleRadius = s.nozzleRadius;
    return static_cast<engine::FluidEmitter&>(go.AddComponent(std::move(e)));
  }
  static float MaxSpeed(const engine::FluidEmitter& e) {
    float m = 0;
    for (const engine::Vec3& v : e.velocities()) m = std::max(m, v.Length());
    return m;
  }
  // Largest distance any particle moved between two snapshots of the same emitter.
  static float MaxMove(const std::vector<engine::Vec3>& before, const engine::FluidEmitter& e) {
    float m = 0;
    auto now = e.positions();
    for (std::size_t i = 0; i < before.size() && i < now.size(); ++i)
      m = std::max(m, (now[i] - before[i]).Length());
    return m;
  }
  static std::vector<engine::Vec3> Snapshot(const engine::FluidEmitter& e) {
    return {e.positions().begin(), e.positions().end()};
  }
  // The deepest overlap of two particles, as a share of their diameter (0: none touch deeper
  // than resting contact).
  static float WorstOverlap(const engine::FluidEmitter& e) {
    auto p = e.positions();
    const float d = 2 * e.particleRadius;
    float worst = 0;
    for (std::size_t i = 0; i < p.size(); ++i)
      for (std::size_t j = i + 1; j < p.size(); ++j)
        worst = std::max(worst, (d - (p[j] - p[i]).Length()) / d);
    return worst;
  }
  // A point in an object's local frame (position and rotation only, as the colliders use it).
  static engine::Vec3 Local(const engine::GameObject& go, engine::Vec3 world) {
    return go.transform().rotation().Conjugate() * (world - go.transform().position());
  }
  static float Radial(engine::Vec3 local) { return std::sqrt(local.x * local.x + local.z * local.z); }
};

}  // namespace fluid_test
