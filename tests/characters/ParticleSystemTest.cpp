// Particle systems on the virtual clock: bursts, rates, lifetimes, stopping, children, restarts
// and what bad designer values become.

#include <functional>

#include "characters/CharacterTestSupport.h"
#include "engine/particles/ParticleSystem.h"

namespace character_test {
namespace {

using engine::ParticleBurst;
using engine::ParticleSystem;

// Builds each system in a known state, runs it in whole frames of 1/60 s and compares its
// particles with sums done by hand. Make fills the fields of a staged object before attaching it,
// because attaching is what starts play. Frames runs that many frames further, while ToFrame runs
// up to a frame number, so its targets must rise within a test.
class Particles : public CharacterWorld {
 protected:
  // A system on a new object, its fields set by `setup` before its creation step.
  ParticleSystem& Make(const std::function<void(ParticleSystem&)>& setup,
                       engine::GameObject* parent = nullptr, const std::string& name = "Sparks") {
    engine::GameObject& go = world.CreateStaged(name);
    ParticleSystem& ps = go.AddComponent<ParticleSystem>();
    // Set before `setup` runs, so that a test's own values win. Rate 0 keeps a test that only adds
    // a burst free of streamed particles.
    ps.rateOverTime = 0;
    ps.startLifetime = 1;
    setup(ps);
    world.AttachStaged(go, parent ? &parent->transform() : nullptr);
    return ps;
  }
};

TEST_F(Particles, BurstParticlesLiveExactlyTheirLifetime) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.looping = false;
    p.duration = 1;
    p.bursts.Add({0, 10});
  });
  EXPECT_TRUE(ps.isPlaying()) << "playOnAwake";
  Frames(1);
  EXPECT_EQ(ps.particleCount(), 10) << "the burst at 0 comes out in the first frame";
  Frames(29);
  ASSERT_EQ(ps.ages().size(), 10u);
  EXPECT_NEAR(ps.ages()[0], 0.5f, 1e-5f);
  Frames(29);
  EXPECT_EQ(ps.particleCount(), 10) << "at 59/60 s";
  EXPECT_TRUE(ps.isPlaying());
  Frames(1);
  EXPECT_EQ(ps.particleCount(), 0) << "gone at 1 s";
  EXPECT_FALSE(ps.isPlaying()) << "a system that does not loop stops with its last particle";
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(Particles, StopEmittingLetsTheLiveParticlesFinish) {
  ParticleSystem& ps = Make([](ParticleSystem& p) { p.rateOverTime = 10; });
  Frames(30);
  ASSERT_EQ(ps.particleCount(), 5) << "at 0.1, 0.2 ... 0.5 s";
  ps.Stop();
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.IsAlive());
  ToFrame(65);
  EXPECT_EQ(ps.particleCount(), 5) << "nothing new";
  ToFrame(66);
  EXPECT_EQ(ps.particleCount(), 4) << "the one emitted at 0.1 s dies at 1.1 s";
  ToFrame(89);
  EXPECT_EQ(ps.particleCount(), 1);
  ToFrame(90);
  EXPECT_EQ(ps.particleCount(), 0) << "the last, emitted at 0.5 s, dies at 1.5 s";
  EXPECT_TRUE(ps.isStopped());
}

TEST_F(Particles, StopAndClearRemovesTheParticlesAtOnce) {
  ParticleSystem& ps = Make([](ParticleSystem& p) { p.bursts.Add({0, 8}); });
  Frames(2);
  ps.Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isStopped());
}

TEST_F(Particles, RateEmitsOneParticleEveryOneOverRateSeconds) {
  struct Case {
    float rate;
    int frames;
    int count;
  } cases[] = {{10, 60, 10},    {10, 5, 0},       {10, 6, 1}, {60, 30, 30},
               {7.5f, 120, 15}, {1000, 60, 1000}, {0, 60, 0}};
  // The 10 s lifetime outlasts the longest run of 2 s, and the cap of 5000 exceeds the largest
  // count, so neither disturbs the sums. At 10/s the first particle is due at 0.1 s, so 5 frames
  // give 0 and 6 give 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + "/s for " + std::to_string(c.frames) + " frames");
    ParticleSystem& ps = Make([&](ParticleSystem& p) {
      p.rateOverTime = c.rate;
      p.startLifetime = 10;
      p.maxParticles = 5000;
    });
    Frames(c.frames);
    EXPECT_EQ(ps.particleCount(), c.count);
    // The clock is not reset between cases, so the next system has to count from its own start.
    world.DestroyImmediate(ps.gameObject());
  }
}

