// The generated art reaches the GPU ahead of need: the first frame uploads what it shows, the
// frames after it the rest a few at a time, and from then on no frame of a whole level (every
// mini-game, the panels) makes a texture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "RenderTestSupport.h"
#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "art/GeneratedImages.h"
#include "engine/content/Enum.h"
#include "engine/core/World.h"
#include "game/level/GameStatesManager.h"

namespace {

namespace fs = std::filesystem;

TEST(ArtAhead, NoFrameAfterTheUploadsMakesATextureThroughAWholeLevel) {
  rendertest::Offscreen screen(90, 160);
  ASSERT_TRUE(screen.window) << screen.error;
  render::GameRenderer& renderer = *screen.renderer;
  const sillage::SessionOptions options = rendertest::FreshSession("sillage-render-art-ahead");
  sillage::GameSession session(options);
  engine::World& world = session.world();
  session.LoadMainScene();
  sillage::Autoplayer player(world, sillage::AutoplayPolicy::Success, 1);
  std::set<std::string> miniGames;
  engine::Delegate<game::MiniGameType> onMiniGame(
      [&](game::MiniGameType type) { miniGames.insert(engine::EnumName(type)); });
  game::GameStatesManager::MiniGameStarted.Add(onMiniGame);

  int frames = 0, uploadedBy = -1, lateTextures = 0;
  std::string lateAt;
  while (world.clock().time() < 45) {
    player.Tick();
    world.Step(1.0 / 60.0);
    if (++frames % 4 != 1) continue;  // every fourth frame drawn, to keep the test quick
    renderer.Render(world, screen.width(), screen.height());
    const int rendered = frames / 4 + 1;
    if (rendered == 1) {
      EXPECT_GT(renderer.lastArtWork().textures, 0) << "the first frame uploads what it shows";
      EXPECT_FALSE(renderer.allArtUploaded());
    } else if (uploadedBy >= 0 && renderer.lastArtWork().textures > 0) {
      lateTextures += renderer.lastArtWork().textures;
      if (lateAt.empty()) lateAt = std::to_string(world.clock().time()) + " s";
    }
    if (uploadedBy < 0 && renderer.allArtUploaded()) uploadedBy = rendered;
  }
  game::GameStatesManager::MiniGameStarted.Remove(onMiniGame);
  fs::remove_all(options.dataDir);

  EXPECT_EQ(renderer.lastGlError(), "");
  // At least one upload per frame, two per picture (scene and interface).
  ASSERT_GE(uploadedBy, 0) << "the art never finished uploading";
  EXPECT_LE(uploadedBy, 2 * static_cast<int>(art::KnownNames().size()) + 1);
  EXPECT_EQ(lateTextures, 0) << "textures made after all art was uploaded, first at " << lateAt;
  EXPECT_GE(miniGames.size(), 4u) << "the level was played through its mini-games";
}

}  // namespace
