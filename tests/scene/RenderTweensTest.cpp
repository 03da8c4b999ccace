// The fade of a sprite renderer's alpha.

#include "SceneTestSupport.h"
#include "engine/render/RenderTweens.h"

namespace scene_test {
namespace {

// Frames run at the default 1/60 s, so 30 of them are half of a one-second fade.
class SpriteFade : public SceneWorld {};

TEST_F(SpriteFade, AlphaAloneFollowsTheClockAndTheRendererIsTheTarget) {
  auto& sprite = Object("Fog").AddComponent<engine::SpriteRenderer>();
  sprite.color = {0.2f, 0.4f, 0.6f, 1};
  engine::RenderTweens::Fade(sprite, 0.5f, 1);
  Frames(30);
  // Alpha goes from 1 towards 0.5, so the eased fraction scales a change of -0.5: out-quad at 0.5
  // is 0.75, which gives 1 - 0.375 = 0.625.
  EXPECT_NEAR(sprite.color.a, 1 - 0.5f * engine::Evaluate(engine::Ease::OutQuad, 0.5f), 1e-4f);
  Frames(30);
  EXPECT_EQ(sprite.color, (engine::Color{0.2f, 0.4f, 0.6f, 0.5f})) << "red, green and blue untouched";

  engine::RenderTweens::Fade(sprite, 0, 1);
  Frames(1);
  // Looking the tween up by the renderer's address proves what it is registered under. The count
  // is 1 because the first fade has already ended.
  EXPECT_EQ(engine::Tweens::Complete(&sprite), 1);
  EXPECT_EQ(sprite.color.a, 0);
}

TEST_F(SpriteFade, ZeroLengthFadeAppliesInTheFrameItWasMadeIn) {
  auto& sprite = Object("Fog").AddComponent<engine::SpriteRenderer>();
  engine::RenderTweens::Fade(sprite, 0, 0);
  EXPECT_EQ(sprite.color.a, 1);
  Frames(1);
  EXPECT_EQ(sprite.color.a, 0);
}

}  // namespace
}  // namespace scene_test
