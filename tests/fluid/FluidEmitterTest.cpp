// The flavour bottle's emitter: when it pours, how much, and what it does with bad fields.

#include "FluidTestSupport.h"

namespace fluid_test {
namespace {

using engine::LogLevel;
using engine::Vec3;

// A bottle above a table that catches whatever it pours.
class FluidEmitterTest : public FluidWorld {
 protected:
  void SetUp() override { Collider<engine::FluidColliderPlane>(Object("Table", {0, 0, 0})); }
  engine::GameObject& Bottle(Vec3 euler) { return Object("Bottle", {0, 0.3f, 0}, euler); }
};

struct TipCase {
  const char* name;
  Vec3 euler;
  bool pours;
};

class FluidEmitterTip : public FluidEmitterTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(FluidEmitterTip, PoursOnlyWhenTippedPastHorizontal) {
  // One second at 30 a second releases 30 particles when tipped and none otherwise. The particle
  // count must match the emitted count, so nothing is lost on the way to the table.
  auto& e = Emitter(Bottle(GetParam().euler), {.capacity = 100, .emissionRate = 30});
  Seconds(1);
  EXPECT_EQ(e.isTipped(), GetParam().pours);
  EXPECT_EQ(e.emittedCount(), GetParam().pours ? 30 : 0);
  EXPECT_EQ(e.particleCount(), e.emittedCount());
}

// Exactly level is still not tipped: 90 degrees holds the liquid and 91 pours. The cases that turn
// about z with some yaw show that the lean of the bottle decides, not the value of one particular
// angle.
INSTANTIATE_TEST_SUITE_P(
    Angles, FluidEmitterTip,
    ::testing::Values(TipCase{"Upright", {0, 0, 0}, false}, TipCase{"Leaning", {60, 0, 0}, false},
                      TipCase{"Level", {90, 0, 0}, false}, TipCase{"LevelAboutZ", {0, 45, -90}, false},
                      TipCase{"JustPastLevel", {91, 0, 0}, true}, TipCase{"TippedAboutZ", {0, 30, 120}, true},
                      TipCase{"UpsideDown", {180, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FluidEmitterTest, ReleasesAtItsRateUntilItIsEmptyThenStops) {
  // At 30 a second each block of 30 frames releases 15, so a capacity of 45 runs dry after 90
  // frames. The 120 frames that follow would release 60 more if the capacity did not stop the
  // pour.
  auto& e = Emitter(Bottle({180, 0, 0}), {.capacity = 45, .emissionRate = 30});
  Frames(30);
  EXPECT_EQ(e.emittedCount(), 15);
  Frames(30);
  EXPECT_EQ(e.emittedCount(), 30);
  Frames(30);
  EXPECT_EQ(e.emittedCount(), 45);
  EXPECT_EQ(e.remaining(), 0);
  Frames(120);
  EXPECT_EQ(e.emittedCount(), 45);
  EXPECT_EQ(e.particleCount(), 45);  // all still there, on the table
}

TEST_F(FluidEmitterTest, CountsOnlyTheTimeSpentTipped) {
  engine::GameObject& bottle = Bottle({180, 0, 0});
  auto& e = Emitter(bottle, {.capacity = 100, .emissionRate = 30});
  Frames(30);
  // The upright second must not be saved up as pouring time. If it were, 30 extra particles would
  // come out once the bottle tips again, instead of the 15 that its last half second is worth.
  bottle.transform().SetEulerAngles({0, 0, 0});
  Frames(60);
  EXPECT_EQ(e.emittedCount(), 15);
  bottle.transform().SetEulerAngles({120, 0, 0});
  Frames(30);
  EXPECT_EQ(e.emittedCount(), 30);
}

TEST_F(FluidEmitterTest, FollowsGameTimeSoAPausedGameHoldsItsLiquid) {
  auto& e = Emitter(Bottle({180, 0, 0}), {.capacity = 100, .emissionRate = 30});
  Frames(30);
  std::vector<Vec3> before = Snapshot(e);
  // With a time scale of zero, frames still step but no game time passes. Nothing is released and
  // nothing moves, so the move is compared with exactly zero and not with a tolerance.
  world.clock().SetTimeScale(0);
  Frames(60);
  EXPECT_EQ(e.emittedCount(), 15);
  EXPECT_EQ(MaxMove(before, e), 0.0f);
  world.clock().SetTimeScale(0.5);
  Frames(60);  // half a second of game time
  EXPECT_EQ(e.emittedCount(), 30);
}

TEST_F(FluidEmitterTest, StreamLeavesAlongTheUpAxisAtItsSpeed) {
  engine::GameObject& bottle = Bottle({135, 0, 0});
  // A rate of 60 releases exactly one particle in the first frame, so index 0 below is the
  // particle that has just left the spout.
  auto& e = Emitter(bottle, {.capacity = 10, .emissionRate = 60, .speed = 0.8f});
  Frames(1);
  ASSERT_EQ(e.particleCount(), 1);
  Vec3 up = bottle.transform().up();
  Vec3 v = e.velocities()[0];
  // Gravity has only bent it downwards since its release, within the frame.
  EXPECT_NEAR(v.x, up.x * 0.8f, 1e-5f);
  EXPECT_NEAR(v.z, up.z * 0.8f, 1e-5f);
  // Gravity acts on y alone, so x and z must match the release velocity while y may only be equal
  // or lower.
  EXPECT_LE(v.y, up.y * 0.8f + 1e-5f);
  // In its first frame a particle travels about 0.8 / 60 = 0.013 from the bottle's position; the
  // added terms are slack on top of that.
  EXPECT_LT((e.positions()[0] - bottle.transform().position()).Length(), 0.8f * kFrame + 0.004f + 1e-4f);
}

TEST_F(FluidEmitterTest, ADisabledEmitterNeitherPoursNorMovesItsLiquid) {
  auto& e = Emitter(Bottle({180, 0, 0}), {.capacity = 100, .emissionRate = 30});
  Frames(10);
  // Five particles are out after ten frames. The disabled half second adds none and is not made up
  // later: enabling the emitter again for 30 frames adds just 15, for a total of 20.
  e.SetEnabled(false);
  std::vector<Vec3> before = Snapshot(e);
  Frames(30);
  EXPECT_EQ(e.emittedCount(), 5);
  EXPECT_EQ(MaxMove(before, e), 0.0f);
  e.SetEnabled(true);
  Frames(30);
  EXPECT_EQ(e.emittedCount(), 20);
  EXPECT_GT(MaxMove(before, e), 0.01f);
}

TEST_F(FluidEmitterTest, PoursFromTheBottleItWasSetOnWhereverItIsParented) {
  engine::GameObject& bottle = Object("FlavorBottle", {0, 0.3f, 0});
  engine::GameObject& holder = Object("PouredFluid", {0, 0.4f, 0});  // 10 cm above the bottle, not its child
  auto emitter = std::make_unique<engine::FluidEmitter>();
  emitter->capacity = 50;
  emitter->emissionRate = 60;
  emitter->pourFrom = engine::Ref<engine::Transform>(bottle.transform());
  // Ownership moves into the holder here, so `emitter` must not be used afterwards. The test goes
  // on with the reference AddComponent returns, cast back to the concrete type.
  auto& e = static_cast<engine::FluidEmitter&>(holder.AddComponent(std::move(emitter)));
  Frames(10);
  EXPECT_EQ(e.emittedCount(), 0);
  bottle.transform().SetEulerAngles({180, 0, 0});  // the bottle tips; the holder stays upright
  Frames(1);
  ASSERT_EQ(e.emittedCount(), 1);
  // The spout lies 10 cm from the bottle along its up axis. With the bottle upside down that puts
  // it at 0.3 - 0.1 = 0.2, well away from the holder, which stays at 0.4.
  EXPECT_LT((e.spoutPosition() - Vec3{0, 0.2f, 0}).Length(), 1e-5f);
  EXPECT_LT((e.positions()[0] - Vec3{0, 0.2f, 0}).Length(), 0.02f);
  world.Destroy(&bottle);
  // A destroyed object lasts until the end of the frame, so the bottle may still pour during this
  // one. The count to compare with is therefore taken after it.
  Frames(1);
  int poured = e.emittedCount();
  Frames(30);
  EXPECT_EQ(e.emittedCount(), poured);  // its bottle gone, it follows its own upright pose
}

TEST_F(FluidEmitterTest, EmitAtTakesFromWhatTheBottleHolds) {
  // The bottle is upright, so nothing pours by itself and each particle counted comes from a
  // direct call. The call with a NaN is refused with a warning and uses up nothing: the next one
  // still succeeds as the second of two, and the one after that fails because the bottle is empty.
  auto& e = Emitter(Bottle({0, 0, 0}), {.capacity = 2});
  EXPECT_TRUE(e.EmitAt({0, 0.1f, 0}, {}));
  EXPECT_FALSE(e.EmitAt({0, 0.2f, 0}, {NAN, 0, 0}));
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "not a number"), 1);
  EXPECT_TRUE(e.EmitAt({0, 0.2f, 0}, {}));
  EXPECT_FALSE(e.EmitAt({0, 0.3f, 0}, {}));
  EXPECT_EQ(e.particleCount(), 2);
  EXPECT_EQ(e.remaining(), 0);
}

// One faulty setup and what must be left of it. `field` is the name the warning has to quote, and
// `expectCapacity` is the emitter's capacity after it has corrected its fields.
struct BadField {
  const char* name;
  EmitterSetup setup;
  const char* field;
  int expectCapacity;
  int expectPoured;  // after one second tipped
};

class FluidEmitterBadField : public FluidEmitterTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(FluidEmitterBadField, WarnsNamingTheFieldAndCarriesOn) {
  const BadField& c = GetParam();
  auto& e = Emitter(Bottle({180, 0, 0}), c.setup);
  Seconds(1);
  // The message must appear once over a whole second of frames, so a bad field is reported a
  // single time and not on every frame.
  EXPECT_EQ(log.CountContaining(LogLevel::Warning,
                                "FluidEmitter on 'Bottle': field '" + std::string(c.field) + "'"),
            1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(e.capacity, c.expectCapacity);
  EXPECT_EQ(e.emittedCount(), c.expectPoured);
  EXPECT_GE(e.particleRadius, engine::FluidEmitter::kMinRadius);
}

// Faults end in different ways. Capacity is clamped at both ends, a negative one to 0 and a huge
// one to kMaxCapacity. A bad rate pours nothing, though the capacity stays at 200. A bad radius or
// speed is replaced by something usable, so the usual 30 particles still come out.
INSTANTIATE_TEST_SUITE_P(
    Fields, FluidEmitterBadField,
    ::testing::Values(BadField{"NegativeCapacity", {.capacity = -5}, "capacity", 0, 0},
                      BadField{"HugeCapacity",
                               {.capacity = 2000000000, .emissionRate = 30},
                               "capacity",
                               engine::FluidEmitter::kMaxCapacity,
                               30},
                      BadField{"RateNotANumber", {.emissionRate = NAN}, "emissionRate", 200, 0},
                      BadField{"NegativeRate", {.emissionRate = -3}, "emissionRate", 200, 0},
                      BadField{
                          "ZeroRadius", {.emissionRate = 30, .particleRadius = 0}, "particleRadius", 200, 30},
                      BadField{"SpeedNotANumber", {.emissionRate = 30, .speed = INFINITY}, "speed", 200, 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fluid_test
