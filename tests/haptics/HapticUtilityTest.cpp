// Timed haptic patterns: the three-step pattern's strengths over its time, the one-step pattern's
// delay and length, one pulse per frame per pattern, and the failures.

#include <map>

#include "HapticsTestSupport.h"
#include "haptics/HapticUtility.h"

namespace haptics_test {
namespace {

using game::HapticUtility;
using HapticType = HapticUtility::HapticType;

// Checks timed patterns by starting them on a HapticUtility, stepping the virtual clock and
// reading what the recording haptics kept. Pulse counts follow one rule throughout: a pattern
// pulses at its start and then once per frame while time is left, so a duration gives its number
// of frames plus one. Where the last pulse falls on the exact end, rounding may add or drop it,
// hence the tolerance of one. The later tests cover how patterns and the shared Instance behave
// when an object is switched off, destroyed or duplicated.
class HapticUtilityTest : public HapticsWorld {
 protected:
  // Initialised after the HapticsWorld base, so the world and its haptics service already exist.
  // Being the first copy, it is also the one that Instance refers to.
  HapticUtility& utility = world.CreateObject("Haptics").AddComponent<HapticUtility>();

  // Pulses per frame number.
  std::map<std::int64_t, int> PerFrame() const {
    // Frames without a pulse get no entry, so the map's size is the number of frames that had at
    // least one.
    std::map<std::int64_t, int> out;
    for (const auto& p : haptics->pulses()) ++out[p.frame];
    return out;
  }
};

TEST_F(HapticUtilityTest, ThreeStepWeakensFromHeavyToMediumToLightOverItsTime) {
  Frames(1);
  utility.ThreeStepHaptic(1);
  Frames(90);
  // Heavy while 1 down to 0.66 is left, medium down to 0.33, light to 0; one pulse per frame.
  EXPECT_EQ(haptics->Count(HapticStrength::Heavy), 21);
  // After 20 frames 1 - 20/60 = 0.667 is left, which is still heavy and with the opening pulse
  // makes 21. Frames 21 to 40 are medium, as 1 - 40/60 = 0.333 is still above 0.33.
  EXPECT_EQ(haptics->Count(HapticStrength::Medium), 20);
  EXPECT_NEAR(haptics->Count(HapticStrength::Light), 20, 1);
  const auto& pulses = haptics->pulses();
  for (std::size_t i = 1; i < pulses.size(); ++i) {
    EXPECT_EQ(pulses[i].frame, pulses[i - 1].frame + 1) << "one pulse per frame, no gaps";
    // Compares the enum's values, so it relies on the strengths being numbered from light up to
    // heavy.
    EXPECT_LE(static_cast<int>(pulses[i].strength), static_cast<int>(pulses[i - 1].strength))
        << "never stronger again";
  }
}

TEST_F(HapticUtilityTest, ThreeStepLastsItsTimeInScaledGameTime) {
  struct Case {
    double fps;
    double timeScale;
    float time;
    int pulses;  // time x fps / timeScale, plus one
  };
  // In the third row each frame advances game time by 1/60 x 0.5 = 1/120 s, so one second takes
  // 120 frames, and the opening pulse makes 121.
  for (Case c : {Case{60, 1, 1, 61}, Case{30, 1, 1, 31}, Case{60, 0.5, 1, 121}, Case{60, 1, 2.5f, 151}}) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps, time scale " << c.timeScale << ", " << c.time << " s");
    haptics->Clear();
    world.clock().SetTimeScale(c.timeScale);
    utility.ThreeStepHaptic(c.time);
    // Runs half as long again as the pattern needs, so one that lasts too long is counted and none
    // reaches into the next row.
    Frames(static_cast<int>(c.pulses * 1.5), 1.0 / c.fps);
    EXPECT_NEAR(haptics->Count(), c.pulses, 1);
  }
}

TEST_F(HapticUtilityTest, ThreeStepOfZeroIsOneHeavyPulse) {
  // The opening pulse comes even with no time to fill, unlike a negative time, which gives none.
  utility.ThreeStepHaptic(0);
  Frames(10);
  ASSERT_EQ(haptics->Count(), 1);
  EXPECT_EQ(haptics->pulses()[0].strength, HapticStrength::Heavy);
}

TEST_F(HapticUtilityTest, OneStepWaitsItsDelayThenPulsesEveryFrameForItsTime) {
  utility.OneStepHaptic(HapticType::Light, 4.5f, 2);
  RunUntil(8);
  const auto& pulses = haptics->pulses();
  ASSERT_FALSE(pulses.empty());
  EXPECT_NEAR(pulses.front().time, 2.0, 1e-6) << "nothing before the delay";
  EXPECT_NEAR(pulses.back().time, 6.5, kFrame + 1e-9);
  // 4.5 s at 60 frames per second is 270 frames, plus the first pulse.
  EXPECT_NEAR(static_cast<int>(pulses.size()), 271, 1);
  EXPECT_EQ(haptics->Count(HapticStrength::Light), static_cast<int>(pulses.size()));
  for (auto [frame, n] : PerFrame()) EXPECT_EQ(n, 1) << "frame " << frame;
}

TEST_F(HapticUtilityTest, OneStepRepeatsTheGivenStrength) {
  for (auto [type, strength] : {std::pair{HapticType::Medium, HapticStrength::Medium},
                                std::pair{HapticType::Heavy, HapticStrength::Heavy}}) {
    haptics->Clear();
    utility.OneStepHaptic(type, 0.1f, 0);
    Frames(20);
    // 0.1 s is 6 frames, plus the first pulse.
    EXPECT_NEAR(haptics->Count(strength), 7, 1);
    EXPECT_EQ(haptics->Count(), haptics->Count(strength));
  }
}

TEST_F(HapticUtilityTest, TwoPatternsStartedInOneFrameGiveTwoPulsesPerFrame) {
  utility.ThreeStepHaptic(0.5f);
  utility.ThreeStepHaptic(0.5f);
  Frames(60);
  auto perFrame = PerFrame();
  // 0.5 s is 30 frames plus the first. The map counts frames, so the second pattern doubles the
  // pulses in each but not this number.
  EXPECT_NEAR(static_cast<int>(perFrame.size()), 31, 1);
  for (auto [frame, n] : perFrame) EXPECT_EQ(n, 2) << "frame " << frame;
}

TEST_F(HapticUtilityTest, UndefinedTypeRaisesOutOfRangeForTypeAfterTheDelay) {
  utility.OneStepHaptic(static_cast<HapticType>(7), 1, 0.5f);
  // RunUntil may overshoot by up to a frame, about 0.017 s, so the target stays more than that
  // short of 0.5.
  RunUntil(0.45);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "nothing happens before the delay";
  RunUntil(2);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "ArgumentOutOfRangeError"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "(Parameter 'type')"), 1);
  EXPECT_EQ(haptics->Count(), 0);
}

