// Cost of rendering one frame of a busy moment at 720x1280 offscreen: the pour (liquid in the
// funnel and the bottle), the customer, the request panel over the scene. Measured with
// glFinish, so that the software rasteriser's work (llvmpipe's threads) is inside the frame;
// the CPU column is the whole process's CPU time. allocs_per_frame: heap allocations per frame
// once the first frames have made what the scene needs and put every picture on the GPU (the
// GL driver's C++ allocations included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "PlayedLevel.h"
#include "app/Autoplay.h"
#include "art/Painted.h"
#include "app/GameSession.h"
#include "engine/content/Enum.h"
#include "engine/core/Delegate.h"
#include "engine/settings/StoredSettings.h"
#include "game/level/GameStatesManager.h"
#include "game/level/LevelManager.h"
#include "render/GameRenderer.h"
#include "render/Gl.h"
#include "window/GameWindow.h"

namespace {

// A hidden offscreen window of the given size (the default size when zero) with its GL context,
// or null after telling the benchmark why.
std::unique_ptr<window::GameWindow> OpenOffscreen(benchmark::State& state, int width = 0, int height = 0) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  window::WindowOptions wo;
  if (width > 0) wo.width = width;
  if (height > 0) wo.height = height;
  wo.hidden = true;
  wo.resizable = false;
  std::string error;
  auto win = window::GameWindow::Open(wo, error);
  if (!win) state.SkipWithError(error.c_str());
  return win;
}

void BM_RenderBusyFrame(benchmark::State& state) {
  auto win = OpenOffscreen(state);
  if (!win) return;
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
    // Then the pictures not shown yet, a few a frame, so that the frames measured are steady.
    for (int i = 0; i < 600 && !renderer.allArtUploaded(); ++i) renderer.Render(world, w, h);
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

// Heap allocations per rendered frame while a level is played and drawn at 360x640 every
// frame (the built-in player, success policy): for each mini-game, the frames from half a
// second after it starts to its end, once every picture is on the GPU, leaving out the frames
// in which the player acts and the frame after (as the headless count does). Only the
// renderer's allocations are counted (the step's are the headless benchmark's). The aim is none.
// <MiniGame>_render_allocs_per_frame, <MiniGame>_render_worst (most in one frame),
// <MiniGame>_frames (frames counted), <MiniGame>_frames_allocating (of them, those that
// allocated at all: a picture, a mesh or a glyph met for the first time, the GL driver's
// first use of a drawing state).
void BM_RenderedFrameAllocations(benchmark::State& state) {
  auto win = OpenOffscreen(state, 360, 640);
  if (!win) return;
  art::StartPainting(SILLAGE_ART_PACK);
  struct Tally {
    std::uint64_t allocations = 0, worst = 0;
    int frames = 0, allocating = 0;
  };
  std::map<std::string, Tally> tallies;
  for (auto _ : state) {
    render::GameRenderer renderer;
    bench::PlayedLevel level("sillage-bench-render-allocs");
    const int w = win->framebufferWidth(), h = win->framebufferHeight();
    while (level.More()) {
      level.player().Tick();
      level.world().Step(1.0 / 60);
      bench::AllocationScope scope;
      renderer.Render(level.world(), w, h);
      const std::uint64_t count = scope.Count();
      if (level.Counts() && renderer.allArtUploaded()) {
        Tally& t = tallies[level.miniGame()];
        t.allocations += count;
        t.worst = std::max(t.worst, count);
        ++t.frames;
        t.allocating += count > 0;
      }
    }
    glFinish();
  }
  for (const auto& [name, t] : tallies) {
    state.counters[name + "_render_allocs_per_frame"] =
        t.frames ? static_cast<double>(t.allocations) / t.frames : 0;
    state.counters[name + "_render_worst"] = static_cast<double>(t.worst);
    state.counters[name + "_frames"] = t.frames;
    state.counters[name + "_frames_allocating"] = t.allocating;
  }
}
BENCHMARK(BM_RenderedFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Time spent making textures from generated art per frame over the first 40 s of a level drawn
// at 360x640 every frame with a fresh renderer: the first frame's, and the most of any later
// frame's (which includes the between-frame uploads after the first), as wall time and as the
// drawing thread's CPU time (on a loaded machine the wall time includes waits for a core).
void BM_ArtPerFrame(benchmark::State& state) {
  auto win = OpenOffscreen(state, 360, 640);
  if (!win) return;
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
