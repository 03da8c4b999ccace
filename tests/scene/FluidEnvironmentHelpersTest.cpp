// The fluid and environment helpers: the light's shadow-map array, the fog's fades, the
// emitters' colour, parent and shrinking drops, and the environment's designer fields.

#include <vector>

#include "SceneTestSupport.h"
#include "engine/fluid/FluidRenderers.h"
#include "engine/render/RenderData.h"
#include "engine/tween/Ease.h"
#include "scene/EmitterController.h"
#include "scene/EnvironmentController.h"
#include "scene/FogController.h"
#include "scene/LightController.h"

namespace scene_test {
namespace {

using engine::FluidParticleRenderer;
using engine::Quat;
using engine::Vec3;
using game::EmitterController;
using game::FogController;
using game::LightController;

// Exercises the small scene controllers that pass values on to render components, and checks the
// component that receives them. The light controller hands over its list of particle renderers,
// the fog controller fades a sprite's alpha, and the emitter controller sets colour, parent and
// radius. These three depend on a component of their own object, so the tests vary whether it is
// there and whether the controller has fetched it yet. Controllers with a single shared instance
// are also created twice to check that the first one stays.
class Helpers : public SceneWorld {
 protected:
  FluidParticleRenderer& Pour(const std::string& name) {
    return Object(name).AddComponent<FluidParticleRenderer>();
  }
};

// The light follows the same rule as the camera manager: each subscription overwrites the shadow
// map's array with the whole current list, and a reset empties only the controller's list. After
// the reset the next subscription leaves one entry, not three.
TEST_F(Helpers, LightHandsTheShadowMapTheWholeListAndKeepsItOverAReset) {
  engine::GameObject& lightObject = Object("Key Light");
  // Added before the controller, which looks for the shadow map in its creation step.
  auto& shadow = lightObject.AddComponent<engine::FluidShadowMap>();
  auto& light = lightObject.AddComponent<LightController>();
  auto& a = Pour("A");
  auto& b = Pour("B");
  light.SubscribeFluidRenderer(&a);
  light.SubscribeFluidRenderer(&b);
  ASSERT_EQ(shadow.particleRenderers.size(), 2u);
  EXPECT_EQ(shadow.particleRenderers[0].get(), &a);
  EXPECT_EQ(shadow.particleRenderers[1].get(), &b);

  light.ResetRendererList();
  EXPECT_TRUE(light.renderers().empty());
  EXPECT_EQ(shadow.particleRenderers.size(), 2u) << "the shadow map keeps the two earlier renderers";

  auto& c = Pour("C");
  light.SubscribeFluidRenderer(&c);
  ASSERT_EQ(shadow.particleRenderers.size(), 1u);
  EXPECT_EQ(shadow.particleRenderers[0].get(), &c);
}

TEST_F(Helpers, LightDuplicateIsDiscardedWithAnErrorButStillFetchesItsShadowMap) {
  engine::GameObject& first = Object("Key Light");
  first.AddComponent<engine::FluidShadowMap>();
  auto& light = first.AddComponent<LightController>();
  engine::GameObject& second = Object("Fill Light");
  auto& secondShadow = second.AddComponent<engine::FluidShadowMap>();
  // The second controller stays usable until the frame ends, so its own shadow map can still be
  // filled below. The Ref then reports that it is gone.
  engine::Ref<LightController> duplicate(&second.AddComponent<LightController>());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "This Component was destroyed"), 1);
  duplicate->SubscribeFluidRenderer(&Pour("A"));
  EXPECT_EQ(secondShadow.particleRenderers.size(), 1u);
  Frames(1);
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(LightController::Instance.get(), &light);
}

// Creation itself passes without a shadow map; the gap only shows when a list has to be handed
// over.
TEST_F(Helpers, LightWithoutAShadowMapFailsAtTheHandOver) {
  auto& light = Object("Bare Light").AddComponent<LightController>();
  EXPECT_THROW(light.SubscribeFluidRenderer(&Pour("A")), engine::NullReferenceError);
}

class Fog : public Helpers {
 protected:
  // The sprite renderer must come before the controller, whose creation step already needs it. The
  // colour channels are not all equal and alpha starts at one, so a test can see that hiding the
  // fog changes alpha alone.
  void SetUp() override {
    engine::GameObject& go = Object("Fog");
    sprite = &go.AddComponent<engine::SpriteRenderer>();
    sprite->color = {0.9f, 0.9f, 1, 1};
    fog = &go.AddComponent<FogController>();
  }
  engine::SpriteRenderer* sprite = nullptr;
  FogController* fog = nullptr;
};

