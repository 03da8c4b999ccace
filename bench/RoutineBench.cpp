// Cost of resuming many routines that wait for the next frame.

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/core/World.h"

namespace {

class Host : public engine::Behaviour {};

engine::Routine EveryFrame(std::int64_t* steps) {
  for (;;) {
    co_await engine::NextFrame{};
    ++*steps;
  }
}

engine::Routine Child(std::int64_t* steps) {
  co_await engine::NextFrame{};
  ++*steps;
}

// A parent that runs a fresh child routine every frame: each child's frame is the last one's,
// taken back from the routines' pool (no allocation once warm).
engine::Routine ChildEveryFrame(std::int64_t* steps) {
  for (;;) co_await Child(steps);
}

void BM_RoutineResume(benchmark::State& state, bool nested) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  // A hundred routines per behaviour, as a busy scene might have.
  std::int64_t steps = 0;
  Host* host = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % 100 == 0) host = &world.CreateObject("host").AddComponent<Host>();
    host->StartRoutine(nested ? ChildEveryFrame(&steps) : EveryFrame(&steps));
  }
  for (int i = 0; i < 10; ++i) world.Step(1.0 / 60);
  bench::AllocationScope allocations;
  std::int64_t before = steps;
  for (auto _ : state) world.Step(1.0 / 60);
  double resumes = static_cast<double>(steps - before);
  if (resumes != static_cast<double>(count) * static_cast<double>(state.iterations()))
    state.SkipWithError("not every routine resumed once per frame");
  state.SetItemsProcessed(static_cast<std::int64_t>(resumes));
  state.counters["per_resume"] =
      benchmark::Counter(resumes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_resume"] = static_cast<double>(allocations.Count()) / resumes;
}

BENCHMARK_CAPTURE(BM_RoutineResume, NextFrame, false)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_RoutineResume, ChildEachFrame, true)->Arg(10000);

}  // namespace
