// Cost of the fluid solver's step (one frame) with a few thousand live particles in a cup: the
// liquid at rest, the liquid sloshing in a cup that moves back and forth (every particle awake),
// and a whole pour into the cup until it rests. Each scene is built twice, one solver on its
// first, plain path (referencePath) and one on the current path; both are stepped alike in the
// same run. per_particle is the current path's step time divided by the live particles;
// ratio is the current path's time over the plain path's, frames of the two taken in turn;
// com_mm and top_mm are how far apart the two paths leave the liquid's centre of mass and its
// surface (the mean height of its highest 5%), in millimetres, once it has settled; pairs and
// plain_pairs are each path's neighbour pairs per particle in its last substep (the current
// path's include the padding of each particle's run to a multiple of four). Carried is liquid poured
// into a cup held off the table, at rest, that glides 20 cm and turns 30 degrees in two seconds: the
// current path against itself with carrying off (it steps the liquid all the way), com_mm and
// top_mm taken in the cup's frame once both have rested for two seconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/fluid/FluidColliders.h"
#include "engine/fluid/FluidEmitter.h"
#include "engine/fluid/FluidSolver.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kRadius = 0.005f;

// A table, a cup 10 cm in radius and, unless `pour`, `count` particles stacked in it on a loose
// lattice. With `pour`, a bottle upside down above the cup pours `count` particles into it.
struct CupScene {
  engine::World world;
  engine::GameObject* cup = nullptr;
  engine::FluidEmitter* emitter = nullptr;
  engine::FluidSolver* solver = nullptr;

  CupScene(int count, bool reference, bool pour = false, float lift = 0) {
    solver = &engine::FluidSolver::Of(world);
    solver->referencePath = reference;
    world.CreateObject("Table").AddComponent<engine::FluidColliderPlane>();
    cup = &world.CreateObject("Cup");
    cup->transform().SetPosition({0, lift, 0});
    auto shape = std::make_unique<engine::FluidColliderCup>();
    shape->radius = 0.1f;
    shape->height = 0.3f;
    cup->AddComponent(std::move(shape));
    auto source = std::make_unique<engine::FluidEmitter>();
    source->capacity = count;
    source->particleRadius = kRadius;
    source->emissionRate = 400;
    source->speed = 0.2f;
    source->nozzleRadius = 0.02f;
    engine::GameObject& bottle = world.CreateObject("Bottle");
    bottle.transform().SetPosition({0, lift + 0.5f, 0});
    if (pour) bottle.transform().SetEulerAngles({180, 0, 0});  // upside down: it pours at once
    emitter = static_cast<engine::FluidEmitter*>(&bottle.AddComponent(std::move(source)));
    if (pour) return;
    const float step = 2.04f * kRadius;
    const float inner = 0.1f - 0.001f - kRadius - 0.001f;
    int placed = 0;
    for (int layer = 0; placed < count; ++layer) {
      float y = lift + 0.001f + kRadius + 0.001f + static_cast<float>(layer) * step;
      for (float x = -inner; x <= inner && placed < count; x += step)
        for (float z = -inner; z <= inner && placed < count; z += step)
          if (x * x + z * z <= inner * inner && emitter->EmitAt({x, y, z}, {})) ++placed;
    }
  }
  // Swings the cup 2 cm either way once a second (when `swing`), then steps one frame.
  void Frame(bool swing) {
    if (swing) {
      t += kFrame;
      cup->transform().SetPosition({0.02f * static_cast<float>(std::sin(t * 2 * engine::kPi)), 0, 0});
    }
    solver->Step(kFrame);
  }
  // One frame of the held cup's glide (see Carried), eased in and out over two seconds.
  void Glide(float lift) {
    t = std::min(t + kFrame, 2.0);
    const double u = t / 2.0, s = u * u * (3 - 2 * u);
    cup->transform().SetPosition({0.2f * static_cast<float>(s), lift, 0});
    cup->transform().SetEulerAngles({0, 30 * static_cast<float>(s), 0});
    solver->Step(kFrame);
  }
  double t = 0;
};

