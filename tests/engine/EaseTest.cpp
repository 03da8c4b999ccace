// Easing curves.

#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace engine_test {
namespace {

using engine::Ease;

// Counts the curves on the assumption that the enumerators run from 0 without gaps and that
// InOutFlash is the last. One added after it would be left out of the loop below.
constexpr int kEaseCount = static_cast<int>(Ease::InOutFlash) + 1;

TEST(EngineEase, EveryCurveMapsZeroToZeroAndOneToOne) {
  for (int i = 0; i < kEaseCount; ++i) {
    auto ease = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(engine::EaseName(ease)));
    EXPECT_NEAR(engine::Evaluate(ease, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(engine::Evaluate(ease, 1.0f), 1.0f, 1e-6f);
    // Name and value must convert both ways, so two curves sharing a name would fail here.
    EXPECT_EQ(engine::EaseFromName(engine::EaseName(ease)), ease);
  }
  EXPECT_FALSE(engine::EaseFromName("OutQuadratic").has_value());
}

// One sample of a curve. For InOutQuad at 0.25 the first half is 2 * t * t, which gives 0.125.
struct MidValue {
  Ease ease;
  float t;
  float expected;
};

class EngineEaseValues : public ::testing::TestWithParam<MidValue> {};

// The tolerance is wider than for the end points because the expected values are rounded to about
// seven digits.
TEST_P(EngineEaseValues, MatchesPennersEquations) {
  const MidValue& c = GetParam();
  EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, 1e-5f) << engine::EaseName(c.ease) << " at " << c.t;
}

// Reference values worked out from Penner's equations by hand.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineEaseValues,
    ::testing::Values(MidValue{Ease::Linear, 0.5f, 0.5f}, MidValue{Ease::InQuad, 0.5f, 0.25f},
                      MidValue{Ease::OutQuad, 0.5f, 0.75f}, MidValue{Ease::InOutQuad, 0.25f, 0.125f},
                      MidValue{Ease::InOutCubic, 0.25f, 0.0625f}, MidValue{Ease::InSine, 0.5f, 0.2928932f},
                      MidValue{Ease::InExpo, 0.5f, 0.03125f}, MidValue{Ease::OutCirc, 0.5f, 0.8660254f},
                      MidValue{Ease::OutBounce, 0.5f, 0.765625f}, MidValue{Ease::InBounce, 0.5f, 0.234375f},
                      MidValue{Ease::OutElastic, 0.25f, 0.9116117f},
                      // The in-out forms stretch the overshoot by 1.525 and
                      // the period by 1.5.
                      MidValue{Ease::InOutBack, 0.25f, -0.0996818f},
                      MidValue{Ease::InOutElastic, 0.25f, 0.0119694f},
                      MidValue{Ease::InOutElastic, 0.75f, 0.9880306f}, MidValue{Ease::Flash, 0.3f, 0.3f},
                      MidValue{Ease::InFlash, 0.5f, 0.25f}, MidValue{Ease::OutFlash, 0.5f, 0.75f}));

TEST(EngineEase, MoreFlashesBlink) {
  // Two flashes: up to 1 at the middle, back to 0 at the end.
  EXPECT_NEAR(engine::EvaluateFlash(Ease::Flash, 0.25f, 2), 0.5f, 1e-6f);
  EXPECT_NEAR(engine::EvaluateFlash(Ease::Flash, 0.75f, 2), 0.5f, 1e-6f);
  EXPECT_NEAR(engine::EvaluateFlash(Ease::Flash, 0.5f, 2), 1.0f, 1e-6f);
  // The parity of the count decides the end: two flashes finish back at 0, three finish at 1. A
  // tween with an even count thus ends on its start value.
  EXPECT_EQ(engine::EvaluateFlash(Ease::Flash, 1.0f, 2), 0.0f);
  EXPECT_EQ(engine::EvaluateFlash(Ease::Flash, 1.0f, 3), 1.0f);
}

// These curves leave the range 0 to 1 by design, so clamping the result would break them.
// OutElastic at 0.1 gives 1 + 0.5 * 0.5 = 1.25.
TEST(EngineEase, BackAndElasticOvershoot) {
  EXPECT_LT(engine::Evaluate(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(engine::Evaluate(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_GT(engine::Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

}  // namespace
}  // namespace engine_test
