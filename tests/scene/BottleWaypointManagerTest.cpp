// The bottle-waypoint manager: the physics move at the constant velocity that reaches a pose in
// the given time (a displacement pose or a place), stopped on the clock; the tween move; and
// what a bad time or a missing pose does.

#include <algorithm>
#include <limits>

#include "SceneTestSupport.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"
#include "scene/BottleWaypointManager.h"

namespace scene_test {
namespace {

using engine::Quat;
using engine::Rigidbody;
using engine::Vec3;
using game::BottleWaypoint;
using game::BottleWaypointManager;

// Fixture for both kinds of move: one manager, a container of three poses and one body that starts
// at (1, 0, 0), turned 30 degrees about Y and at half scale. The start differs from the origin and
// from each pose, so a displacement and a place give different ends, and a rotation or scale
// changed by mistake shows up.
class BottlePoses : public SceneWorld {
 public:
  void SetUp() override {
    poses = engine::MakeShared<game::BottleWaypointContainer>();
    poses->name = "TestPoses";
    // The two flavour poses hold the same numbers and differ only in IsVector: from x = 1 the
    // displacement ends at x = 3, the place at x = 2.
    AddPose("FlavorBottleUp", true, {2, 0, 0});
    AddPose("FlavorBottleRightTopOnPerfumeBottle", false, {2, 0, 0});
    AddPose("MarivelArmPose", true, {0.3f, 1.2f, 0.5f}, Quat::Euler(0, 90, 20), {1.5f, 1.5f, 1.5f});
    manager = &Object("Managers").AddComponent<BottleWaypointManager>();
    manager->BottleWaypointContainer = poses;
    body = &Object("Bottle", {1, 0, 0}).AddComponent<Rigidbody>();
    body->transform().SetEulerAngles({0, 30, 0});
    body->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    // The expected ends are counted from x = 1, so the body has to be still there after these
    // frames.
    Frames(3);
  }
  // Adds to the container the manager already shares, so a test can add a pose after SetUp and the
  // manager finds it by name.
  void AddPose(const char* name, bool isVector, Vec3 position, Quat rotation = {}, Vec3 scale = Vec3::One()) {
    auto p = engine::MakeShared<game::BottleWaypointSo>();
    p->name = name;
    p->IsVector = isVector;
    p->Position = position;
    p->Rotation = rotation;
    p->Scale = scale;
    poses->BottleWaypointSos.Add(p);
  }

  engine::Shared<game::BottleWaypointContainer> poses;
  // Plain pointers to components that belong to objects in the world; the fixture does not own
  // them.
  BottleWaypointManager* manager = nullptr;
  Rigidbody* body = nullptr;
};

// One move from x = 1, with the velocity expected right after the call and the place where the
// body must stop.
struct PhysicCase {
  const char* name;
  BottleWaypoint pose;
  float time;
  float timeScale;
  Vec3 velocity;
  Vec3 end;
  int frames;  // until the velocity is zero again
};
// Lets GoogleTest print the case's name in a failure instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const PhysicCase& c) { return os << c.name; }

class MoveWithPhysic : public BottlePoses, public ::testing::WithParamInterface<PhysicCase> {};

TEST_P(MoveWithPhysic, ConstantVelocityForTheTimeThenZero) {
  const PhysicCase& c = GetParam();
  world.clock().SetTimeScale(c.timeScale);
  const Quat rotation = body->transform().rotation();
  manager->MoveWithPhysic(body, c.pose, c.time);
  EXPECT_EQ(body->velocity(), c.velocity);
  // Checking the frame before the end as well as the end itself catches a timer that is one frame
  // early or late.
  Frames(c.frames - 1);
  EXPECT_EQ(body->velocity(), c.velocity) << "one frame before the time is up";
  Frames(1);
  EXPECT_EQ(body->velocity(), Vec3{});
  EXPECT_EQ(body->position(), c.end) << "exactly where the velocity leads in the time";
  Frames(60);
  EXPECT_EQ(body->position(), c.end) << "and it stays there";
  EXPECT_EQ(body->transform().rotation(), rotation) << "rotation is not touched";
  EXPECT_EQ(body->transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f})) << "nor scale";
  EXPECT_EQ(world.failureCount(), 0);
}

