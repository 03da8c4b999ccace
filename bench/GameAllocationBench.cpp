// Heap allocations per frame while a level is played on the shipped content by the built-in
// player (success policy, no trace, settings kept in memory): for each mini-game, the frames
// from half a second after it starts to its end, leaving out the frames in which the player
// acts (a tap or click queues an input) and the frame after. The aim is none.
// <MiniGame>_allocs_per_frame = allocations over those frames / frames; <MiniGame>_frames =
// frames counted; <MiniGame>_worst = most allocations in one of them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "engine/core/Delegate.h"
#include "engine/settings/StoredSettings.h"
#include "game/level/GameStatesManager.h"
#include "game/level/LevelManager.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kSettle = 30;  // frames after a mini-game starts that are its set-up

struct Tally {
  std::uint64_t allocations = 0;
  int frames = 0;
  std::uint64_t worst = 0;
  std::uint64_t player = 0;  // by the built-in player's look at the scene
};

void BM_GameFrameAllocations(benchmark::State& state) {
  std::map<std::string, Tally> tallies;
  for (auto _ : state) {
    sillage::SessionOptions options;
    options.contentDir = SILLAGE_CONTENT_DIR;
    options.dataDir = std::filesystem::temp_directory_path() / "sillage-bench-data";
    sillage::GameSession session(options);
    session.world().settings().UseStorage(std::make_shared<engine::MemorySettingsStorage>());
    session.LoadMainScene();
    engine::World& world = session.world();
    sillage::Autoplayer player(world, sillage::AutoplayPolicy::Success, 1);

    std::string current;
    int sinceStart = 0;
    engine::Delegate<game::MiniGameType> started([&](game::MiniGameType type) {
      for (const auto& [value, name] : EnumEntries(type))
        if (value == type) current = name;
      sinceStart = 0;
    });
    game::GameStatesManager::MiniGameStarted.Add(started);
    int lastActions = 0, quietFor = 0;
    // One level: up to two minutes of game time, until the next level has been set up.
    engine::Ref<engine::Transform> first;
    if (game::LevelManager::Instance) first = game::LevelManager::Instance->liveLevel();
    for (int frame = 0; frame < 120 * 60; ++frame) {
      bench::AllocationScope allocations;
      player.Tick();
      const std::uint64_t byPlayer = allocations.Count();
      world.Step(kFrame);
      const std::uint64_t count = allocations.Count() - byPlayer;
      ++sinceStart;
      quietFor = player.actions() != lastActions ? 0 : quietFor + 1;
      lastActions = player.actions();
      if (!current.empty() && sinceStart > kSettle && quietFor > 1) {
        Tally& t = tallies[current];
        t.player += byPlayer;
        t.allocations += count;
        t.worst = std::max(t.worst, count);
        ++t.frames;
      }
      engine::Ref<engine::Transform> live;
      if (game::LevelManager::Instance) live = game::LevelManager::Instance->liveLevel();
      if (!first) first = live;
      if (first && !(live == first)) break;  // the next level is live
    }
    game::GameStatesManager::MiniGameStarted.Remove(started);
  }
  for (const auto& [name, t] : tallies) {
    state.counters[name + "_allocs_per_frame"] = t.frames ? static_cast<double>(t.allocations) / t.frames : 0;
    state.counters[name + "_frames"] = t.frames;
    state.counters[name + "_worst"] = static_cast<double>(t.worst);
    state.counters[name + "_player_allocs_per_frame"] =
        t.frames ? static_cast<double>(t.player) / t.frames : 0;
  }
}
BENCHMARK(BM_GameFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
