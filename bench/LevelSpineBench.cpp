// Cost of one frame of the level spine on the shipped content, and of setting up a level.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameSession.h"
#include "engine/settings/StoredSettings.h"
#include "game/level/LevelManager.h"

namespace {

sillage::SessionOptions Options() {
  sillage::SessionOptions o;
  o.contentDir = SILLAGE_CONTENT_DIR;
  o.dataDir = std::filesystem::temp_directory_path() / "sillage-bench-data";
  return o;
}

void BM_LevelSpineFrame(benchmark::State& state) {
  sillage::GameSession session(Options());
  // Saves go to memory: the figure is the game's work, not the disk's.
  session.world().settings().UseStorage(std::make_shared<engine::MemorySettingsStorage>());
  session.LoadMainScene();
  engine::World& world = session.world();
  for (int i = 0; i < 120; ++i) world.Step(1.0 / 60);  // level set up and running
  for (auto _ : state) world.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelSpineFrame);

void BM_LevelSetUp(benchmark::State& state) {
  sillage::GameSession session(Options());
  // Saves go to memory: the figure is the game's work, not the disk's.
  session.world().settings().UseStorage(std::make_shared<engine::MemorySettingsStorage>());
  session.LoadMainScene();
  engine::World& world = session.world();
  world.Step(1.0 / 60);
  for (auto _ : state) {
    // Clearing the old level and creating the next one, then the frame that destroys the old.
    game::LevelManager::Instance->RestartLevel();
    world.Step(1.0 / 60);
  }
}
BENCHMARK(BM_LevelSetUp);

}  // namespace
