// Cost of rendering one frame of a busy moment at 720x1280 offscreen: the pour (liquid in the
// funnel and the bottle), the customer, the request panel over the scene. Measured with
// glFinish, so that the software rasteriser's work (llvmpipe's threads) is inside the frame;
// the CPU column is the whole process's CPU time.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Autoplay.h"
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
    for (auto _ : state) {
      renderer.Render(world, w, h);
      glFinish();
    }
    const render::SceneStats& s = renderer.sceneStats();
    state.counters["fluid"] = s.fluid;
    state.counters["meshes"] = s.opaque + s.transparent;
    state.counters["figures"] = s.figures;
  }
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
