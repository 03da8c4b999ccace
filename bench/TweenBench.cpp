// Cost of the tween step with many position tweens running on transforms, and every kind of
// tween side by side with tweeny.

#include <benchmark/benchmark.h>
#include <malloc.h>
#if SILLAGE_HAVE_TWEENY
#include <tweeny/tweeny.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"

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

// ------------------------------------------------------------------ side by side with tweeny
//
// The same work through Debian's tweeny (libtweeny-dev), in the same process: `count` targets,
// each with an endless yoyo tween (OutQuad, 2 to 3.5 s), one frame per iteration. The tweeny
// peer steps its tweens by the frame's milliseconds, turns each round at either end and writes
// the value to the same kind of target. vs_tweeny is the peer's time per frame over ours,
// measured in turns after the measured loop, best of five rounds each (above 1: we are faster);
// bytes_per_tween is the heap in use per tween (glibc's count), both kept in growing arrays, so each side's
// growth slack is included.

#if SILLAGE_HAVE_TWEENY
namespace tweeny_peer {

constexpr int kFrameMs = 17;  // tweeny steps in whole milliseconds

std::size_t HeapInUse() { return mallinfo2().uordblks; }

template <class Tw>
void Yoyo(Tw& t) {
  if (t.progress() >= 1.0f) {
    t.backward();
  } else if (t.progress() <= 0.0f) {
    t.forward();
  }
}

std::uint16_t DurationMs(int i) { return static_cast<std::uint16_t>(2000 + (i % 7) * 250); }
float Duration(int i) { return 2.0f + static_cast<float>(i % 7) * 0.25f; }

// Seconds per frame of ours and of the peer: five rounds of `frames` frames each, taken in turn,
// the best round of each (the least disturbed by other work on the machine).
template <class A, class B>
std::pair<double, double> PerFrame(int frames, A&& ours, B&& theirs) {
  auto time = [&](auto& frame) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  };
  double a = 1e30, b = 1e30;
  for (int round = 0; round < 5; ++round) {
    a = std::min(a, time(ours));
    b = std::min(b, time(theirs));
  }
  return {a, b};
}

// The side-by-side measure every tweeny comparison shares: after a warm-up, the benchmark's own
// loop steps our world (counting allocations), then both frames are timed in turn.
template <class PeerFrame>
void RunSideBySide(benchmark::State& state, engine::World& world, int count, PeerFrame&& peerFrame,
                   double bytesOurs, double bytesTheirs) {
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  bench::AllocationScope allocations;
  for (auto _ : state) {
    world.Step(kFrame);
    benchmark::ClobberMemory();
  }
  Report(state, count, allocations.Count());
  auto ourFrame = [&] { world.Step(kFrame); };
  const auto [ours, theirs] = PerFrame(100, ourFrame, peerFrame);
  state.counters["vs_tweeny"] = theirs / ours;
  state.counters["bytes_per_tween"] = bytesOurs;
  state.counters["tweeny_bytes_per_tween"] = bytesTheirs;
}

