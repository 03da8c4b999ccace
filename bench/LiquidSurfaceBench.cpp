// Cost of building the liquid's surface on the CPU, once a frame: a bottle's pool of settled
// particles, the stream falling into it and what is left in the funnel above, at the pour's
// particle radius. allocs_per_frame: heap allocations per build once the buffers have grown.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "render/LiquidSurface.h"

namespace {

void BM_LiquidSurfaceBuild(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0));
  constexpr float r = 0.005f;
  render::LiquidVessel bottle;
  bottle.halfX = 0.046f;
  bottle.halfZ = 0.026f;
  bottle.base = 0.0035f;
  bottle.rim = 0.16f;
  bottle.squareness = 4;
  std::vector<render::LiquidParticle> ps;
  // Settled in the cup (a column narrower than the glass), a few layers deep.
  for (int i = 0; i < held; ++i) {
    const float a = static_cast<float>(i) * 2.4f;
    const float d = 0.024f * std::sqrt(static_cast<float>(i % 25) / 25.0f);
    ps.push_back({{d * std::cos(a), bottle.base + r + static_cast<float>(i / 25) * 1.8f * r, d * std::sin(a)},
                  {0.9f, 0.4f, 0.6f, 1}});
  }
  // The stream and the funnel above.
  for (int i = 0; i < 30; ++i)
    ps.push_back({{0.001f * static_cast<float>(i % 3), 0.17f + static_cast<float>(i) * 0.006f, 0}, {0.5f, 0.8f, 0.4f, 1}});
  for (int i = 0; i < 20; ++i)
    ps.push_back({{0.02f * std::cos(static_cast<float>(i)), 0.42f, 0.02f * std::sin(static_cast<float>(i))}, {0.5f, 0.8f, 0.4f, 1}});
  const std::vector<render::LiquidVessel> vessels{bottle};
  render::LiquidSurface surface;
  surface.Build(ps, r, vessels);  // the buffers grow once
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    surface.Build(ps, r, vessels);
    allocations += scope.Count();
    benchmark::DoNotOptimize(surface.indices().data());
  }
  state.counters["triangles"] = static_cast<double>(surface.indices().size() / 3);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LiquidSurfaceBuild)->Arg(60)->Arg(180)->Unit(benchmark::kMicrosecond);

}  // namespace
