// Random choices over lists, with scripted draws.

#include <deque>
#include <stdexcept>

#include "core/ListUtility.h"
#include "engine/render/RenderData.h"
#include "level/GameTestSupport.h"

namespace game_test {
namespace {

using engine::List;
using game::ListUtility;
using Chars = List<char>;

// Checks shuffling and random picks against exact results by fixing the numbers drawn. The list
// functions are not handed a random source; their draws reach the one installed in the world, so a
// test installs its script before calling them. Draws does that with a fresh source each time, and
// RangeRecorder takes its place where the requested ranges matter too.
class ListUtilityTest : public ::testing::Test {
 protected:
  // Scripts the next integer draws.
  engine::ScriptedRandom& Draws(std::initializer_list<int> values) {
    auto source = std::make_unique<engine::ScriptedRandom>();
    for (int v : values) source->PushInt(v);
    // Taken before ownership moves to the world. The pointer is good for as long as the world
    // keeps this source, and the next call replaces it.
    scripted = source.get();
    world.SetRandomSource(std::move(source));
    return *scripted;
  }
  engine::World world;
  engine::ScriptedRandom* scripted = nullptr;
};

// Hands out scripted values and notes the range of every integer draw.
class RangeRecorder final : public engine::RandomSource {
 public:
  explicit RangeRecorder(std::deque<int> values) : values_(std::move(values)) {}
  int Int(int min, int max) override {
    ranges.emplace_back(min, max);
    // The deque must still hold a value here, so a test has to supply at least as many as will be
    // drawn. The value is not checked against the range.
    int v = values_.front();
    values_.pop_front();
    return v;
  }
  float Float(float, float) override { throw std::logic_error("no float draw expected"); }
  std::vector<std::pair<int, int>> ranges;

 private:
  std::deque<int> values_;
};

TEST_F(ListUtilityTest, ShuffleOfTwoSwapsOnADrawOfZeroAndKeepsOnADrawOfOne) {
  Chars list{'a', 'b'};
  // The single draw picks the partner of index 1: 0 swaps it with the first element, and 1 swaps
  // it with itself.
  Draws({0});
  ListUtility::Shuffle(list);
  EXPECT_EQ(list, (Chars{'b', 'a'}));

  list = {'a', 'b'};
  Draws({1});
  ListUtility::Shuffle(list);
  EXPECT_EQ(list, (Chars{'a', 'b'}));
  EXPECT_EQ(scripted->Remaining(), 0u);
}

TEST_F(ListUtilityTest, ShuffleOfZeroOrOneElementDrawsNothing) {
  Draws({});
  Chars one{'a'};
  Chars none;
  ListUtility::Shuffle(one);
  ListUtility::Shuffle(none);
  EXPECT_EQ(one, (Chars{'a'}));
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(scripted->Draws(), 0);
}

TEST_F(ListUtilityTest, ShuffleWalksFromTheBackWithOneDrawPerPosition) {
  auto source = std::make_unique<RangeRecorder>(std::deque<int>{1, 0, 0});
  // Moving the pointer hands over ownership but leaves the object where it is, so this reference
  // stays usable.
  RangeRecorder& recorder = *source;
  world.SetRandomSource(std::move(source));
  Chars list{'a', 'b', 'c', 'd'};
  ListUtility::Shuffle(list);
  // [0, 4) -> 1: swap 1 and 3: a d c b; [0, 3) -> 0: swap 0 and 2: c d a b; [0, 2) -> 0: d c a b.
  EXPECT_EQ(recorder.ranges, (std::vector<std::pair<int, int>>{{0, 4}, {0, 3}, {0, 2}}));
  EXPECT_EQ(list, (Chars{'d', 'c', 'a', 'b'}));
}

TEST_F(ListUtilityTest, GetRandomReturnsTheDrawnElementAndRemovesItOnlyWhenAsked) {
  Chars list{'a', 'b', 'c'};
  Draws({1, 2});
  EXPECT_EQ(ListUtility::GetRandom(list, false), 'b');
  EXPECT_EQ(list, (Chars{'a', 'b', 'c'}));
  // The second draw is 2, the last index, so removing it leaves a and b in order.
  EXPECT_EQ(ListUtility::GetRandom(list, true), 'c');
  EXPECT_EQ(list, (Chars{'a', 'b'}));

  list = {'a', 'b', 'c'};
  Draws({1});
  EXPECT_EQ(ListUtility::GetRandom(list, true), 'b');
  EXPECT_EQ(list, (Chars{'a', 'c'}));
}

TEST_F(ListUtilityTest, GetRandomOfAnEmptyListFailsWithIndexOutOfRange) {
  Chars list;
  Draws({0});
  EXPECT_THROW(ListUtility::GetRandom(list, true), engine::IndexOutOfRangeError);
  EXPECT_EQ(scripted->Draws(), 1) << "the draw from [0, 0) comes first";
}

TEST_F(ListUtilityTest, RandomListWithSizeTakesTheFrontOfAShuffledCopy) {
  const Chars input{'a', 'b', 'c'};
  Chars copy = input;

  Draws({0, 0});  // a b c -> c b a -> b c a
  EXPECT_EQ(ListUtility::GetRandomListWithSize(copy, 3), (Chars{'b', 'c', 'a'}))
      << "a permutation of the whole";
  EXPECT_EQ(copy, input) << "the input keeps its order";

  Draws({0, 0});
  // The same draws give b c a again, and the first two of those are taken.
  EXPECT_EQ(ListUtility::GetRandomListWithSize(copy, 2), (Chars{'b', 'c'}));

  // Drawing 2 and then 1 swaps each position with itself. A size of 0 is valid and gives an empty
  // list.
  Draws({2, 1});
  EXPECT_TRUE(ListUtility::GetRandomListWithSize(copy, 0).Empty());
  EXPECT_EQ(copy, input);
}

TEST_F(ListUtilityTest, RandomListWithSizeOutsideTheListFailsWithArgumentOutOfRange) {
  const Chars input{'a', 'b', 'c'};
  for (int size : {4, -1}) {
    SCOPED_TRACE(size);
    // Two draws cover a full shuffle of three elements, so the script cannot run out before the
    // size is rejected.
    Draws({0, 0});
    EXPECT_THROW(ListUtility::GetRandomListWithSize(input, size), engine::ArgumentOutOfRangeError);
  }
  EXPECT_EQ(input, (Chars{'a', 'b', 'c'}));
}

TEST_F(ListUtilityTest, WorksOnRecordReferences) {
  auto a = engine::MakeShared<engine::Material>();
  auto b = engine::MakeShared<engine::Material>();
  List<engine::Shared<engine::Material>> list{a, b};
  Draws({0});
  ListUtility::Shuffle(list);
  EXPECT_EQ(list[0], b);
  EXPECT_EQ(list[1], a);
}

}  // namespace
}  // namespace game_test
