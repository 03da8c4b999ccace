// A flavour bottle's own operations: the sink and rise pushes, and a pour run without callbacks.

#include "minigames/flavour_pick/FlavorPickTestSupport.h"

namespace flavorpick_test {
namespace {

using engine::Vec3;
using game::FlavorBottleItem;

// Each test calls a bottle's operations directly in a Shop that has already started and risen,
// then steps frames to find where the bottle stands and which flags it carries. Both check the
// frame just before an operation ends and the one that ends it, so a change in timing by a single
// frame fails.
TEST(Bottle, PushesMoveByTheirSpeedForOneSecondAndOnlyTheRiseEnables) {
  struct Case {
    const char* name;
    bool push;
    bool enabledBefore;
    bool disabledMidway;  // the manager disables it half way
    bool enabledAfter;
  };
  const Case cases[] = {
      {"rise of a disabled bottle", true, false, false, true},
      {"rise disabled half way", true, true, true, true},
      {"sink of an enabled bottle", false, true, false, true},
      {"sink of a disabled bottle", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shop s;
    ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
    FlavorBottleItem& bottle = s.Bottle(1);
    const Vec3 start = bottle.transform().position();
    bottle.IsEnable = c.enabledBefore;
    if (c.push)
      bottle.PushObject(0.8f);
    else
      bottle.PullObject(0.8f);
    s.Frames(30);
    if (c.disabledMidway) bottle.IsEnable = false;
    s.Frames(29);
    // After 30 + 29 frames the flag is still what the test set. The 60th ends the push: a rise
    // then enables the bottle even if it was disabled half way, a sink leaves the flag alone.
    EXPECT_EQ(bottle.IsEnable, c.enabledBefore && !c.disabledMidway) << "unchanged until the second is over";
    s.Frames(1);
    EXPECT_EQ(bottle.IsEnable, c.enabledAfter);
    EXPECT_TRUE(Near(bottle.transform().position(), start + Vec3{0, c.push ? 0.8f : -0.8f, 0}, 1e-5f));
    EXPECT_EQ(bottle.rigidbody()->velocity(), (Vec3{}));
    // Another half second would show a velocity that was not cleared.
    s.Frames(30);
    EXPECT_TRUE(Near(bottle.transform().position(), start + Vec3{0, c.push ? 0.8f : -0.8f, 0}, 1e-5f))
        << "and stays there";
  }
}

TEST(Bottle, APourWithoutCallbacksStillEndsAndMarksTheBottlePoured) {
  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
  FlavorBottleItem& bottle = s.Bottle(3);
  const Vec3 base = bottle.transform().position();
  bottle.StartRoutine(
      bottle.StartSimulation(game::Waypoint::FlavorPick, game::Waypoint::FlavorZoomIn, {}, {}));
  // Stops one frame short of the pour's 483, so completion is pinned to that very frame.
  s.Frames(45 + 438 - 1);
  EXPECT_FALSE(bottle.isCompleted());
  s.Frames(1);
  EXPECT_TRUE(bottle.isCompleted());
  EXPECT_TRUE(Near(bottle.transform().position(), base, 1e-5f));
  EXPECT_TRUE(s.Panel().chosenElements().Empty()) << "no milestone was given";
  EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
}

}  // namespace
}  // namespace flavorpick_test
