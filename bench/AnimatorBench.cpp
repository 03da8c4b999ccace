// Cost of the Animation stage: animators advancing with a cross-fade running (alone, and with
// every bone sampled as a renderer would), and a particle system with 1000 live particles.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

engine::AnimatorState Clip(const char* name, float length, engine::Vec3 velocity, float swing) {
  engine::AnimatorState s;
  s.name = name;
  s.length = length;
  s.velocity = velocity;
  for (int b = 0; b < engine::kBoneCount; ++b) {
    engine::BoneTrack t;
    t.bone = static_cast<engine::Bone>(b);
    t.keys.Add({0, {swing, 0, 0}});
    t.keys.Add({0.5f, {-swing, 5, 0}});
    t.keys.Add({0.75f, {0, 0, swing * 0.5f}});
    s.bones.Add(t);
  }
  return s;
}

// `count` animators on objects with root motion on, each in the middle of a long cross-fade
// from a walk into an idle (a whole-length fade out of a walk of 10^7 s, which no run reaches).
std::vector<engine::Animator*> Animators(engine::World& world, int count) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->states.Add(Clip("Walk", 1e7f, {0, 0, 1}, 25));
  controller->states.Add(Clip("Idle", 3, {}, 4));
  std::vector<engine::Animator*> out;
  for (int i = 0; i < count; ++i) {
    engine::GameObject& go = world.CreateStaged("Body");
    auto& a = go.AddComponent<engine::Animator>();
    a.controller = engine::Shared<engine::AnimatorController>(controller);
    a.applyRootMotion = true;
    world.AttachStaged(go);
    out.push_back(&a);
  }
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  for (auto* a : out) a->CrossFade("Idle", 1.0f);
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  return out;
}

void Report(benchmark::State& state, std::int64_t perFrame, std::uint64_t allocations, const char* unit) {
  double n = static_cast<double>(perFrame) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
  state.counters[unit] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// One frame: every animator advances and moves its object by the blended root motion.
void BM_AnimatorUpdateCrossFading(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  auto animators = Animators(world, count);
  bench::AllocationScope allocations;
  for (auto _ : state) {
    world.Step(kFrame);
    benchmark::ClobberMemory();
  }
  for (auto* a : animators)
    if (!a->IsInTransition()) state.SkipWithError("the cross-fade ended early");
  Report(state, count, allocations.Count(), "per_animator");
}
BENCHMARK(BM_AnimatorUpdateCrossFading)->Arg(10)->Arg(1000);

// The same frame, then every bone of every animator sampled (what a renderer reads).
void BM_AnimatorUpdateAndPoseCrossFading(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  auto animators = Animators(world, count);
  bench::AllocationScope allocations;
  for (auto _ : state) {
    world.Step(kFrame);
    for (auto* a : animators)
      for (int b = 0; b < engine::kBoneCount; ++b) {
        engine::Quat q = a->BonePose(static_cast<engine::Bone>(b));
        benchmark::DoNotOptimize(q);
      }
  }
  Report(state, count, allocations.Count(), "per_animator");
}
BENCHMARK(BM_AnimatorUpdateAndPoseCrossFading)->Arg(10)->Arg(1000);

// One frame of a looping system holding 1000 live particles (200/s for 5 s), under gravity.
void BM_ParticleSystemUpdate(benchmark::State& state) {
  engine::World world;
  engine::GameObject& go = world.CreateStaged("Sparks");
  auto& ps = go.AddComponent<engine::ParticleSystem>();
  ps.rateOverTime = 200;
  ps.startLifetime = 5;
  ps.startSpeed = 2;
  ps.gravityModifier = 0.2f;
  ps.maxParticles = 2000;
  world.AttachStaged(go);
  for (int i = 0; i < 6 * 60; ++i) world.Step(kFrame);
  if (ps.particleCount() < 990 || ps.particleCount() > 1010)
    state.SkipWithError("not at 1000 live particles");
  bench::AllocationScope allocations;
  for (auto _ : state) {
    world.Step(kFrame);
    benchmark::ClobberMemory();
  }
  state.counters["live"] = ps.particleCount();
  Report(state, ps.particleCount(), allocations.Count(), "per_particle");
}
BENCHMARK(BM_ParticleSystemUpdate);

}  // namespace