// Velocity is the distance over the time: the displacement gives 2 / 0.5 = 4, the place (2 - 1) /
// 0.5 = 2. At 60 frames a second 0.5 s is 30 frames. Half time scale leaves the velocity at 2 but
// needs 60 frames, because both the timer and the motion follow scaled time.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveWithPhysic,
    ::testing::Values(
        PhysicCase{"DisplacementPose", BottleWaypoint::FlavorBottleUp, 0.5f, 1, {4, 0, 0}, {3, 0, 0}, 30},
        PhysicCase{"PlacePose",
                   BottleWaypoint::FlavorBottleRightTopOnPerfumeBottle,
                   0.5f,
                   1,
                   {2, 0, 0},
                   {2, 0, 0},
                   30},
        PhysicCase{"HalfTimeScaleTakesTwiceTheFrames",
                   BottleWaypoint::FlavorBottleRightTopOnPerfumeBottle,
                   0.5f,
                   0.5f,
                   {2, 0, 0},
                   {2, 0, 0},
                   60},
        PhysicCase{"LongerTime", BottleWaypoint::FlavorBottleUp, 2, 1, {1, 0, 0}, {3, 0, 0}, 120}),
    [](const auto& info) { return std::string(info.param.name); });

class MoveWithPhysicBadTime : public BottlePoses, public ::testing::WithParamInterface<float> {};

TEST_P(MoveWithPhysicBadTime, PutsTheBodyAtThePoseAtOnceWithAWarning) {
  manager->MoveWithPhysic(body, BottleWaypoint::FlavorBottleUp, GetParam());
  EXPECT_EQ(body->position(), (Vec3{3, 0, 0})) << "the displacement, at once";
  EXPECT_EQ(body->velocity(), Vec3{});
  // The counts are taken before the second call below, so they cover one move only.
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "MoveWithPhysic: animationTime must be"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "Bottle (Rigidbody) is put at FlavorBottleUp"), 1);
  Frames(60);
  EXPECT_EQ(body->position(), (Vec3{3, 0, 0})) << "finite, and at rest";

  // The body now stands at x = 3, so a place wrongly added as a displacement would give 5 instead
  // of 2.
  manager->MoveWithPhysic(body, BottleWaypoint::FlavorBottleRightTopOnPerfumeBottle, GetParam());
  EXPECT_EQ(body->position(), (Vec3{2, 0, 0})) << "a place pose: the place";
  EXPECT_EQ(world.failureCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Times, MoveWithPhysicBadTime,
                         ::testing::Values(0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // values cannot name themselves; this order must match the list of
                           // values above.
                           return std::string(info.index == 0 ? "Zero"
                                                              : (info.index == 1 ? "Negative" : "NaN"));
                         });

TEST_F(BottlePoses, ASecondPhysicMoveIsStoppedByTheFirstOnesTimer) {
  // Each move's timer stops the body when it is due, whichever move is running then.
  manager->MoveWithPhysic(body, BottleWaypoint::FlavorBottleUp, 0.5f);
  Frames(12);
  manager->MoveWithPhysic(body, BottleWaypoint::FlavorBottleUp, 1.0f);
  // 12 + 18 = 30 frames, the first move's 0.5 s. The second move, at velocity 2, is then only
  // halfway through its own 60 frames.
  Frames(18);
  EXPECT_EQ(body->velocity(), Vec3{}) << "0.5 s after the first call";
}

TEST_F(BottlePoses, MissingPoseOrBodyIsANullReferenceAndNothingMoves) {
  try {
    // This pose is in the enum but was not added in SetUp, so the lookup by name fails; the
    // message names both the pose and the container.
    manager->MoveWithPhysic(body, BottleWaypoint::MarivelChestPose, 1);
    ADD_FAILURE() << "no failure";
  } catch (const engine::NullReferenceError& e) {
    EXPECT_STREQ(e.what(), "No bottle pose named MarivelChestPose in TestPoses");
  }
  EXPECT_THROW(manager->MoveWithTween(&body->transform(), BottleWaypoint::Perfume35ArmPose, 1),
               engine::NullReferenceError);
  EXPECT_THROW(manager->MoveWithPhysic(engine::Ref<Rigidbody>(), BottleWaypoint::FlavorBottleUp, 1),
               engine::NullReferenceError);
  manager->BottleWaypointContainer = {};
  EXPECT_THROW(manager->MoveWithPhysic(body, BottleWaypoint::FlavorBottleUp, 1), engine::NullReferenceError);
  // Runs on for a second, so that a timer or tween left behind by one of the failed calls would
  // show as movement.
  Frames(60);
  EXPECT_EQ(body->position(), (Vec3{1, 0, 0}));
  EXPECT_EQ(body->velocity(), Vec3{});
}