// The burst is due at 0.5, 1.5 and 2.5 s, which are frames 30, 90 and 150. The 10 s lifetime keeps
// the earlier ones in the count.
TEST_F(Particles, LoopingBurstsComeOncePerCycle) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.duration = 1;
    p.startLifetime = 10;
    p.bursts.Add({0.5f, 3});
  });
  ToFrame(29);
  EXPECT_EQ(ps.particleCount(), 0);
  ToFrame(30);
  EXPECT_EQ(ps.particleCount(), 3);
  ToFrame(89);
  EXPECT_EQ(ps.particleCount(), 3);
  ToFrame(90);
  EXPECT_EQ(ps.particleCount(), 6);
  ToFrame(150);
  EXPECT_EQ(ps.particleCount(), 9);
}

// Frame 12 is 0.2 s, ahead of the burst's 0.5 s, so it still fires in the running cycle, at frame
// 30.
TEST_F(Particles, ABurstAddedWhilePlayingFiresFromItsCycleOn) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.duration = 1;
    p.startLifetime = 10;
  });
  ToFrame(12);
  ps.bursts.Add({0.5f, 3});  // by game code after the creation step
  ToFrame(29);
  EXPECT_EQ(ps.particleCount(), 0);
  ToFrame(30);
  EXPECT_EQ(ps.particleCount(), 3);
  ToFrame(90);
  EXPECT_EQ(ps.particleCount(), 6);
}

// A particle due exactly at the end of the duration still comes out. Of the ten emitted by 1.0 s,
// those from 0.1 to 0.5 s have died by then.
TEST_F(Particles, ASystemThatDoesNotLoopEmitsForItsDurationOnly) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.looping = false;
    p.duration = 1;
    p.rateOverTime = 10;
    p.startLifetime = 0.5f;
  });
  ToFrame(60);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying()) << "its last particles are still alive";
  EXPECT_EQ(ps.particleCount(), 5) << "emitted at 0.6 ... 1.0 s";
  ToFrame(90);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(Particles, PlayAndStopReachTheChildrenUnlessAskedNotTo) {
  auto quiet = [](ParticleSystem& p) { p.playOnAwake = false; };
  ParticleSystem& parent = Make(quiet, nullptr, "Parent");
  ParticleSystem& child = Make(quiet, &parent.gameObject(), "Child");
  EXPECT_FALSE(parent.isPlaying());
  parent.Play(false);
  EXPECT_TRUE(parent.isPlaying());
  EXPECT_FALSE(child.isPlaying());
  // The parent already plays here, and it is already stopped at the last Stop. Neither call may
  // return early before it reaches the child.
  parent.Play();
  EXPECT_TRUE(child.isPlaying());
  parent.Stop(false);
  EXPECT_FALSE(parent.isPlaying());
  EXPECT_TRUE(child.isPlaying());
  parent.Stop();
  EXPECT_FALSE(child.isPlaying());
}

TEST_F(Particles, RestartRewindsAndPlaysAndSimulateRunsAhead) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.startLifetime = 10;
    p.rateOverTime = 10;
    p.bursts.Add({0, 4});
  });
  Frames(30);
  ASSERT_EQ(ps.particleCount(), 9);
  ps.Restart();
  EXPECT_EQ(ps.particleCount(), 4) << "cleared, and the burst at time 0 is due at once";
  EXPECT_NEAR(ps.totalTime(), 0.0, 1e-9);
  ps.Simulate(1.0f, true, false);
  EXPECT_EQ(ps.particleCount(), 14);
  EXPECT_NEAR(ps.totalTime(), 1.0, 1e-9);
  Frames(6);  // 1.1 s of play
  EXPECT_EQ(ps.particleCount(), 15);
}

