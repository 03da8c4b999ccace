// A frame drawn again with nothing changed allocates nothing on the heap: the renderer keeps its
// draw lists, mesh keys, figure parts and text layout in buffers it reuses. Checked in every
// mini-game of a level played by the built-in player, once what the moment shows is on the GPU.
// Allocations are counted by replacing the global operator new and delete in this test binary
// (the default nothrow forms go through them; the aligned ones are left as they are).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>

#include "RenderTestSupport.h"
#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "art/Painted.h"
#include "engine/content/Enum.h"
#include "engine/core/Delegate.h"
#include "engine/settings/StoredSettings.h"
#include "game/level/GameStatesManager.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

TEST(FrameAllocation, AFrameDrawnAgainAllocatesNothingInEachMiniGame) {
  rendertest::Offscreen screen(180, 320);
  ASSERT_TRUE(screen.window) << screen.error;
  const sillage::SessionOptions options = rendertest::FreshSession("sillage-render-allocs");
  sillage::GameSession session(options);
  engine::World& world = session.world();
  world.settings().UseStorage(std::make_shared<engine::MemorySettingsStorage>());
  session.LoadMainScene();
  sillage::Autoplayer player(world, sillage::AutoplayPolicy::Success, 1);

  // Each mini-game is looked at a second after it starts (its set-up done, its play going on).
  std::string current;
  double startedAt = -1;
  engine::Delegate<game::MiniGameType> started([&](game::MiniGameType type) {
    current = engine::EnumName(type);
    startedAt = world.clock().time();
  });
  game::GameStatesManager::MiniGameStarted.Add(started);
  std::map<std::string, std::uint64_t> again;  // allocations of the frame drawn again, by mini-game
  bool warm = false;
  while (world.clock().time() < 90 && again.size() < 5) {
    player.Tick();
    world.Step(1.0 / 60);
    if (current.empty() || again.count(current) || world.clock().time() < startedAt + 1) continue;
    screen.renderer->Render(world, screen.width(), screen.height());
    // Where pictures are painted ahead, the first look also puts the rest on the GPU, a few a
    // frame (else each is made when first drawn, in the frames before the one counted).
    for (int i = 0; !warm && i < 2000 && art::PaintsAhead() && !screen.renderer->allArtUploaded(); ++i)
      screen.renderer->Render(world, screen.width(), screen.height());
    warm = true;
    // Once more with what this moment needs made, then the frame that is counted.
    screen.renderer->Render(world, screen.width(), screen.height());
    const std::uint64_t before = g_allocations.load();
    screen.renderer->Render(world, screen.width(), screen.height());
    again[current] = g_allocations.load() - before;
    EXPECT_EQ(screen.renderer->lastGlError(), "") << current;
  }
  game::GameStatesManager::MiniGameStarted.Remove(started);
  fs::remove_all(options.dataDir);

  // The level goes through the bottle, the flavours, the label and the spraying at least.
  EXPECT_GE(again.size(), 4u);
  for (const auto& [minigame, count] : again) EXPECT_EQ(count, 0u) << minigame << " frame drawn again";
}

}  // namespace