// A float on a component (a canvas group's alpha) through its TweenProperty.
void BM_VsTweenyFloatProperty(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  std::vector<engine::CanvasGroup*> groups;
  for (int i = 0; i < count; ++i)
    groups.push_back(&world.CreateObject("g").AddComponent<engine::CanvasGroup>());
  std::size_t heap = HeapInUse();
  for (int i = 0; i < count; ++i)
    engine::UiTweens::Fade(*groups[static_cast<std::size_t>(i)], 0, Duration(i))
        .SetEase(engine::Ease::OutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
  const double bytesOurs = static_cast<double>(HeapInUse() - heap) / count;
  heap = HeapInUse();
  std::vector<tweeny::tween<float>> peers;
  for (int i = 0; i < count; ++i)
    peers.push_back(tweeny::from(1.0f).to(0.0f).during(DurationMs(i)).via(tweeny::easing::quadraticOut));
  const double bytesTheirs = static_cast<double>(HeapInUse() - heap) / count;
  auto peerFrame = [&] {
    for (int i = 0; i < count; ++i) {
      auto& t = peers[static_cast<std::size_t>(i)];
      groups[static_cast<std::size_t>(i)]->alpha = t.step(kFrameMs);
      Yoyo(t);
    }
    benchmark::ClobberMemory();
  };
  RunSideBySide(state, world, count, peerFrame, bytesOurs, bytesTheirs);
}
BENCHMARK(BM_VsTweenyFloatProperty)->Arg(1000)->Arg(10000);

// Any float through a getter and a setter; the peer's setter is its step callback.
void BM_VsTweenyGetterSetter(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  std::vector<float> values(static_cast<std::size_t>(count), 0.0f), peerValues = values;
  std::size_t heap = HeapInUse();
  for (int i = 0; i < count; ++i) {
    float* v = &values[static_cast<std::size_t>(i)];
    engine::Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1, Duration(i))
        .SetEase(engine::Ease::OutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  const double bytesOurs = static_cast<double>(HeapInUse() - heap) / count;
  heap = HeapInUse();
  std::vector<tweeny::tween<float>> peers;
  for (int i = 0; i < count; ++i) {
    float* v = &peerValues[static_cast<std::size_t>(i)];
    peers.push_back(tweeny::from(0.0f).to(1.0f).during(DurationMs(i)).via(tweeny::easing::quadraticOut));
    peers.back().onStep([v](float x) {
      *v = x;
      return false;  // stay subscribed
    });
  }
  const double bytesTheirs = static_cast<double>(HeapInUse() - heap) / count;
  auto peerFrame = [&] {
    for (auto& t : peers) {
      t.step(kFrameMs);
      Yoyo(t);
    }
    benchmark::ClobberMemory();
  };
  RunSideBySide(state, world, count, peerFrame, bytesOurs, bytesTheirs);
}
BENCHMARK(BM_VsTweenyGetterSetter)->Arg(1000)->Arg(10000);

// Transforms: position tweens (ours on the transform fast path) and rotation tweens (a slerp per
// update); the peer tweens three or four floats and sets the transform's position or rotation.
void BM_VsTweenyTransform(benchmark::State& state, bool rotation) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  std::vector<engine::Transform*> ours, theirs;
  for (int i = 0; i < count; ++i) {
    ours.push_back(&world.CreateObject("t").transform());
    theirs.push_back(&world.CreateObject("p").transform());
  }
  const engine::Vec3 to{1, 5, 2};
  const engine::Quat turn = engine::Quat::Euler({10, 90, 30});
  std::size_t heap = HeapInUse();
  for (int i = 0; i < count; ++i) {
    engine::Transform& t = *ours[static_cast<std::size_t>(i)];
    engine::Tween tw =
        rotation ? engine::Tweens::Rotate(t, turn, Duration(i)) : engine::Tweens::Move(t, to, Duration(i));
    tw.SetEase(engine::Ease::OutQuad).SetLoops(-1, engine::LoopType::Yoyo);
  }
  const double bytesOurs = static_cast<double>(HeapInUse() - heap) / count;
  heap = HeapInUse();
  std::vector<tweeny::tween<float, float, float>> moves;
  std::vector<tweeny::tween<float, float, float, float>> turns;
  for (int i = 0; i < count; ++i) {
    if (rotation) {
      turns.push_back(tweeny::from(0.0f, 0.0f, 0.0f, 1.0f)
                          .to(turn.x, turn.y, turn.z, turn.w)
                          .during(DurationMs(i))
                          .via(tweeny::easing::quadraticOut));
    } else {
      moves.push_back(tweeny::from(0.0f, 0.0f, 0.0f)
                          .to(to.x, to.y, to.z)
                          .during(DurationMs(i))
                          .via(tweeny::easing::quadraticOut));
    }
  }
  const double bytesTheirs = static_cast<double>(HeapInUse() - heap) / count;
  auto peerFrame = [&] {
    for (int i = 0; i < count; ++i) {
      engine::Transform& tr = *theirs[static_cast<std::size_t>(i)];
      if (rotation) {
        auto& t = turns[static_cast<std::size_t>(i)];
        const auto& v = t.step(kFrameMs);
        // tweeny interpolates the four numbers straight; the rotation is that, normalised.
        tr.SetRotation(engine::Quat{v[0], v[1], v[2], v[3]}.Normalized());
        Yoyo(t);
      } else {
        auto& t = moves[static_cast<std::size_t>(i)];
        const auto& v = t.step(kFrameMs);
        tr.SetPosition({v[0], v[1], v[2]});
        Yoyo(t);
      }
    }
    benchmark::ClobberMemory();
  };
  RunSideBySide(state, world, count, peerFrame, bytesOurs, bytesTheirs);
}
BENCHMARK_CAPTURE(BM_VsTweenyTransform, Position, false)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_VsTweenyTransform, Rotation, true)->Arg(1000)->Arg(10000);

}  // namespace tweeny_peer
#endif

}  // namespace
