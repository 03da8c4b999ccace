// Bodies integrated in the physics step on the virtual clock: exact ends whatever the frame
// rate, staying put once stopped, turning at an angular velocity, and what makes a body not move.

#include "SceneTestSupport.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace scene_test {
namespace {

using engine::Quat;
using engine::Rigidbody;
using engine::Vec3;

class Bodies : public SceneWorld {
 protected:
  // Makes a fresh object with a Rigidbody and returns the component. The object stays in the
  // world, so a test may ignore the result when it only needs the body to exist.
  Rigidbody& Body(Vec3 at, const std::string& name = "Body") {
    return Object(name, at).AddComponent<Rigidbody>();
  }
};

// The test expects one fixed end point, so frames has to be fps / 2 in each case: 0.5 s of (4,
// -1.5, 0.25) adds (2, -0.75, 0.125) to the start (1, 2, 3).
struct RateCase {
  int fps;
  int frames;  // always half a second
};
std::ostream& operator<<(std::ostream& os, const RateCase& c) { return os << c.fps << " fps"; }

class BodyAtFrameRate : public Bodies, public ::testing::WithParamInterface<RateCase> {};

TEST_P(BodyAtFrameRate, MovingForExactlyNFramesEndsExactlyThereAndStays) {
  const auto [fps, frames] = GetParam();
  const double dt = 1.0 / fps;
  Rigidbody& body = Body({1, 2, 3});
  Frames(7, dt);  // a clock that is not at zero
  body.SetVelocity({4, -1.5f, 0.25f});
  Frames(frames - 1, dt);
  EXPECT_NE(body.position(), (Vec3{3, 1.25f, 3.125f})) << "one frame short";
  Frames(1, dt);
  // Exact equality is possible because these coordinates have exact float values. Adding a rounded
  // step in each frame could drift by a few bits, and differently at each rate.
  EXPECT_EQ(body.position(), (Vec3{3, 1.25f, 3.125f})) << "exactly 0.5 s of velocity, to the last bit";

  body.SetVelocity({});
  Frames(3 * fps, dt);
  EXPECT_EQ(body.position(), (Vec3{3, 1.25f, 3.125f})) << "stays where it stopped";
  EXPECT_EQ(body.velocity(), Vec3{});
}

// The generator turns the rate into the test's suffix, such as 60fps. Suffixes must be unique
// within the suite, so a second case with the same rate needs another naming scheme.
INSTANTIATE_TEST_SUITE_P(Rates, BodyAtFrameRate,
                         ::testing::Values(RateCase{60, 30}, RateCase{30, 15}, RateCase{144, 72}),
                         [](const auto& info) { return std::to_string(info.param.fps) + "fps"; });

TEST_F(Bodies, VelocitySetInUpdateFirstMovesTheBodyInTheNextFramesPhysicsStep) {
  Rigidbody& body = Body({});
  Frames(1);
  body.SetVelocity({6, 0, 0});
  // SetVelocity only stores the velocity. The position changes in the next step, by 6 / 60 = 0.1.
  EXPECT_EQ(body.position(), Vec3{}) << "nothing moves until a physics step";
  Frames(1);
  EXPECT_EQ(body.position(), (Vec3{0.1f, 0, 0}));
  // A long run keeps its precision: 10 s at 6 m/s.
  Frames(599);
  // The frame already run counts too: 1 + 599 = 600 frames, or 10 s.
  EXPECT_EQ(body.position(), (Vec3{60, 0, 0}));
}

TEST_F(Bodies, AngularVelocityTurnsAboutItsWorldAxisAtItsLength) {
  Rigidbody& spinner = Body({}, "Spinner");
  Rigidbody& tilted = Body({}, "Tilted");
  const Quat start = Quat::Euler(10, 20, 0);
  tilted.transform().SetRotation(start);
  spinner.SetAngularVelocity({0, 90, 0});
  tilted.SetAngularVelocity({30, 0, 40});  // 50 degrees per second about (0.6, 0, 0.8)
  // 36 frames are 0.6 s, so the spinner turns 90 * 0.6 = 54 degrees and the tilted body 50 * 0.6 =
  // 30.
  Frames(36);
  EXPECT_TRUE(SameRotation(spinner.transform().rotation(), Quat::Euler(0, 54, 0)));
  // The turn stands to the left of the start rotation, which makes its axis a world axis. On the
  // right it would turn about the body's own tilted axis.
  EXPECT_TRUE(SameRotation(tilted.transform().rotation(), Quat::AngleAxis(30, {0.6f, 0, 0.8f}) * start));
  EXPECT_EQ(spinner.position(), Vec3{}) << "turning does not move it";

  Frames(364);  // 400 frames: 600 degrees, a turn and two thirds
  // 600 degrees less one full turn leaves 240. The tolerance is wider than the default 0.01
  // because the rotation has built up over 400 frames.
  EXPECT_TRUE(SameRotation(spinner.transform().rotation(), Quat::Euler(0, 240, 0), 0.05f));
  spinner.SetAngularVelocity({});
  Quat stopped = spinner.transform().rotation();
  Frames(30);
  EXPECT_EQ(spinner.transform().rotation(), stopped);
}

TEST_F(Bodies, GravityOnlyForBodiesThatUseIt) {
  Rigidbody& floating = Body({0, 5, 0}, "Floating");
  Rigidbody& falling = Body({0, 5, 0}, "Falling");
  falling.useGravity = true;
  EXPECT_FALSE(floating.useGravity) << "bodies do not fall by default";
  Frames(60);
  EXPECT_EQ(floating.position(), (Vec3{0, 5, 0}));
  // The tolerance is tight enough to tell integration methods apart. Adding gravity to the
  // velocity first and then moving by the new velocity, 60 times, would fall about 4.987 instead
  // of 4.905.
  EXPECT_NEAR(falling.position().y, 5 - 0.5f * 9.81f, 1e-3f) << "one second of free fall";
  EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
}

TEST_F(Bodies, KinematicInactiveAndPausedBodiesDoNotMoveThenGoOnFromWhereTheyAre) {
  Rigidbody& kinematic = Body({}, "Kinematic");
  Rigidbody& sleeping = Body({}, "Sleeping");
  Rigidbody& paused = Body({}, "Paused");
  kinematic.isKinematic = true;
  // The velocity is given once, before the bodies are held back, and never again, so the later
  // motion also shows that it was kept meanwhile.
  for (Rigidbody* b : {&kinematic, &sleeping, &paused}) b->SetVelocity({0, 0, 3});
  sleeping.gameObject().SetActive(false);
  world.clock().SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(kinematic.position(), Vec3{});
  EXPECT_EQ(sleeping.position(), Vec3{});
  EXPECT_EQ(paused.position(), Vec3{}) << "no game time passed";

  world.clock().SetTimeScale(1);
  kinematic.isKinematic = false;
  sleeping.gameObject().SetActive(true);
  // 20 frames at 3 m/s are exactly 1 m. If the 30 frames of standing still were made up for, z
  // would be 2.5.
  Frames(20);
  for (Rigidbody* b : {&kinematic, &sleeping, &paused})
    EXPECT_EQ(b->position(), (Vec3{0, 0, 1}))
        << b->name() << ": 20 frames of motion, no jump for the time it stood";
}

TEST_F(Bodies, MovedBySomethingElseItGoesOnFromTheNewPlace) {
  engine::GameObject& holder = Object("Holder", {0, 0, 0});
  Rigidbody& body = Object("Body", {}, &holder).AddComponent<Rigidbody>();
  body.SetVelocity({1, 0, 0});
  Frames(30);
  EXPECT_EQ(body.position(), (Vec3{0.5f, 0, 0}));
  // Motion continues from the transform's current position, not from a remembered start: 10 plus
  // half a second at 1 m/s is 10.5.
  body.transform().SetPosition({10, 0, 0});
  Frames(30);
  EXPECT_EQ(body.position(), (Vec3{10.5f, 0, 0}));
  // Moving the parent carries the child along to (10.5, 2, 0), and the next half second adds 0.5
  // on x.
  holder.transform().SetPosition({0, 2, 0});
  Frames(30);
  EXPECT_TRUE(Near(body.position(), {11, 2, 0})) << Show(body.position());
}

TEST_F(Bodies, DestroyedBodiesLeaveThePhysicsStep) {
  Rigidbody& a = Body({}, "A");
  Body({}, "B");
  auto& physics = engine::PhysicsSystem::Of(world);
  // Both bodies are counted before any frame has run.
  EXPECT_EQ(physics.bodyCount(), 2u);
  world.Destroy(&a.gameObject());
  Frames(2);
  EXPECT_EQ(physics.bodyCount(), 1u);
  // The steps after the destruction must also run without a failure, not just report a smaller
  // count.
  EXPECT_EQ(world.failureCount(), 0);
}

}  // namespace
}  // namespace scene_test
