// Cost of the tween step with many position tweens running on transforms.

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// ns per tween and allocations per tween per frame, from the measured loop.
void Report(benchmark::State& state, std::int64_t perFrame, std::uint64_t allocations) {
  double updates = static_cast<double>(perFrame) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(updates));
  state.counters["per_tween"] =
      benchmark::Counter(updates, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_tween"] = static_cast<double>(allocations) / updates;
}

// `count` transforms, each with an endless position tween; one frame per iteration.
void BM_TweenStep(benchmark::State& state, engine::Ease ease, bool parented) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  engine::Transform* parent = parented ? &world.CreateObject("parent").transform() : nullptr;
  for (int i = 0; i < count; ++i) {
    engine::Transform& t = world.CreateObject("tweened", parent).transform();
    t.SetPosition({static_cast<float>(i), 0, 0});
    engine::Tweens::Move(t, {static_cast<float>(i), 5, 2}, 2.0f + static_cast<float>(i % 7) * 0.25f)
        .SetEase(ease)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (int i = 0; i < 10; ++i) world.Step(kFrame);  // warm-up: every tween has started
  bench::AllocationScope allocations;
  for (auto _ : state) {
    world.Step(kFrame);
    benchmark::ClobberMemory();
  }
  if (world.tweens().ActiveCount() != static_cast<std::size_t>(count))
    state.SkipWithError("tweens ended early");
  Report(state, count, allocations.Count());
}

BENCHMARK_CAPTURE(BM_TweenStep, OutQuad, engine::Ease::OutQuad, false)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_TweenStep, InOutElastic, engine::Ease::InOutElastic, false)->Arg(10000);
BENCHMARK_CAPTURE(BM_TweenStep, OutQuadUnderAParent, engine::Ease::OutQuad, true)->Arg(10000);

// Rotation tweens: a slerp per update.
void BM_RotationTweenStep(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  for (int i = 0; i < count; ++i) {
    engine::Transform& t = world.CreateObject("r").transform();
    engine::Tweens::Rotate(t, engine::Vec3{10, static_cast<float>(i % 360), 30}, 3)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  bench::AllocationScope allocations;
  for (auto _ : state) world.Step(kFrame);
  Report(state, count, allocations.Count());
}
BENCHMARK(BM_RotationTweenStep)->Arg(10000);

// Delayed calls that each schedule the next: creation, completion and slot reuse.
void BM_DelayedCallChurn(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  std::int64_t fired = 0;
  struct Link {
    std::int64_t* fired;
    void operator()() const {
      ++*fired;
      engine::Tweens::DelayedCall(1.0f / 30, *this);
    }
  };
  for (int i = 0; i < count; ++i) engine::Tweens::DelayedCall(static_cast<float>(i % 2) / 60, Link{&fired});
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  bench::AllocationScope allocations;
  std::int64_t before = fired;
  for (auto _ : state) world.Step(kFrame);
  std::int64_t calls = fired - before;
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(calls),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] =
      calls ? static_cast<double>(allocations.Count()) / static_cast<double>(calls) : 0;
  state.counters["live"] = static_cast<double>(world.tweens().ActiveCount());
}
BENCHMARK(BM_DelayedCallChurn)->Arg(10000);

}  // namespace
