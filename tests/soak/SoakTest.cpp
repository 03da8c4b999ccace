// Long runs that watch the heap: many levels headless, and several drawn offscreen. What a level
// leaves behind (pulses kept, meshes built for a size seen once) must not pile up level after level.
//
// The heap in use (glibc's count of allocated bytes, the GL driver's included) is read at the
// start of each level, after a warm-up; the run fails when the lowest reading of the last levels
// is above the lowest of the first ones by more than a small allowance per level. The lowest of a
// window, not a single reading, so that a level that happens to be mid-allocation does not count.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "game/core/QuorGameManager.h"
#include "render/GameRenderer.h"
#include "render/Gl.h"
#include "window/GameWindow.h"

namespace {

namespace fs = std::filesystem;

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Bytes live through operator new: the game's own allocations, without the software GL driver's
// (C, through malloc), whose pools grow and shrink with its threads' timing.
std::atomic<long long> g_liveNewBytes{0};

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  g_liveNewBytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  g_liveNewBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

struct Readings {
  std::vector<std::size_t> atLevelStart;
  std::vector<long long> newBytesAtLevelStart;
  std::vector<int> meshesAtLevelStart;

  // Growth between the lowest reading of the levels [from, from + window) and of the last window.
  long long Growth(std::size_t from, std::size_t window) const {
    const auto lowest = [&](std::size_t begin) {
      return *std::min_element(atLevelStart.begin() + static_cast<long>(begin),
                               atLevelStart.begin() + static_cast<long>(begin + window));
    };
    return static_cast<long long>(lowest(atLevelStart.size() - window)) - static_cast<long long>(lowest(from));
  }
  std::string Describe() const {
    std::ostringstream s;
    for (std::size_t v : atLevelStart) s << v / 1024 << " ";
    return s.str() + "(KiB at each level start)";
  }
};

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() /
            ("sillage-soak-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(data_, ec);
  }

  // Plays `levels` levels with the built-in player (alternating outcomes), reading the heap at
  // each level start.
  Readings Play(int levels, sillage::RunHooks hooks = {}) {
    sillage::HeadlessOptions o;
    o.session.contentDir = SILLAGE_CONTENT_DIR;
    o.session.dataDir = data_;
    o.levels = levels;
    o.autoplay = "random";
    o.maxSeconds = 1e7;
    o.hooks = std::move(hooks);
    Readings readings;
    engine::Delegate<> onStart([&] {
      readings.atLevelStart.push_back(HeapInUse());
      readings.newBytesAtLevelStart.push_back(g_liveNewBytes.load());
      if (meshes_) readings.meshesAtLevelStart.push_back(meshes_());
    });
    game::QuorGameManager::OnLevelStart.Add(onStart);
    std::ostringstream out, err;
    const sillage::ExitCode code = sillage::RunHeadless(o, out, err);
    game::QuorGameManager::OnLevelStart.Remove(onStart);
    EXPECT_EQ(code, sillage::ExitCode::Done) << err.str();
    return readings;
  }

  fs::path data_;
  std::function<int()> meshes_;  // the meshes the renderer holds, when it draws
};

TEST_F(SoakTest, ManyLevelsHeadlessLeaveTheHeapWhereItWas) {
  constexpr int kLevels = 80;
  const Readings r = Play(kLevels);
  ASSERT_GE(r.atLevelStart.size(), static_cast<std::size_t>(kLevels));
  // From level 10 to the end: under 1 KiB a level (a level's pulses alone were about 25 KiB).
  const long long allowance = 1024LL * (kLevels - 10);
  EXPECT_LT(r.Growth(10, 10), allowance) << r.Describe();
  std::cout << r.Describe() << "\n";
}

TEST_F(SoakTest, LevelsDrawnOffscreenLeaveTheHeapWhereItWas) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  window::WindowOptions wo;
  wo.width = 144;
  wo.height = 256;
  wo.hidden = true;
  wo.resizable = false;
  std::string error;
  std::unique_ptr<window::GameWindow> win = window::GameWindow::Open(wo, error);
  ASSERT_TRUE(win) << error;
  auto renderer = std::make_unique<render::GameRenderer>();

  sillage::RunHooks hooks;
  // Every third frame is drawn: what each frame builds is then still drawn thousands of times a
  // level, and the software renderer keeps the run short.
  long long frame = 0;
  hooks.afterFrame = [&](engine::World& world) {
    if (++frame % 3 != 0) return false;
    renderer->Render(world, win->framebufferWidth(), win->framebufferHeight());
    win->Swap();
    // An offscreen surface's swap hands nothing to a display, so the driver may keep queueing the
    // frames' commands; a window's swap would have flushed them.
    glFlush();
    return false;
  };
  meshes_ = [&] { return renderer->sceneStats().meshesCached; };
  constexpr int kLevels = 7;
  const Readings r = Play(kLevels, hooks);
  renderer.reset();
  ASSERT_GE(r.atLevelStart.size(), static_cast<std::size_t>(kLevels));
  std::ostringstream seen;
  for (std::size_t i = 0; i < r.atLevelStart.size(); ++i)
    seen << "level " << i << ": heap " << r.atLevelStart[i] / 1024 << " KiB, game's own "
         << r.newBytesAtLevelStart[i] / 1024 << " KiB, meshes " << r.meshesAtLevelStart[i] << "\n";
  // The software driver's own pools are shown, not judged: they follow its threads' timing. What
  // the game holds is judged from level 2 on: its own allocations grow by under 64 KiB a level
  // (meshes built per frame grew them by megabytes), and the meshes it keeps do not pile up.
  const auto lowest = [&](std::size_t from, std::size_t n) {
    return *std::min_element(r.newBytesAtLevelStart.begin() + static_cast<long>(from),
                             r.newBytesAtLevelStart.begin() + static_cast<long>(from + n));
  };
  const std::size_t last = r.newBytesAtLevelStart.size() - 2;
  EXPECT_LT(lowest(last, 2) - lowest(2, 2), 64LL * 1024 * static_cast<long long>(last - 2)) << seen.str();
  EXPECT_LE(r.meshesAtLevelStart.back(), r.meshesAtLevelStart[2] + 50) << seen.str();
  std::cout << seen.str();
}

}  // namespace
