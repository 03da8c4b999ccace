// What the particle renderer hands the camera and the shadow map, and how the liquid goes when its
// emitter does.

#include "FluidTestSupport.h"
#include "engine/content/TypeRegistry.h"
#include "engine/fluid/FluidRenderers.h"
#include "engine/fluid/FluidTypes.h"
#include "game/GameTypes.h"

namespace fluid_test {
namespace {

using engine::Vec3;

// A bottle holding ten particles placed on a table, with its renderer.
class FluidRendererTest : public FluidWorld {
 protected:
  void SetUp() override { Collider<engine::FluidColliderPlane>(Object("Table", {0, 0, 0})); }

  // Builds an upright bottle, which pours nothing by itself, and places its particles by hand.
  // They lie at a height of one radius, just touching the table, and 1 cm apart, more than their 8
  // mm diameter. They therefore start at rest and clear of each other, which the tests that expect
  // no movement at all depend on. The renderer goes on the same object as the emitter and is owned
  // by that object.
  engine::FluidParticleRenderer& FilledBottle(const std::string& name, float x, int particles = 10) {
    engine::GameObject& go = Object(name, {x, 0.3f, 0});
    engine::FluidEmitter& e = Emitter(go, {.capacity = particles, .particleRadius = 0.004f});
    for (int i = 0; i < particles; ++i) e.EmitAt({x + 0.01f * static_cast<float>(i), 0.004f, 0}, {});
    return go.AddComponent<engine::FluidParticleRenderer>();
  }
};

// A scale to set on the renderer, with the number of particles and the radius it should then
// report for a bottle of ten.
struct ScaleCase {
  const char* name;
  float radiusScale;
  int drawn;
  float radius;
};

class FluidRendererScale : public FluidRendererTest, public ::testing::WithParamInterface<ScaleCase> {};

// The drawn radius is the emitter's 0.004 times the scale, so 0.5 gives 0.002. A scale of zero,
// below zero or NaN leaves nothing to draw: the count, the position list and the radius all drop
// to zero, and no negative or NaN radius gets through.
TEST_P(FluidRendererScale, DrawsAtTheEmittersRadiusTimesTheScale) {
  auto& renderer = FilledBottle("Bottle", 0);
  renderer.radiusScale = GetParam().radiusScale;
  Frames(1);
  EXPECT_EQ(renderer.DrawnCount(), GetParam().drawn);
  EXPECT_EQ(renderer.Positions().size(), static_cast<std::size_t>(GetParam().drawn));
  EXPECT_FLOAT_EQ(renderer.DrawnRadius(), GetParam().radius);
}

INSTANTIATE_TEST_SUITE_P(Scales, FluidRendererScale,
                         ::testing::Values(ScaleCase{"One", 1, 10, 0.004f},
                                           ScaleCase{"Half", 0.5f, 10, 0.002f}, ScaleCase{"Zero", 0, 0, 0},
                                           ScaleCase{"Negative", -1, 0, 0},
                                           ScaleCase{"NotANumber", NAN, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FluidRendererTest, ReadsTheEmittersParticlePositions) {
  auto& renderer = FilledBottle("Bottle", 0.2f);
  Frames(1);
  auto e = renderer.emitter();
  ASSERT_TRUE(e);
  ASSERT_EQ(renderer.Positions().size(), 10u);
  // The comparison is exact because the renderer passes the emitter's positions on unchanged; the
  // scale affects the radius alone.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(renderer.Positions()[i], e->positions()[i]);
}

TEST_F(FluidRendererTest, WithoutAnEmitterOrWhileDisabledDrawsNothing) {
  engine::GameObject& go = Object("PouredFluid", {0, 1, 0});
  // This object has a renderer but no emitter, so its handle is empty and its radius falls back to
  // the default. The other renderer has ten particles to show and draws none only because it is
  // disabled.
  auto& alone = go.AddComponent<engine::FluidParticleRenderer>();
  auto& disabled = FilledBottle("Bottle", 0);
  disabled.SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(alone.emitter());
  EXPECT_EQ(alone.DrawnCount(), 0);
  EXPECT_FLOAT_EQ(alone.DrawnRadius(), engine::FluidEmitter::kDefaultRadius);
  EXPECT_EQ(disabled.DrawnCount(), 0);
}

TEST_F(FluidRendererTest, DestroyingTheEmitterFreesItsParticlesOnly) {
  auto& a = FilledBottle("A", 0, 10);
  auto& b = FilledBottle("B", 0.5f, 7);
  // Both bottles share the world's one solver, so its live count is the sum 10 + 7 = 17. Removing
  // one emitter must take away just its own ten.
  engine::FluidSolver& solver = engine::FluidSolver::Of(world);
  Frames(1);
  ASSERT_EQ(solver.liveParticleCount(), 17);
  // Taken before the emitter is destroyed, so that any shift in B's particles while A's are being
  // freed would show up. They lie at rest, so the expected move is exactly zero.
  std::vector<Vec3> before = Snapshot(*b.emitter());
  world.Destroy(a.emitter());
  EXPECT_EQ(a.DrawnCount(), 10);  // until the end of the frame
  Frames(1);
  EXPECT_EQ(a.DrawnCount(), 0);
  EXPECT_EQ(solver.liveParticleCount(), 7);
  EXPECT_EQ(solver.emitterCount(), 1);
  EXPECT_EQ(b.DrawnCount(), 7);
  EXPECT_EQ(MaxMove(before, *b.emitter()), 0.0f);
}

TEST_F(FluidRendererTest, CameraAndShadowMapKeepHandlesThatDieWithTheBottle) {
  auto& a = FilledBottle("A", 0);
  auto& b = FilledBottle("B", 0.5f);
  engine::GameObject& cam = Object("Camera", {0, 1, -1});
  auto& camera = cam.AddComponent<engine::CameraFluidRenderer>();
  auto& shadows = cam.AddComponent<engine::FluidShadowMap>();
  camera.particleRenderers = {engine::Ref<engine::FluidParticleRenderer>(a),
                              engine::Ref<engine::FluidParticleRenderer>(b)};
  // This copies the list, so the camera and the shadow map each hold handles of their own, and
  // both sets have to notice when the bottle goes.
  shadows.particleRenderers = camera.particleRenderers;
  // Destroying the object takes its renderer and its particles with it at the end of the frame.
  // The lists are not shortened: slot 0 stays and tests false, so code that walks them must check
  // each handle before using it.
  world.Destroy(&a.gameObject());
  Frames(1);
  ASSERT_EQ(camera.particleRenderers.size(), 2u);
  EXPECT_FALSE(camera.particleRenderers[0]);
  EXPECT_FALSE(shadows.particleRenderers[0]);
  ASSERT_TRUE(camera.particleRenderers[1]);
  EXPECT_EQ(camera.particleRenderers[1]->DrawnCount(), 10);
  EXPECT_EQ(engine::FluidSolver::Of(world).liveParticleCount(), 10);
}

TEST(FluidTypes, RegistersEveryFluidComponentByItsName) {
  engine::TypeRegistry registry;
  engine::RegisterFluidTypes(registry);
  // The second argument is a null pointer that is never followed; it only tells the lambda which
  // type to expect. A name that is not registered returns false before `entry` is used. The cast
  // proves that the name creates the right class, and NameOf proves that the way back from object
  // to name agrees.
  auto makes = [&](const char* name, auto* type) {
    using T = std::remove_pointer_t<decltype(type)>;
    const auto* entry = registry.FindComponent(name);
    if (!entry) return false;
    auto made = entry->create();
    return dynamic_cast<T*>(made.get()) != nullptr && registry.NameOf(*made) == name;
  };
  EXPECT_TRUE(makes("FluidEmitter", static_cast<engine::FluidEmitter*>(nullptr)));
  EXPECT_TRUE(makes("FluidParticleRenderer", static_cast<engine::FluidParticleRenderer*>(nullptr)));
  EXPECT_TRUE(makes("FluidColliderPlane", static_cast<engine::FluidColliderPlane*>(nullptr)));
  EXPECT_TRUE(makes("FluidColliderBox", static_cast<engine::FluidColliderBox*>(nullptr)));
  EXPECT_TRUE(makes("FluidColliderSphere", static_cast<engine::FluidColliderSphere*>(nullptr)));
  EXPECT_TRUE(makes("FluidColliderFunnel", static_cast<engine::FluidColliderFunnel*>(nullptr)));
  EXPECT_TRUE(makes("FluidColliderCup", static_cast<engine::FluidColliderCup*>(nullptr)));
}

TEST(FluidTypes, TheGameRegistersThemAll) {
  engine::TypeRegistry registry;
  // Goes through the game's own registration, where the test above calls the fluid one directly.
  // Finding each name is enough here, since the types behind the names are checked there.
  game::RegisterGameTypes(registry);
  for (const char* name : {"FluidEmitter", "FluidParticleRenderer", "FluidColliderPlane", "FluidColliderBox",
                           "FluidColliderSphere", "FluidColliderFunnel", "FluidColliderCup"})
    EXPECT_NE(registry.FindComponent(name), nullptr) << name;
}

}  // namespace
}  // namespace fluid_test