// Hiding is done by a tween started at creation, so alpha keeps its designed value until the clock
// first moves.
TEST_F(Fog, InvisibleFromTheFirstFrame) {
  EXPECT_EQ(sprite->color.a, 1) << "as designed, until the first tween step";
  Frames(1);
  EXPECT_EQ(sprite->color, (engine::Color{0.9f, 0.9f, 1, 0}));
  EXPECT_EQ(FogController::Instance.get(), fog);
}

TEST_F(Fog, FadeTakesOneSecondAndANewOneTakesOverFromTheCurrentAlpha) {
  // Lets the hiding from the creation step finish, so that the fade below starts from alpha 0.
  Frames(1);
  fog->SetAlpha(1);
  Frames(30);
  // 30 of 60 frames is half the fade, where OutQuad gives 0.75. The second fade therefore runs
  // downwards, from 0.75 to 0.3.
  const float half = engine::Evaluate(engine::Ease::OutQuad, 0.5f);
  EXPECT_NEAR(sprite->color.a, half, 1e-4f);
  fog->SetAlpha(0.3f);
  float previous = sprite->color.a;
  // Frames count from the first fade: it would have ended on frame 60, and the second, begun after
  // frame 30, ends on frame 90.
  for (int frame = 31; frame <= 90; ++frame) {
    Frames(1);
    float a = sprite->color.a;
    if (frame == 60) {
      EXPECT_NE(a, 1) << "the first fade's end does not win";
    }
    // Frame 31 is left out of the comparison, so the first frame after the change of target may
    // still rise.
    if (frame > 31) {
      EXPECT_LE(a, previous + 1e-6f) << "frame " << frame << ": heading for 0.3 from where it was";
    }
    EXPECT_GT(a, 0.3f - 1e-6f);
    previous = a;
  }
  EXPECT_EQ(sprite->color.a, 0.3f) << "one second after the second call";
}

// The world catches the exception from the creation step and logs it, so adding the component does
// not throw. The controller remains without a sprite, and a later SetAlpha throws to its caller.
TEST_F(Helpers, FogWithoutASpriteFailsInItsCreationStepAndTheGameRunsOn) {
  auto& fog = Object("Bare Fog").AddComponent<FogController>();
  EXPECT_EQ(
      log.CountContaining(engine::LogLevel::Error, "NullReferenceError in Bare Fog (FogController).Awake"), 1)
      << FirstError();
  EXPECT_THROW(fog.SetAlpha(1), engine::NullReferenceError);
  Frames(2);
}

class Emitters : public Helpers {
 protected:
  // Sets up the renderer before adding the controller, which fetches it at creation if the object
  // is active. Under an inactive parent that step does not run, and some tests rely on this.
  EmitterController& Emitter(const std::string& name, float radiusScale,
                             engine::GameObject* parent = nullptr) {
    engine::GameObject& go = Object(name, {}, parent);
    go.AddComponent<FluidParticleRenderer>().radiusScale = radiusScale;
    return go.AddComponent<EmitterController>();
  }
  // What the spray controller does on each spray.
  void Spray() {
    for (auto& e : world.FindObjectsOfType<EmitterController>()) e->DecreaseParticleRadius();
  }
  // Reads the renderer from the object and not through the controller, so it also works for an
  // emitter that has not fetched one.
  float Radius(EmitterController& e) { return e.GetComponent<FluidParticleRenderer>()->radiusScale; }
};

// Five sprays of 0.2 take 1 off each radius: 1 becomes 0 and 0.5 becomes -0.5, since nothing
// clamps it. The tolerance covers the rounding of 0.2 in a float.
TEST_F(Emitters, FiveSpraysTakeOneFromEveryActiveEmitterWithNoFloor) {
  EmitterController& full = Emitter("Full", 1);
  EmitterController& small = Emitter("Small", 0.5f);
  engine::GameObject& shelf = Object("Shelf");
  EmitterController& stored = Emitter("Stored", 1, &shelf);
  shelf.SetActive(false);
  for (int i = 0; i < 5; ++i) Spray();
  EXPECT_NEAR(Radius(full), 0, 1e-5f);
  EXPECT_NEAR(Radius(small), -0.5f, 1e-5f) << "below zero";
  EXPECT_EQ(Radius(stored), 1) << "inactive emitters are not found";
  EXPECT_FLOAT_EQ(EmitterController::DecreaseValue, 0.2f);
}

