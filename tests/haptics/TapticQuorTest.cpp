// The haptics facade: pulses through the Haptics service, the master switch, DoubleTap and the
// test behaviour's series.

#include "HapticsTestSupport.h"
#include "haptics/TestTapticQuor.h"

namespace haptics_test {
namespace {

using game::TapticQuor;
using TapType = TapticQuor::TapType;

// Checks the static facade through what reaches the recording haptics of the current world. Direct
// calls must arrive at once as single impacts, while DoubleTap and the test behaviour's series run
// as routines and need the world to be stepped. The master switch is static too, so these tests
// depend on HapticsWorld resetting it before and after each one.
class TapticQuorTest : public HapticsWorld {
 protected:
  // Keeps the order of the pulses, which the recorder's counts per strength would not show.
  std::vector<HapticStrength> Strengths() const {
    std::vector<HapticStrength> out;
    for (const auto& p : haptics->pulses()) out.push_back(p.strength);
    return out;
  }
};

TEST_F(TapticQuorTest, EachPulseIsOneImpactOfItsStrength) {
  TapticQuor::Light();
  TapticQuor::Medium();
  TapticQuor::Heavy();
  EXPECT_EQ(Strengths(), (std::vector{HapticStrength::Light, HapticStrength::Medium, HapticStrength::Heavy}));
}

TEST_F(TapticQuorTest, TheMasterSwitchSilencesEveryStrength) {
  EXPECT_TRUE(TapticQuor::IsEnabled());
  TapticQuor::SetEnabled(false);
  EXPECT_FALSE(TapticQuor::IsEnabled());
  TapticQuor::Light();
  TapticQuor::Medium();
  TapticQuor::Heavy();
  EXPECT_EQ(haptics->Count(), 0);

  TapticQuor::SetEnabled(true);
  TapticQuor::Heavy();
  EXPECT_EQ(Strengths(), std::vector{HapticStrength::Heavy});
}

TEST_F(TapticQuorTest, WithoutAHapticServiceAPulseDoesNothing) {
  engine::World bare;  // the current world now, with no services
  TapticQuor::Light();
  // The fixture's recorder is still registered in its own world, so a count of zero shows that
  // only the current world's services are asked.
  EXPECT_EQ(haptics->Count(), 0);
}

TEST_F(TapticQuorTest, DoubleTapPlaysTwoPulsesDelayApart) {
  struct Case {
    TapType type;
    HapticStrength strength;
    float delay;
  };
  for (Case c : {Case{TapType::Light, HapticStrength::Light, 0.1f},
                 Case{TapType::Medium, HapticStrength::Medium, 0.25f},
                 Case{TapType::Heavy, HapticStrength::Heavy, 1.0f}}) {
    SCOPED_TRACE(engine::HapticStrengthName(c.strength));
    haptics->Clear();
    Frames(1);
    const double start = world.clock().time();
    // Starting a routine runs it up to its first wait, so the first pulse is there before any
    // further step.
    auto handle = Host().StartRoutine(TapticQuor::DoubleTap(c.delay, c.type));
    ASSERT_EQ(haptics->Count(), 1) << "the first pulse comes at once";
    RunUntil(start + c.delay - kFrame);
    EXPECT_EQ(haptics->Count(), 1);
    EXPECT_TRUE(world.routines().IsRunning(handle));
    RunUntil(start + c.delay + kFrame);
    ASSERT_EQ(haptics->Count(), 2);
    EXPECT_EQ(Strengths(), (std::vector{c.strength, c.strength}));
    const double gap = haptics->pulses()[1].time - haptics->pulses()[0].time;
    EXPECT_GE(gap, c.delay - 1e-6);
    // A wait ends on the first frame at or after its time, so it may run late by less than one
    // frame but never early.
    EXPECT_LT(gap, c.delay + kFrame);
    EXPECT_FALSE(world.routines().IsRunning(handle));
  }
}

TEST_F(TapticQuorTest, DoubleTapOfAnUndefinedTypeEndsAtOnceWithoutAPulse) {
  auto handle = Host().StartRoutine(TapticQuor::DoubleTap(0.2f, static_cast<TapType>(3)));
  // The routine has already finished when StartRoutine returns, so the 0.2 s delay is not waited
  // out for a type without a pulse.
  EXPECT_FALSE(world.routines().IsRunning(handle));
  Frames(30);
  EXPECT_EQ(haptics->Count(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(TapticQuorTest, SwitchedOffDoubleTapStillWaitsItsDelay) {
  TapticQuor::SetEnabled(false);
  // The switch mutes the pulses but not the wait between them, so code that waits for the routine
  // keeps its timing when haptics are off.
  auto handle = Host().StartRoutine(TapticQuor::DoubleTap(0.5f, TapType::Medium));
  RunUntil(0.4);
  EXPECT_TRUE(world.routines().IsRunning(handle));
  RunUntil(0.55);
  EXPECT_FALSE(world.routines().IsRunning(handle));
  EXPECT_EQ(haptics->Count(), 0);
}

TEST_F(TapticQuorTest, TestBehaviourPlaysSixLightPulsesPointThreeSecondsApart) {
  world.CreateObject("Taptics").AddComponent<game::TestTapticQuor>();
  // Twice the length of the series, so a seventh pulse would be caught.
  RunUntil(3.0);
  const auto& pulses = haptics->pulses();
  ASSERT_EQ(pulses.size(), 6u);
  EXPECT_EQ(pulses.front().frame, 1) << "the series starts before the first frame's update";
  for (std::size_t i = 0; i < pulses.size(); ++i) {
    EXPECT_EQ(pulses[i].strength, HapticStrength::Light);
    if (i == 0) continue;
    const double gap = pulses[i].time - pulses[i - 1].time;
    EXPECT_GE(gap, 0.3 - 1e-6) << "pulse " << i;
    EXPECT_LT(gap, 0.3 + kFrame) << "pulse " << i;
  }
  // Six pulses have five gaps, and 5 x 0.3 = 1.5 s. Allowing one frame in total means the lateness
  // of single waits must not add up.
  EXPECT_NEAR(pulses.back().time - pulses.front().time, 1.5, kFrame);
}

}  // namespace
}  // namespace haptics_test
