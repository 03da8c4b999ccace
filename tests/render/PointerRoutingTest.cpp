// Window pointer presses reach the interface first (at the canvas point under them) and the 3D
// scene only when the interface does not take them: on the shipped game, a press and release
// on a bottle's button and then on OK end the bottle pick, and one on a flavour bottle pours
// it, in windows of other shapes too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "RenderTestSupport.h"
#include "app/GameSession.h"
#include "engine/content/Enum.h"
#include "engine/core/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Ui.h"
#include "game/level/GameStatesManager.h"
#include "render/ui/InterfaceRenderer.h"
#include "window/PointerRouter.h"

namespace {

namespace fs = std::filesystem;

class PointerRouting : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PointerRouting, ButtonsTakeClicksAndTheSceneTakesTheRest) {
  const auto [fbW, fbH] = GetParam();
  const sillage::SessionOptions options = rendertest::FreshSession("sillage-pointer-routing");
  sillage::GameSession session(options);
  engine::World& world = session.world();
  session.LoadMainScene();
  window::PointerRouter router(world);

  std::string started;
  engine::Delegate<game::MiniGameType> onMiniGame(
      [&](game::MiniGameType type) { started = std::string(engine::EnumName(type)); });
  game::GameStatesManager::MiniGameStarted.Add(onMiniGame);
  auto run = [&](double seconds) {
    for (double end = world.clock().time() + seconds; world.clock().time() < end;) world.Step(1.0 / 60);
  };
  // Presses and releases at the centre of an element, as a window of this size sees it.
  auto click = [&](const std::string& name) {
    engine::Ref<engine::GameObject> go = world.FindByName(name);
    ASSERT_TRUE(go) << name;
    const engine::Rect r = go->GetComponent<engine::RectTransform>()->rect();
    const engine::Vec2 at = render::WindowPointFromCanvas(r.center(), fbW, fbH);
    router.Down(0, at.x, at.y, fbW, fbH);
    router.Up(0, at.x, at.y, fbW, fbH);
    run(0.1);
  };

  run(0.1);
  while (started != "PerfumeBottlePick" && world.clock().time() < 10) run(0.1);
  ASSERT_EQ(started, "PerfumeBottlePick");
  run(1.5);  // the panel fades in
  // A press beside every button (the empty top of the screen) takes nothing from the interface.
  router.Down(0, static_cast<float>(fbW) * 0.5f, static_cast<float>(fbH) * 0.02f, fbW, fbH);
  router.Up(0, static_cast<float>(fbW) * 0.5f, static_cast<float>(fbH) * 0.02f, fbW, fbH);
  run(0.5);
  EXPECT_EQ(started, "PerfumeBottlePick");

  click("BottleButton");
  run(1.0);
  click("Complete");
  run(0.5);
  EXPECT_EQ(started, "FlavorPick");

  // A press the interface does not take is a tap in the scene: on a flavour bottle, through the
  // main camera, it pours that flavour (the camera zooms in on the funnel).
  run(1.5);
  engine::Screen::Of(world).SetSize(fbW, fbH);
  engine::LogCapture log(world.log());
  engine::Ref<engine::GameObject> bottle = world.FindByName("FlavorBottle1");
  ASSERT_TRUE(bottle);
  const engine::Vec3 centre = bottle->transform().TransformPoint({0, 0.1f, 0});
  const engine::Vec3 pixel = engine::Camera::MainOf(world)->WorldToScreenPoint(centre);
  ASSERT_GT(pixel.z, 0);
  router.Down(0, pixel.x, static_cast<float>(fbH) - pixel.y, fbW, fbH);
  router.Up(0, pixel.x, static_cast<float>(fbH) - pixel.y, fbW, fbH);
  run(2.0);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Info, "FlavorZoomIn"), 1);
  game::GameStatesManager::MiniGameStarted.Remove(onMiniGame);
  fs::remove_all(options.dataDir);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, PointerRouting,
                         ::testing::Values(std::pair{720, 1280}, std::pair{1440, 1280}, std::pair{360, 900}));

}  // namespace
