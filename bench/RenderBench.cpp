// Cost of rendering one frame of a busy moment at 720x1280 offscreen: the pour (liquid in the
// funnel and the bottle), the customer, the request panel over the scene. Measured with
// glFinish, so that the software rasteriser's work (llvmpipe's threads) is inside the frame;
// the CPU column is the whole process's CPU time. allocs_per_frame: heap allocations per frame
// once the first has made what the scene needs (the GL driver's included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "app/Autoplay.h"
#include "art/Painted.h"
#include "app/GameSession.h"
#include "engine/content/Enum.h"
#include "engine/settings/StoredSettings.h"
#include "game/level/GameStatesManager.h"
#include "render/GameRenderer.h"
#include "render/Gl.h"
#include "window/GameWindow.h"

namespace {

void BM_RenderBusyFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  window::WindowOptions wo;
  wo.hidden = true;
  wo.resizable = false;
  std::string error;
  auto win = window::GameWindow::Open(wo, error);
  if (!win) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    render::GameRenderer renderer;
    sillage::SessionOptions o;
    o.contentDir = SILLAGE_CONTENT_DIR;
    o.dataDir = std::filesystem::temp_directory_path() / "sillage-bench-render";
    sillage::GameSession session(o);
    session.world().settings().UseStorage(std::make_shared<engine::MemorySettingsStorage>());
    session.LoadMainScene();
    engine::World& world = session.world();
    sillage::Autoplayer player(world, sillage::AutoplayPolicy::Success, 1);
    // Play to the middle of the first pour.
    double pourAt = -1;
    engine::Delegate<game::MiniGameType> onMiniGame([&](game::MiniGameType type) {
      if (std::string(engine::EnumName(type)) == "FlavorPick" && pourAt < 0)
        pourAt = world.clock().time() + 6.5;
    });
    game::GameStatesManager::MiniGameStarted.Add(onMiniGame);
    while ((pourAt < 0 || world.clock().time() < pourAt) && world.clock().time() < 60) {
      player.Tick();
      world.Step(1.0 / 60);
    }
    game::GameStatesManager::MiniGameStarted.Remove(onMiniGame);
    const int w = win->framebufferWidth(), h = win->framebufferHeight();
    renderer.Render(world, w, h);  // first frame: shaders, meshes, textures
    glFinish();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
      bench::AllocationScope scope;
      renderer.Render(world, w, h);
      glFinish();
      allocations += scope.Count();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    const render::SceneStats& s = renderer.sceneStats();
    state.counters["fluid"] = s.fluid;
    state.counters["liquid_triangles"] = s.liquidTriangles;
    state.counters["meshes"] = s.opaque + s.transparent;
    state.counters["figures"] = s.figures;
  }
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Time spent making textures from generated art per frame over the first 40 s of a level drawn
// at 360x640 every frame with a fresh renderer: the first frame's, and the most of any later
// frame's (which includes the between-frame uploads after the first), as wall time and as the
// drawing thread's CPU time (on a loaded machine the wall time includes waits for a core).
void BM_ArtPerFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  window::WindowOptions wo;
  wo.width = 360;
  wo.height = 640;
  wo.hidden = true;
  wo.resizable = false;
  std::string error;
  auto win = window::GameWindow::Open(wo, error);
  if (!win) {
    state.SkipWithError(error.c_str());
    return;
  }
  art::StartPainting(SILLAGE_ART_PACK);  // as sillage-window does
  double firstCpu = 0, worstCpu = 0, first = 0, worst = 0, worstAt = 0, total = 0, uploadedAt = -1;
  int frames = 0;
  for (auto _ : state) {
    render::GameRenderer renderer;
    sillage::SessionOptions o;
    o.contentDir = SILLAGE_CONTENT_DIR;
    o.dataDir = std::filesystem::temp_directory_path() / "sillage-bench-art";
    std::filesystem::remove_all(o.dataDir);
    sillage::GameSession session(o);
    session.world().settings().UseStorage(std::make_shared<engine::MemorySettingsStorage>());
    session.LoadMainScene();
    engine::World& world = session.world();
    sillage::Autoplayer player(world, sillage::AutoplayPolicy::Success, 1);
    const int w = win->framebufferWidth(), h = win->framebufferHeight();
    for (frames = 0; world.clock().time() < 40; ++frames) {
      player.Tick();
      world.Step(1.0 / 60);
      renderer.Render(world, w, h);
      const double ms = renderer.lastArtWork().seconds * 1000;
      total += ms;
      const double cpu = renderer.lastArtWork().cpuSeconds * 1000;
      if (frames == 0) firstCpu = cpu;
      else worstCpu = std::max(worstCpu, cpu);
      if (frames == 0) {
        first = ms;
      } else if (ms > worst) {
        worst = ms;
        worstAt = world.clock().time();
      }
      if (uploadedAt < 0 && renderer.allArtUploaded()) uploadedAt = world.clock().time();
    }
    glFinish();
  }
  state.counters["first_frame_art_ms"] = first;
  state.counters["worst_later_frame_art_ms"] = worst;
  state.counters["worst_at_s"] = worstAt;
  state.counters["first_frame_art_cpu_ms"] = firstCpu;
  state.counters["worst_later_frame_art_cpu_ms"] = worstCpu;
  state.counters["all_uploaded_at_s"] = uploadedAt;
  state.counters["art_ms_total"] = total;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_ArtPerFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
