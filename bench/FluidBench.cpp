// Cost of the fluid solver's step (one frame) with a few thousand live particles in a cup: the
// liquid at rest, and the liquid sloshing in a cup that moves back and forth (every particle
// awake). per_particle is the step's time divided by the live particles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/fluid/FluidColliders.h"
#include "engine/fluid/FluidEmitter.h"
#include "engine/fluid/FluidSolver.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kRadius = 0.005f;

// A table, a cup 10 cm in radius and `count` particles stacked in it on a loose lattice.
struct CupScene {
  engine::World world;
  engine::GameObject* cup = nullptr;
  engine::FluidEmitter* emitter = nullptr;

  explicit CupScene(int count) {
    world.CreateObject("Table").AddComponent<engine::FluidColliderPlane>();
    cup = &world.CreateObject("Cup");
    auto shape = std::make_unique<engine::FluidColliderCup>();
    shape->radius = 0.1f;
    shape->height = 0.3f;
    cup->AddComponent(std::move(shape));
    auto source = std::make_unique<engine::FluidEmitter>();
    source->capacity = count;
    source->particleRadius = kRadius;
    engine::GameObject& bottle = world.CreateObject("Bottle");
    bottle.transform().SetPosition({0, 0.5f, 0});  // upright: it only holds what is placed
    emitter = static_cast<engine::FluidEmitter*>(&bottle.AddComponent(std::move(source)));
    const float step = 2.04f * kRadius;
    const float inner = 0.1f - 0.001f - kRadius - 0.001f;
    int placed = 0;
    for (int layer = 0; placed < count; ++layer) {
      float y = 0.001f + kRadius + 0.001f + static_cast<float>(layer) * step;
      for (float x = -inner; x <= inner && placed < count; x += step)
        for (float z = -inner; z <= inner && placed < count; z += step)
          if (x * x + z * z <= inner * inner && emitter->EmitAt({x, y, z}, {})) ++placed;
    }
  }
};

void Report(benchmark::State& state, int particles, std::uint64_t allocations) {
  double steps = static_cast<double>(state.iterations());
  double work = steps * particles;
  state.SetItemsProcessed(static_cast<std::int64_t>(work));
  state.counters["per_particle"] =
      benchmark::Counter(work, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
}

// The liquid settled in the cup.
void BM_FluidStepAtRest(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  CupScene scene(count);
  engine::FluidSolver& solver = engine::FluidSolver::Of(scene.world);
  for (int i = 0; i < 240; ++i) solver.Step(kFrame);  // settles and warms the scratch arrays
  bench::AllocationScope allocations;
  for (auto _ : state) {
    solver.Step(kFrame);
    benchmark::ClobberMemory();
  }
  if (solver.liveParticleCount() != count) state.SkipWithError("particles were lost");
  Report(state, count, allocations.Count());
  state.counters["pairs_per_particle"] = static_cast<double>(solver.pairCount()) / count;
}
BENCHMARK(BM_FluidStepAtRest)->Arg(1000)->Arg(3000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The cup swings 2 cm either way once a second: the liquid never rests, none spills.
void BM_FluidStepSloshing(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  CupScene scene(count);
  engine::FluidSolver& solver = engine::FluidSolver::Of(scene.world);
  double t = 0;
  auto swing = [&] {
    t += kFrame;
    scene.cup->transform().SetPosition({0.02f * static_cast<float>(std::sin(t * 2 * engine::kPi)), 0, 0});
    solver.Step(kFrame);
  };
  for (int i = 0; i < 240; ++i) swing();
  bench::AllocationScope allocations;
  for (auto _ : state) {
    swing();
    benchmark::ClobberMemory();
  }
  if (solver.liveParticleCount() != count) state.SkipWithError("particles were lost");
  Report(state, count, allocations.Count());
}
BENCHMARK(BM_FluidStepSloshing)->Arg(1000)->Arg(3000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
