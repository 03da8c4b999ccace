// The shipped character content: a state for every key, every expression the body animation
// names, a face mesh with the fixed shapes, and a main scene whose characters run without errors.

#include "characters/CharacterAnimationController.h"
#include "characters/CharacterTestSupport.h"
#include "characters/FaceAnimationStateContainer.h"
#include "engine/animation/AnimatorController.h"
#include "engine/render/RenderData.h"
#include "engine/settings/StoredSettings.h"

namespace character_test {
namespace {

using game::CharacterAnimationController;
using game::ManAnimationController;
using game::WomanAnimationController;

class ShippedContent : public ::testing::Test {
 protected:
  engine::World world;
  engine::LogCapture log{world.log()};
  engine::ContentLibrary content{SILLAGE_CONTENT_DIR, Types()};
};

template <class Key>
void ExpectAStatePerKey(engine::ContentLibrary& content, const char* path) {
  auto controller = content.Load<engine::AnimatorController>(path);
  for (auto& [key, name] : EnumEntries(Key{}))
    EXPECT_NE(controller->FindState(name), nullptr) << path << " has no state " << name;
}

TEST_F(ShippedContent, AnimatorsHoldAStateForEveryKey) {
  ExpectAStatePerKey<WomanAnimationController::WomanAnimKey>(content, "records/characters/WomanAnimator");
  ExpectAStatePerKey<ManAnimationController::ManAnimKey>(content, "records/characters/ManAnimator");
}

// The walk-in cross-fades out of whatever state the last level left her in, over a quarter of
// that state's length, and the blend shortens her walk: every state a level ends in must be as
// long as the one she starts the game in, or she stops short of the counter in later levels.
TEST_F(ShippedContent, TheWomansEndingStatesAreAsLongAsHerStartingState) {
  auto controller = content.Load<engine::AnimatorController>("records/characters/WomanAnimator");
  const engine::AnimatorState* start = controller->FindState("Idle_2");
  ASSERT_NE(start, nullptr);
  for (const char* ending : {"Woman_Flirt_1", "Woman_Flirt_2", "Cry"}) {
    const engine::AnimatorState* state = controller->FindState(ending);
    ASSERT_NE(state, nullptr) << ending;
    EXPECT_FLOAT_EQ(state->length, start->length) << ending;
  }
}

TEST_F(ShippedContent, TheExpressionLibraryNamesEveryExpressionOnShapesTheFaceHas) {
  auto mesh = content.Load<engine::Mesh>("records/characters/FaceMesh");
  ASSERT_GE(mesh->blendShapeCount, 20) << "the look shapes are 16 to 19";
  auto library = content.Load<game::FaceAnimationStateContainer>("records/characters/FaceExpressions");
  for (const char* name : {"ClosedEyes", "OpenEyes", "Sad", "Boring", "Amazed", "Smile", "Painful", "Kiss"}) {
    auto state = library->GetFaceAnimationState(name);
    ASSERT_TRUE(state) << name;
    EXPECT_FALSE(state->MimicStates.Empty()) << name;
    for (const game::MimicState& m : state->MimicStates) {
      EXPECT_GE(m.Index, 0) << name;
      EXPECT_LT(m.Index, mesh->blendShapeCount) << name;
      EXPECT_GE(m.Value, 0) << name;
      EXPECT_LE(m.Value, 100) << name;
    }
  }
}

TEST_F(ShippedContent, TheMainScenesCharactersWalkInAndComeWithoutErrors) {
  world.settings().UseStorage(std::make_shared<engine::MemorySettingsStorage>());
  engine::ContentLibrary::SetCurrent(&content);
  content.LoadScene(world, "scenes/main");
  auto& facade = *CharacterAnimationController::Instance;
  ASSERT_TRUE(facade.WomanAnimationController);
  ASSERT_EQ(facade.ManAnimationControllers.Count(), 2);
  for (auto& man : facade.ManAnimationControllers) EXPECT_FALSE(man->gameObject().activeSelf());

  for (int i = 0; i < 5 * 60; ++i) world.Step(kFrame);  // the level manager starts the walk-in
  auto& body = *facade.WomanAnimationController->animator();
  // Her clips bring her to her place across the counter from the camera.
  engine::Vec3 place = facade.WomanAnimationController->transform().position();
  EXPECT_NEAR(place.x, 0.0f, 0.05f);
  EXPECT_NEAR(place.z, 0.9f, 0.05f);
  EXPECT_EQ(body.CurrentStateName(), "Idle_2");
  EXPECT_FALSE(body.applyRootMotion);
  EXPECT_NEAR(Yaw(facade.WomanAnimationController->transform().rotation()), 180.0f, 1e-2f);

  int callbacks = 0;
  facade.ManComeAndKneeAnimation([&] { ++callbacks; });
  for (int i = 0; i < 8 * 60; ++i) world.Step(kFrame);
  EXPECT_EQ(callbacks, 2);
  for (auto& man : facade.ManAnimationControllers) {
    EXPECT_NEAR(std::abs(man->transform().position().x), 0.7f, 0.05f) << "kneels beside her";
    EXPECT_EQ(man->animator()->CurrentStateName(), "kneel_and_give_2");
    EXPECT_TRUE(man->ringAnimationController()->gameObject().activeSelf());
  }
  for (auto& e : log.Entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
  for (auto& e : log.Entries()) EXPECT_NE(e.level, engine::LogLevel::Warning) << e.text;
  EXPECT_EQ(world.failureCount(), 0);
  engine::ContentLibrary::SetCurrent(nullptr);
}

}  // namespace
}  // namespace character_test