TEST_F(Emitters, SetColorWorksOnAnEmitterThatWasNeverActive) {
  engine::GameObject& bottle = Object("Bottle");
  // Switched off before the emitter is created under it; doing it afterwards would let the
  // creation step run first.
  bottle.SetActive(false);
  EmitterController& e = Emitter("Emitter", 1, &bottle);
  ASSERT_FALSE(e.awoken()) << "its creation step has not run";
  const engine::Color rose{0.9f, 0.3f, 0.5f, 0.8f};
  e.SetColor(rose);
  EXPECT_EQ(e.GetComponent<FluidParticleRenderer>()->particleColor, rose);
  // Spraying does not fetch the renderer by itself, so this works only because SetColor did so
  // before.
  e.DecreaseParticleRadius();
  EXPECT_FLOAT_EQ(Radius(e), 0.8f) << "the renderer SetColor fetched serves later sprays";
}

// The two methods fail for different reasons. A spray relies on a renderer fetched earlier and
// throws even though one is on the object, while SetColor looks for it and throws only when there
// is none.
TEST_F(Emitters, ANeverFetchedRendererFailsASprayAndAnEmitterWithoutOneFailsSetColor) {
  engine::GameObject& bottle = Object("Bottle");
  bottle.SetActive(false);
  EmitterController& asleep = Emitter("Asleep", 1, &bottle);
  EXPECT_THROW(asleep.DecreaseParticleRadius(), engine::NullReferenceError);
  EXPECT_EQ(Radius(asleep), 1);

  auto& bare = Object("Bare").AddComponent<EmitterController>();
  EXPECT_THROW(bare.SetColor({1, 0, 0, 1}), engine::NullReferenceError);
}

TEST_F(Emitters, SetParentKeepsTheWorldPose) {
  engine::GameObject& bottle = Object("Bottle", {0.4f, 1.2f, 0.1f});
  bottle.transform().SetEulerAngles({0, 40, 110});
  // The scale is uniform, so the world scale can be kept exactly under a parent that is turned
  // differently; an uneven scale could turn into a shear that a transform cannot hold.
  bottle.transform().SetLocalScale({0.8f, 0.8f, 0.8f});
  EmitterController& e = Emitter("Emitter", 1, &bottle);
  e.transform().SetLocalPosition({0, 0.2f, 0});
  engine::GameObject& pick = Object("FlavorPick", {0, 1, 0.5f});
  pick.transform().SetEulerAngles({0, -90, 0});
  // The world pose is recorded before the move, because the local values have to change for it to
  // stay the same.
  const Vec3 position = e.transform().position();
  const Quat rotation = e.transform().rotation();
  const Vec3 scale = e.transform().lossyScale();
  e.SetParent(&pick.transform());
  EXPECT_EQ(e.transform().parent(), &pick.transform());
  EXPECT_TRUE(Near(e.transform().position(), position));
  EXPECT_TRUE(SameRotation(e.transform().rotation(), rotation));
  EXPECT_TRUE(Near(e.transform().lossyScale(), scale));

  // The bottle moving away leaves the emitter where it is.
  bottle.transform().SetPosition({3, 0, 0});
  EXPECT_TRUE(Near(e.transform().position(), position));

  e.SetParent(engine::Ref<engine::Transform>());
  EXPECT_EQ(e.transform().parent(), nullptr) << "an empty handle: the scene root";
  EXPECT_TRUE(Near(e.transform().position(), position));
}

// The duplicate is dropped at the end of the frame, and Instance must still lead to the first
// controller with the table and funnel set on it.
TEST_F(Helpers, EnvironmentDuplicateIsDiscardedWithAWarningAndTheFirstKeepsItsFields) {
  engine::GameObject& table = Object("Table");
  engine::GameObject& funnel = Object("Funnel");
  auto& env = Object("Environment").AddComponent<game::EnvironmentController>();
  env.Table = &table;
  env.Funnel = &funnel;
  engine::Ref<game::EnvironmentController> second(
      &Object("Other").AddComponent<game::EnvironmentController>());
  EXPECT_EQ(
      log.Count(engine::LogLevel::Warning,
                "Other (EnvironmentController) is already in the scene and previous one has destroyed."),
      1);
  Frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(game::EnvironmentController::Instance->Table.get(), &table);
  EXPECT_EQ(game::EnvironmentController::Instance->Funnel.get(), &funnel);
}

}  // namespace
}  // namespace scene_test
