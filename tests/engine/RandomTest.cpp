// The shared random generator and its scripted stand-in.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace engine_test {
namespace {

using engine::ScriptedRandom;
using engine::SeededRandom;

// Checks the seeded generator, the scripted source and the static facade in front of them. Range
// tests draw many values from fixed seeds, so their results repeat from run to run. Other tests
// pin exact numbers, so a change to the algorithm or to the way raw values are mapped to a range
// shows up there. The facade test swaps the source inside a world and watches the draws follow it.
struct IntRange {
  int min, max;
};

class EngineRandomInt : public ::testing::TestWithParam<IntRange> {};

TEST_P(EngineRandomInt, ExcludesTheUpperEnd) {
  const IntRange r = GetParam();
  SeededRandom rng(7);
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    int v = rng.Int(r.min, r.max);
    ASSERT_GE(v, r.min);
    ASSERT_LT(v, r.max);
    seen.insert(v);
  }
  // The bounds were checked in the loop, so this many distinct values means none is missing. For
  // -3 to 4 there are seven, -3 to 3.
  EXPECT_EQ(static_cast<int>(seen.size()), r.max - r.min) << "every value in range is drawn";
  EXPECT_EQ(*seen.begin(), r.min);
  EXPECT_EQ(*seen.rbegin(), r.max - 1);
}

INSTANTIATE_TEST_SUITE_P(Table, EngineRandomInt,
                         ::testing::Values(IntRange{0, 2}, IntRange{0, 5}, IntRange{-3, 4},
                                           IntRange{10, 37}));

TEST(EngineRandom, EmptyIntRangeGivesItsLowerEnd) {
  SeededRandom rng(3);
  EXPECT_EQ(rng.Int(5, 5), 5);
  // An upper end below the lower one is treated like an empty range.
  EXPECT_EQ(rng.Int(5, 2), 5);
}

TEST(EngineRandom, FloatStaysWithinBothEnds) {
  SeededRandom rng(11);
  // Neither starting value would pass the final checks, so only real draws near both ends can
  // satisfy them.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = rng.Float(-2.5f, 0.5f);
    ASSERT_GE(v, -2.5f);
    ASSERT_LE(v, 0.5f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -2.49f);
  EXPECT_GT(hi, 0.49f);
}

TEST(EngineRandom, FloatReachesBothEndsExactly) {
  // Seeds whose first draw is the smallest and the largest raw value (found by search).
  const std::uint64_t kSmallest = 3054910, kLargest = 19333426;
  struct Range {
    float min, max;
  };
  // Ends such as 0.1 and 0.3 have no exact float form, so scaling and adding could miss the upper
  // end by a rounding step. The last range has no width and must give 3 from both seeds.
  for (Range r : {Range{0, 1}, Range{0.1f, 0.3f}, Range{-7.3f, 2.9f}, Range{3, 3}}) {
    EXPECT_EQ(SeededRandom(kSmallest).Float(r.min, r.max), r.min);
    EXPECT_EQ(SeededRandom(kLargest).Float(r.min, r.max), r.max) << r.min << ".." << r.max;
  }
}

TEST(EngineRandom, SameSeedSameSequence) {
  SeededRandom a(42), b(42), c(43);
  std::vector<int> fromA, fromB, fromC;
  for (int i = 0; i < 50; ++i) {
    fromA.push_back(a.Int(0, 1000));
    fromB.push_back(b.Int(0, 1000));
    fromC.push_back(c.Int(0, 1000));
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);
  a.Seed(42);
  EXPECT_EQ(a.Int(0, 1000), fromA[0]) << "reseeding starts the sequence over";
}

TEST(EngineRandom, SequenceIsFixedAcrossBuilds) {
  // Replays depend on it: xoshiro128** seeded through splitmix64, the same on every platform.
  SeededRandom rng(1);
  EXPECT_EQ(rng.NextU32(), 1695105466u);
  EXPECT_EQ(rng.NextU32(), 1423115009u);
  EXPECT_EQ(rng.NextU32(), 634581793u);
  // Pins the mapping from raw values to a range as well, which the raw numbers above do not cover.
  SeededRandom dice(2024);
  std::vector<int> rolls;
  for (int i = 0; i < 5; ++i) rolls.push_back(dice.Int(0, 100));
  EXPECT_EQ(rolls, (std::vector<int>{12, 31, 78, 3, 73}));
}

TEST(EngineRandom, ScriptedRandomHandsOutQueuedValues) {
  ScriptedRandom r;
  r.PushInt(3).PushFloat(0.25f).PushInt(-1);
  EXPECT_EQ(r.Int(0, 10), 3);
  EXPECT_EQ(r.Float(0, 1), 0.25f);
  // The failed draw leaves the integer in the queue, and the next line still gets it.
  EXPECT_THROW(r.Float(0, 1), std::logic_error) << "an integer is queued, not a float";
  EXPECT_EQ(r.Int(-5, 5), -1);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_THROW(r.Int(0, 3), std::logic_error);
  // Three draws were answered and two threw; the failed ones count as well.
  EXPECT_EQ(r.Draws(), 5);
}

TEST(EngineRandom, FacadeDrawsFromTheCurrentWorld) {
  engine::World world;
  auto scripted = std::make_unique<ScriptedRandom>();
  scripted->PushInt(4).PushFloat(0.5f);
  // Ownership moves to the world here, so the values have to be queued beforehand.
  world.SetRandomSource(std::move(scripted));
  EXPECT_EQ(engine::Random::Range(0, 10), 4);
  EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), 0.5f);
  // The queue is empty by now, so the throw shows that value() draws from the same source as
  // Range.
  EXPECT_THROW(engine::Random::value(), std::logic_error);

  // Replaces the scripted source. Matching a separate generator with the same seed shows that the
  // draw comes from a fresh sequence.
  engine::Random::InitState(99);  // back to a seeded generator
  SeededRandom reference(99);
  EXPECT_EQ(engine::Random::Range(0, 1000), reference.Int(0, 1000));
}

}  // namespace
}  // namespace engine_test