TEST_F(BottlePoses, MoveWithTweenTakesPositionRotationAndScaleTogetherOverTheTime) {
  engine::Transform& t = body->transform();
  const Vec3 from = t.position();
  manager->MoveWithTween(&t, BottleWaypoint::MarivelArmPose, 4.5f);
  // 135 of 270 frames is half the time, where OutQuad gives 0.75: x goes from 1 to 1 - 0.7 * 0.75
  // = 0.475, and the scale from 0.5 to 1.25.
  Frames(135);
  const float e = engine::Evaluate(engine::Ease::OutQuad, 0.5f);
  EXPECT_TRUE(Near(t.position(), Vec3::Lerp(from, {0.3f, 1.2f, 0.5f}, e)))
      << "a place even though IsVector is set";
  EXPECT_TRUE(Near(t.localScale(), Vec3::Lerp({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, e)));
  Frames(134);
  EXPECT_NE(t.position(), (Vec3{0.3f, 1.2f, 0.5f})) << "frame 269 of 270";
  Frames(1);
  EXPECT_EQ(t.position(), (Vec3{0.3f, 1.2f, 0.5f}));
  EXPECT_EQ(t.localScale(), (Vec3{1.5f, 1.5f, 1.5f}));
  EXPECT_TRUE(SameRotation(t.rotation(), Quat::Euler(0, 90, 20), 1e-3f));
  EXPECT_EQ(engine::Tweens::Kill(&t), 0) << "all three have ended";
}

TEST_F(BottlePoses, AMoveStartedDuringAnotherTakesOverAndTheBottleNeverJumpsBack) {
  // A tap during the long move to the first spraying pose: the short move must not hand the
  // bottle back to the long one's path when it ends.
  AddPose("MarivelArmPose2", false, {0.3f, 1.0f, 0.9f}, Quat::Euler(0, 60, 0));
  engine::Transform& t = body->transform();
  manager->MoveWithTween(&t, BottleWaypoint::MarivelArmPose, 4.5f);
  Frames(60);
  manager->MoveWithTween(&t, BottleWaypoint::MarivelArmPose2, 0.5f);
  Vec3 last = t.position();
  float longest = 0;
  // The long move would have 210 frames left, so 300 frames go past both ends and would catch a
  // late jump back.
  for (int frame = 0; frame < 300; ++frame) {
    Frames(1);
    longest = std::max(longest, (t.position() - last).Length());
    last = t.position();
  }
  EXPECT_EQ(t.position(), (Vec3{0.3f, 1.0f, 0.9f}));
  EXPECT_TRUE(SameRotation(t.rotation(), Quat::Euler(0, 60, 0), 1e-3f));
  // The second pose has the default scale of one; 1.5 here would mean the long move's scale tween
  // was still running.
  EXPECT_EQ(t.localScale(), Vec3::One());
  EXPECT_LT(longest, 0.1f) << "no frame moves the bottle much further than the short move's first step (0.064)";
}

TEST_F(BottlePoses, DuplicateIsDiscardedWithAWarningAndTheFirstStays) {
  engine::Ref<BottleWaypointManager> second(&Object("Other").AddComponent<BottleWaypointManager>());
  EXPECT_EQ(
      log.Count(engine::LogLevel::Warning,
                "Other (BottleWaypointManager) is already in the scene and previous one has destroyed."),
      1);
  // The warning comes as soon as the component is added, but the duplicate is checked for only
  // after a frame, when the reference to it must read as empty.
  Frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(BottleWaypointManager::Instance.get(), manager);
}

}  // namespace
}  // namespace scene_test