// The liquid's centre of mass and the mean height of its highest 5%.
struct Shape {
  engine::Vec3 centre{};
  float top = 0;
  explicit Shape(const engine::FluidEmitter& e) {
    std::vector<float> heights;
    for (engine::Vec3 p : e.positions()) {
      centre += p;
      heights.push_back(p.y);
    }
    if (heights.empty()) return;
    centre = centre / static_cast<float>(heights.size());
    std::sort(heights.begin(), heights.end(), std::greater<>());
    const std::size_t n = std::max<std::size_t>(1, heights.size() / 20);
    for (std::size_t i = 0; i < n; ++i) top += heights[i];
    top /= static_cast<float>(n);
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

void ReportShapes(benchmark::State& state, const CupScene& current, const CupScene& reference) {
  if (current.emitter->particleCount() != reference.emitter->particleCount())
    state.SkipWithError("the two paths lost different particles");
  Shape a(*current.emitter), b(*reference.emitter);
  state.counters["com_mm"] = 1000.0 * (a.centre - b.centre).Length();
  state.counters["top_mm"] = 1000.0 * std::fabs(a.top - b.top);
}

// Seconds per frame of `frames` frames of each of two scenes, a frame of one then a frame of
// the other, so that both see the same load of a shared machine; `frame` steps a scene once,
// `after` runs after each pair of frames, untimed.
template <class Frame, class After>
std::pair<double, double> TimeAlternating(CupScene& a, CupScene& b, int frames, Frame frame, After after) {
  double ta = 0, tb = 0;
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    frame(a);
    auto t1 = std::chrono::steady_clock::now();
    frame(b);
    auto t2 = std::chrono::steady_clock::now();
    ta += std::chrono::duration<double>(t1 - t0).count();
    tb += std::chrono::duration<double>(t2 - t1).count();
    after();
  }
  return {ta / frames, tb / frames};
}
std::pair<double, double> TimeAlternating(CupScene& a, CupScene& b, int frames, bool swing) {
  return TimeAlternating(a, b, frames, [swing](CupScene& c) { c.Frame(swing); }, [] {});
}

// The liquid at rest in the cup (`swing` false) or sloshing in the swinging cup: the current
// path in the measured loop, then as many frames of each path back to back for the ratio.
void BM_FluidStep(benchmark::State& state, bool swing) {
  const auto count = static_cast<int>(state.range(0));
  CupScene scene(count, false), reference(count, true);
  for (int i = 0; i < 240; ++i) {  // settles and warms the scratch arrays
    scene.Frame(swing);
    reference.Frame(swing);
  }
  bench::AllocationScope allocations;
  for (auto _ : state) {
    scene.Frame(swing);
    benchmark::ClobberMemory();
  }
  Report(state, count, allocations.Count());
  if (scene.emitter->particleCount() != count) state.SkipWithError("particles were lost");
  // The swinging cups must stand alike before the shapes are compared; liquid at rest needs no
  // catching up (and the measured loop ran far more frames than the plain path could in time).
  if (swing)
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) reference.Frame(swing);
  const auto [current, plain] = TimeAlternating(scene, reference, 240, swing);
  state.counters["plain_us"] = plain * 1e6;
  state.counters["ratio"] = current / plain;
  state.counters["pairs"] = static_cast<double>(scene.solver->pairCount()) / count;
  state.counters["plain_pairs"] = static_cast<double>(reference.solver->pairCount()) / count;
  // The settled shapes: both stop swinging and rest for two seconds.
  for (int i = 0; i < 120; ++i) {
    scene.Frame(false);
    reference.Frame(false);
  }
  ReportShapes(state, scene, reference);
}
BENCHMARK_CAPTURE(BM_FluidStep, AtRest, false)->Arg(1000)->Arg(3000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FluidStep, Sloshing, true)->Arg(1000)->Arg(3000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The held cup's glide, carried against stepped: one iteration settles both scenes, glides them
// frame by frame in turn and lets them rest.
void BM_FluidCarried(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  constexpr float kLift = 0.5f;
  double carried = 0, stepped = 0, asleep = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CupScene scene(count, false, true, kLift), plain(count, false, true, kLift);
    plain.solver->carrying = false;
    const int pour = static_cast<int>(std::ceil(count / 400.0 / kFrame)) + 240;
    for (int i = 0; i < pour; ++i) {
      scene.Frame(false);
      plain.Frame(false);
    }
    state.ResumeTiming();
    const auto [a, b] = TimeAlternating(
        scene, plain, 120, [](CupScene& c) { c.Glide(kLift); },
        [&] { asleep += scene.solver->steppedParticleCount() == 0; });
    carried += a;
    stepped += b;
    state.PauseTiming();
    for (int i = 0; i < 120; ++i) {
      scene.Frame(false);
      plain.Frame(false);
    }
    ReportShapes(state, scene, plain);  // both cups end at the same pose: as in the cup's frame
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_us"] = 1e6 * carried / n;
  state.counters["stepped_us"] = 1e6 * stepped / n;
  state.counters["ratio"] = carried / stepped;
  state.counters["asleep_frames"] = asleep / n;
}
BENCHMARK(BM_FluidCarried)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A whole pour of `count` particles into the cup at 400 a second, and four seconds to settle:
// one iteration is the whole scene, on each path.
void BM_FluidPourAndSettle(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const int frames = static_cast<int>(std::ceil(count / 400.0 / kFrame)) + 240;
  double current = 0, plain = 0;
  for (auto _ : state) {
    CupScene scene(count, false, true), reference(count, true, true);
    const auto [a, b] = TimeAlternating(scene, reference, frames, false);
    current += a;
    plain += b;
    state.PauseTiming();
    ReportShapes(state, scene, reference);
    state.counters["lost"] = count - scene.emitter->particleCount();
    state.ResumeTiming();
  }
  state.counters["frame_us"] = 1e6 * current / static_cast<double>(state.iterations());
  state.counters["plain_us"] = 1e6 * plain / static_cast<double>(state.iterations());
  state.counters["ratio"] = current / plain;
}
BENCHMARK(BM_FluidPourAndSettle)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
