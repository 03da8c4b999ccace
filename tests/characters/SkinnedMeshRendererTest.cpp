// Blend-shape weights: their range, bad indexes, and the weight tween's target identity.

#include "characters/CharacterTestSupport.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/animation/SkinnedMeshTweens.h"
#include "engine/tween/TweenSystem.h"

namespace character_test {
namespace {

using engine::SkinnedMeshRenderer;
using engine::SkinnedMeshTweens;

// Drives a renderer on 'Head' with a mesh 'Face', the names that the expected warnings quote. The
// mesh gets two shape names whatever `shapes` is, so Make(3) leaves shape 2 without one. The mesh
// is assigned after the component is added, and the weights take their count from it.
class BlendShapes : public CharacterWorld {
 protected:
  SkinnedMeshRenderer& Make(int shapes) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Face";
    mesh->blendShapeCount = shapes;
    mesh->blendShapeNames = {"Blink", "Smile"};
    auto& r = world.CreateObject("Head").AddComponent<SkinnedMeshRenderer>();
    r.mesh = engine::Shared<engine::Mesh>(mesh);
    return r;
  }
};

TEST_F(BlendShapes, WeightsStartAtZeroAndStayWithinZeroToHundred) {
  SkinnedMeshRenderer& r = Make(3);
  EXPECT_EQ(r.blendShapeCount(), 3);
  EXPECT_EQ(r.blendShapeWeights(), (std::vector<float>{0, 0, 0}));
  r.SetBlendShapeWeight(1, 250);
  r.SetBlendShapeWeight(2, -5);
  // NaN needs its own check: every ordering comparison with it is false, so a plain clamp would
  // let it through.
  r.SetBlendShapeWeight(0, std::nanf(""));
  EXPECT_EQ(r.blendShapeWeights(), (std::vector<float>{0, 100, 0}));
  EXPECT_EQ(r.GetBlendShapeIndex("Smile"), 1);
  EXPECT_EQ(r.GetBlendShapeIndex("Frown"), -1);
}

TEST_F(BlendShapes, AnIndexOutsideTheMeshReadsZeroWritesNothingAndIsReportedOnce) {
  SkinnedMeshRenderer& r = Make(2);
  // Three rounds repeat the same bad calls, so a count of 1 below shows that a report is not
  // repeated.
  for (int i = 0; i < 3; ++i) {
    r.SetBlendShapeWeight(5, 40);
    EXPECT_EQ(r.GetBlendShapeWeight(5), 0);
    EXPECT_EQ(r.GetBlendShapeWeight(-1), 0);
  }
  EXPECT_EQ(
      log.CountContaining(engine::LogLevel::Warning, "SkinnedMeshRenderer on 'Head': SetBlendShapeWeight(5)"),
      1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "(-1): mesh 'Face' has 2 blend shapes"), 1);
  EXPECT_EQ(r.blendShapeWeights().size(), 2u);
}

TEST_F(BlendShapes, TheWeightTweenIsTheRenderersAndEndsWithIt) {
  SkinnedMeshRenderer& r = Make(2);
  SkinnedMeshTweens::BlendShapeWeight(r, 0, 100, 1);
  SkinnedMeshTweens::BlendShapeWeight(r, 1, 50, 1);
  Frames(30);
  // Frame 30 is half of the 1 s tween. A value past 50 means the ease runs ahead of linear there.
  EXPECT_GT(r.GetBlendShapeWeight(0), 50);
  EXPECT_EQ(engine::Tweens::Complete(&r), 2) << "the renderer is the target identity";
  EXPECT_EQ(r.GetBlendShapeWeight(0), 100);
  EXPECT_EQ(r.GetBlendShapeWeight(1), 50);

  SkinnedMeshTweens::BlendShapeWeight(r, 0, 0, 1);
  world.Destroy(&r);
  // Five frames are far less than the tween's 1 s, so it cannot have gone by finishing.
  Frames(5);
  EXPECT_EQ(world.tweens().ActiveCount(), 0u) << "gone with the renderer";
  EXPECT_EQ(world.failureCount(), 0);
  EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace character_test
