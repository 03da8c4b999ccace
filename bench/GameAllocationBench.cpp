// Heap allocations per frame while a level is played on the shipped content by the built-in
// player (success policy, no trace, settings kept in memory): for each mini-game, the frames
// from half a second after it starts to its end, leaving out the frames in which the player
// acts (a tap or click queues an input) and the frame after. The aim is none.
// <MiniGame>_allocs_per_frame = allocations over those frames / frames; <MiniGame>_frames =
// frames counted; <MiniGame>_worst = most allocations in one of them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

#include "AllocationCounter.h"
#include "PlayedLevel.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct Tally {
  std::uint64_t allocations = 0;
  int frames = 0;
  std::uint64_t worst = 0;
  std::uint64_t player = 0;  // by the built-in player's look at the scene
};

void BM_GameFrameAllocations(benchmark::State& state) {
  std::map<std::string, Tally> tallies;
  for (auto _ : state) {
    bench::PlayedLevel level("sillage-bench-data");
    while (level.More()) {
      bench::AllocationScope allocations;
      level.player().Tick();
      const std::uint64_t byPlayer = allocations.Count();
      level.world().Step(kFrame);
      const std::uint64_t count = allocations.Count() - byPlayer;
      if (level.Counts()) {
        Tally& t = tallies[level.miniGame()];
        t.player += byPlayer;
        t.allocations += count;
        t.worst = std::max(t.worst, count);
        ++t.frames;
      }
    }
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
