// Key moments of the shipped game, played by the built-in player on the virtual clock and
// rendered offscreen: each renders without GL errors, is not blank, draws what the moment is
// about (the bottle's glass, the poured liquid, the mist) and stays close to its reference.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "engine/content/Enum.h"
#include "game/interface/CanvasController.h"
#include "game/level/GameStatesManager.h"

namespace {

namespace fs = std::filesystem;

struct Moment {
  const char* name;
  // What it follows: a mini-game starting (by type) or a panel being shown (by name); neither:
  // the start of the run.
  std::string minigame, panel;
  double after;  // seconds of game time after that
  bool fluid = false, particles = false;
  int figures = 1;  // posed figures at least (the men come in for the proposal)
};

struct Captured {
  std::string name;
  render::Picture picture;
  render::SceneStats stats;
  std::string glError;
  double time = 0;
  // The same moment drawn once more, nothing having moved.
  render::Picture again;
  render::SceneStats againStats;
};

// Plays a level with the built-in player and renders each moment once it is due.
std::vector<Captured> Play(rendertest::Offscreen& screen, sillage::AutoplayPolicy policy,
                           const std::vector<Moment>& moments) {
  const sillage::SessionOptions options =
      rendertest::FreshSession("sillage-render-" + std::to_string(static_cast<int>(policy)));
  sillage::GameSession session(options);
  engine::World& world = session.world();
  session.LoadMainScene();
  sillage::Autoplayer player(world, policy, 1);

  std::vector<Captured> out;
  std::size_t next = 0;
  // When each mini-game first started and each panel was first shown, in game time.
  std::map<std::string, double> seen;
  engine::Delegate<game::MiniGameType> onMiniGame([&](game::MiniGameType type) {
    seen.emplace("minigame:" + std::string(engine::EnumName(type)), world.clock().time());
  });
  engine::Delegate<const std::string&, const char*> onPanel([&](const std::string& name, const char* op) {
    if (std::string(op) == "show") seen.emplace("panel:" + name, world.clock().time());
  });
  game::GameStatesManager::MiniGameStarted.Add(onMiniGame);
  game::CanvasController::PanelEvents.Add(onPanel);
  auto dueTime = [&](const Moment& m) {
    if (m.minigame.empty() && m.panel.empty()) return m.after;
    auto it = seen.find(m.minigame.empty() ? "panel:" + m.panel : "minigame:" + m.minigame);
    return it == seen.end() ? -1.0 : it->second + m.after;
  };

  while (next < moments.size() && world.clock().time() < 150) {
    player.Tick();
    world.Step(1.0 / 60.0);
    const double due = dueTime(moments[next]);
    if (due >= 0 && world.clock().time() >= due - 1e-9) {
      Captured& c = out.emplace_back();
      screen.renderer->Render(world, screen.width(), screen.height());
      c.name = moments[next].name;
      c.picture = render::ReadFramebuffer(screen.width(), screen.height());
      c.stats = screen.renderer->sceneStats();
      c.glError = screen.renderer->lastGlError();
      c.time = world.clock().time();
      screen.renderer->Render(world, screen.width(), screen.height());
      c.again = render::ReadFramebuffer(screen.width(), screen.height());
      c.againStats = screen.renderer->sceneStats();
      ++next;
    }
  }
  game::GameStatesManager::MiniGameStarted.Remove(onMiniGame);
  game::CanvasController::PanelEvents.Remove(onPanel);
  fs::remove_all(options.dataDir);
  return out;
}

class KeyMoments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { screen_ = new rendertest::Offscreen(360, 640); }
  static void TearDownTestSuite() {
    delete screen_;
    screen_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(screen_->window) << screen_->error; }

  std::vector<Captured> Check(sillage::AutoplayPolicy policy, const std::vector<Moment>& moments) {
    std::vector<Captured> shots = Play(*screen_, policy, moments);
    EXPECT_EQ(shots.size(), moments.size()) << "the level ended before every moment was reached";
    if (shots.size() != moments.size()) return {};
    for (std::size_t i = 0; i < shots.size(); ++i) {
      const Captured& c = shots[i];
      SCOPED_TRACE(c.name + " at " + std::to_string(c.time) + " s");
      EXPECT_EQ(c.glError, "");
      // Not blank: a lit scene has many shades even behind the fog; a cleared frame has one.
      EXPECT_GT(rendertest::DistinctColours(c.picture), 12);
      // The customer (and the men once they come in) are posed figures with faces.
      EXPECT_GE(c.stats.figures, moments[i].figures);
      EXPECT_EQ(c.stats.faces, c.stats.figures);
      EXPECT_GT(c.stats.transparent, 0) << "the glass of the bottles";
      EXPECT_GE(c.stats.shadows, 2) << "under the customer and what stands on the table";
      if (moments[i].fluid) {
        EXPECT_GT(c.stats.fluid, 10) << "the poured liquid";
        EXPECT_GT(c.stats.liquidTriangles, 100) << "the liquid's surface over its particles";
        // Its particles moved since the moment before: the surface is built. Drawn again with
        // nothing moved, the last surface is drawn as it was.
        EXPECT_EQ(c.stats.liquidBuilds, 1);
        EXPECT_EQ(c.againStats.liquidBuilds, 0);
        EXPECT_EQ(c.againStats.liquidTriangles, c.stats.liquidTriangles);
        EXPECT_TRUE(c.again.rgba == c.picture.rgba) << "the same picture";
      }
      if (moments[i].particles) {
        EXPECT_GT(c.stats.particles, 5) << "the particles of the moment";
      }
      rendertest::ExpectCloseToReference(c.picture, c.name);
    }
    return shots;
  }

  static rendertest::Offscreen* screen_;
};

rendertest::Offscreen* KeyMoments::screen_ = nullptr;

TEST_F(KeyMoments, ASuccessfulLevelFromBottlePickToTheCompleteScreen) {
  const std::vector<Captured> shots = Check(sillage::AutoplayPolicy::Success, {
                                              {"walk-in", "", "", 1.5},
                                              {"bottle-pick", "PerfumeBottlePick", "", 1.2},
                                              {"flavor-pick-request", "FlavorPick", "", 1.0},
                                              {"pour", "FlavorPick", "", 6.5, true},
                                              {"label-pick", "LabelPick", "", 1.2},
                                              {"spray", "Arm", "", 0.8, false, true},
                                              {"success-proposal", "Arm", "", 13.0, false, false, 3},
                                              {"level-complete-success", "", "LevelCompleteCanvas", 0.4},
                                          });
  ASSERT_FALSE(shots.empty());
  // The customer's parts are drawn at once; the proposal's three figures take more vertices than
  // a draw holds, and the room kept for them stays that of one draw (built whole, it would grow
  // to theirs and be kept so for the rest of the game).
  const render::SceneStats& walkIn = shots.front().stats;
  const render::SceneStats& proposal = shots[6].stats;
  EXPECT_EQ(walkIn.batchDraws, 1);
  EXPECT_GT(proposal.batchVertices, render::kFigureBatchVertices);
  EXPECT_GE(proposal.batchDraws, 2);
  EXPECT_LE(proposal.batchVerticesKept, render::kFigureBatchVertices);
}

TEST_F(KeyMoments, AFailedLevelEndsOnTheRetryScreen) {
  Check(sillage::AutoplayPolicy::Fail,
        {{"reaction-fail", "Arm", "", 12.3}, {"level-complete-fail", "", "LevelCompleteCanvas", 0.4}});
}

}  // namespace