TEST_F(Particles, ParticlesStartWithTheStartValuesAndFallUnderGravity) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.startSpeed = 0;
    p.startLifetime = 2;
    p.gravityModifier = 1;
    p.startSize = 0.25f;
    p.startColor = {1, 0, 0.5f, 1};
    p.bursts.Add({0, 1});
  });
  ps.transform().SetPosition({1, 2, 3});
  Frames(60);
  ASSERT_EQ(ps.particleCount(), 1);
  engine::Vec3 p = ps.positions()[0];
  EXPECT_NEAR(p.x, 1, 1e-5f);
  // In 1 s the fall is 4.905, so y ends at -2.905. Updating velocity first and then position in 60
  // steps would fall 4.987, far outside the tolerance, so the motion has to match the exact
  // formula.
  EXPECT_NEAR(p.y, 2 - 0.5f * 9.81f, 1e-3f);
  EXPECT_NEAR(ps.velocities()[0].y, -9.81f, 1e-3f);
  EXPECT_EQ(ps.sizes()[0], 0.25f);
  EXPECT_EQ(ps.colors()[0], (engine::Color{1, 0, 0.5f, 1}));
}

TEST_F(Particles, DirectionsSpreadWithinTheConeAroundUp) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.startSpeed = 1;
    p.coneAngle = 30;
    p.startLifetime = 5;
    p.bursts.Add({0, 200});
    p.maxParticles = 200;
  });
  Frames(1);
  ASSERT_EQ(ps.particleCount(), 200);
  float widest = 0;
  for (const engine::Vec3& v : ps.velocities()) {
    // The clamp keeps rounding from pushing acos out of its domain. A NaN would lose the
    // comparison in max, and that particle would go unchecked.
    float angle = std::acos(std::clamp(v.Normalized().y, -1.0f, 1.0f)) * engine::kRad2Deg;
    widest = std::max(widest, angle);
  }
  EXPECT_LE(widest, 30.0f + 1e-3f);
  EXPECT_GT(widest, 20.0f) << "spread, not a single line";
}

// A cone needs varied directions, so the system must get them from a source of its own. The count
// above 5 shows that the rate emitted as well as the burst, so the check on draws covers both.
TEST_F(Particles, DoNotDrawFromTheSharedGenerator) {
  engine::ScriptedRandom& shared = Script();  // any draw from it would fail
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.coneAngle = 45;
    p.rateOverTime = 30;
    p.bursts.Add({0, 5});
  });
  Frames(30);
  EXPECT_GT(ps.particleCount(), 5);
  EXPECT_EQ(shared.Draws(), 0);
  EXPECT_EQ(world.failureCount(), 0);
}

TEST_F(Particles, ADisabledSystemDoesNotRun) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.rateOverTime = 10;
    p.startLifetime = 10;
  });
  Frames(30);
  ps.SetEnabled(false);
  Frames(60);
  EXPECT_EQ(ps.particleCount(), 5);
  ps.SetEnabled(true);
  // The 30 frames on either side of the pause give 5 + 5. Counting all 120 frames would give 20.
  Frames(30);
  EXPECT_EQ(ps.particleCount(), 10) << "time spent disabled does not run";
}

TEST_F(Particles, BadValuesAreReportedByFieldAndReplaced) {
  ParticleSystem& ps = Make([](ParticleSystem& p) {
    p.duration = -1;
    p.rateOverTime = -5;
    p.maxParticles = -3;
    p.startLifetime = std::nanf("");
    p.coneAngle = 400;
    p.bursts.Add({-2, -4});
  });
  for (const char* field :
       {"'duration' is -1; using 1", "'rateOverTime' is -5; using 0", "'maxParticles' is -3; using 0",
        "'startLifetime'", "'coneAngle' is 400; using 180", "'bursts/0/time' is -2; using 0",
        "'bursts/0/count' is -4; using 0"})
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, field), 1) << field;
  // Seven bad fields give seven warnings, with none repeated. They are there before any frame
  // runs, so the values are replaced during Make.
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "ParticleSystem on 'Sparks'"), 7);
  Frames(30);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_EQ(world.failureCount(), 0);
}

}  // namespace
}  // namespace character_test
