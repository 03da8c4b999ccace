// The answers on screen: a haptic pulse glows briefly at the screen's edges (and still reaches
// the haptics service), a press shows a ripple where it went down; both fade on real time.

#include <gtest/gtest.h>

#include <memory>

#include "RenderTestSupport.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/services/RecordingHaptics.h"

namespace {

int Brightness(const render::Picture& p, int x, int y) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4;
  return p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2];
}

TEST(ScreenCues, PulsesGlowAtTheEdgesAndPressesRipple) {
  rendertest::Offscreen screen(200, 320);
  ASSERT_TRUE(screen.window) << screen.error;
  engine::World world;
  auto haptics = std::make_shared<engine::RecordingHaptics>(world.clock());
  world.services().Set<engine::Haptics>(haptics);
  world.CreateObject("Camera").AddComponent<engine::Camera>().isMain = true;
  auto frame = [&] {
    screen.renderer->Render(world, screen.width(), screen.height());
    return render::ReadFramebuffer(screen.width(), screen.height());
  };
  world.Step(1.0 / 60);
  const render::Picture plain = frame();

  haptics->Impact(engine::HapticStrength::Heavy);
  EXPECT_EQ(haptics->Count(), 1);
  const render::Picture pulse = frame();
  EXPECT_GT(Brightness(pulse, 1, 160), Brightness(plain, 1, 160) + 20) << "the edge glows";
  EXPECT_NEAR(Brightness(pulse, 100, 160), Brightness(plain, 100, 160), 3) << "the middle stays as it was";
  world.Run(0.3);
  EXPECT_NEAR(Brightness(frame(), 1, 160), Brightness(plain, 1, 160), 3) << "the glow is over";

  // A press at the middle: a ring around it, gone after a moment.
  screen.renderer->Ripple(world, 100, 160, screen.height());
  world.Step(1.0 / 60);
  const render::Picture ripple = frame();
  int ringPixels = 0;
  for (int x = 100; x < 200; ++x)
    if (Brightness(ripple, x, 160) > Brightness(plain, x, 160) + 30) ++ringPixels;
  EXPECT_GT(ringPixels, 0);
  EXPECT_NEAR(Brightness(ripple, 100, 160), Brightness(plain, 100, 160), 3) << "a ring, not a disc";
  world.Run(0.5);
  EXPECT_NEAR(rendertest::MeanDifference(frame(), plain), 0, 0.01);
  EXPECT_EQ(screen.renderer->lastGlError(), "");
}

}  // namespace