TEST_F(HapticUtilityTest, NegativeTimeGivesNoPulse) {
  utility.ThreeStepHaptic(-0.01f);
  utility.OneStepHaptic(HapticType::Heavy, -1, 0);
  // The negative time must also be caught when the pattern starts after a wait, not just at the
  // call.
  utility.OneStepHaptic(HapticType::Light, -0.5f, 0.2f);
  RunUntil(1);
  EXPECT_EQ(haptics->Count(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(HapticUtilityTest, PatternsEndWithTheirObjectsActivity) {
  utility.ThreeStepHaptic(1);
  utility.OneStepHaptic(HapticType::Light, 1, 0);
  Frames(10);
  const int before = haptics->Count();
  utility.gameObject().SetActive(false);
  Frames(10);
  // Switching the object on again must not resume the patterns, so the count has to stay the same
  // through both the inactive and the active frames.
  utility.gameObject().SetActive(true);
  Frames(60);
  EXPECT_EQ(haptics->Count(), before);
}

TEST_F(HapticUtilityTest, ADelayedStartOnADestroyedUtilityIsDropped) {
  utility.OneStepHaptic(HapticType::Light, 1, 0.5f);
  world.Destroy(&utility);
  RunUntil(2);
  EXPECT_EQ(haptics->Count(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(HapticUtilityTest, ASecondCopyLogsAnErrorAndRemovesItself) {
  // Held through a Ref, which turns false once the component is destroyed; a plain reference would
  // dangle after the next frame.
  engine::Ref<HapticUtility> second(world.CreateObject("More Haptics").AddComponent<HapticUtility>());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "This Component was destroyed"), 1);
  EXPECT_EQ(HapticUtility::Instance.get(), &utility);
  Frames(1);
  EXPECT_FALSE(second) << "removed at the end of the frame";
  ASSERT_TRUE(HapticUtility::Instance);
  HapticUtility::Instance->ThreeStepHaptic(0);
  EXPECT_EQ(haptics->Count(), 1) << "the first copy keeps serving";
}

}  // namespace
}  // namespace haptics_test
