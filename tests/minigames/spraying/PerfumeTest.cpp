// The perfume bottle: lifting the caps off and putting them back on the clock, the spray colour
// EnableSpray chooses, what arming does to the bottle, and that the bottle takes no tap before.

#include "engine/physics/Collider.h"
#include "engine/scene/Camera.h"
#include "minigames/spraying/SprayingTestSupport.h"

namespace spraying_test {
namespace {

using engine::Color;
using engine::Vec3;
using game::MiniGameType;
using game::Perfume;

// Works on the bottle's two cap objects through their full paths. FindAnywhere is needed because
// an unplug ends by deactivating them, and a lookup of active objects would then throw.
class PerfumeCaps : public BottleWorld {
 protected:
  engine::GameObject& Cap() { return FindAnywhere("PerfumeBottle/Cap"); }
  engine::GameObject& Ring() { return FindAnywhere("PerfumeBottle/Ring"); }
};

struct CapCase {
  const char* name;
  bool withCaps;
  bool withCallback;
};
std::ostream& operator<<(std::ostream& os, const CapCase& c) { return os << c.name; }

class CapRoundTrip : public PerfumeCaps, public ::testing::WithParamInterface<CapCase> {};

// Runs one unplug and one plug back to back, each lasting 30 frames, and compares against
// positions recorded before either. The cases drop the caps or the callback in turn: timing must
// hold with no caps to move, and an empty Action must be accepted.
TEST_P(CapRoundTrip, UnplugThenPlugCallsBackAfterHalfASecondEachAndRestoresTheCaps) {
  const CapCase& c = GetParam();
  const Vec3 capStart = Cap().transform().localPosition();
  const Vec3 ringStart = Ring().transform().localPosition();
  // Only the list is emptied; the cap objects stay in the scene, which lets the test check that
  // they are neither moved nor hidden.
  if (!c.withCaps) perfume->PerfumeCaps.Clear();

  std::int64_t unplugged = -1, plugged = -1;
  const std::int64_t start = frame();
  perfume->UnPlugCapElements(c.withCallback ? game::Action([&] { unplugged = frame(); }) : game::Action());
  // Frame 29 is the last before the 0.5 s are up, so the callback must still be outstanding and
  // the caps visible while they rise.
  ToFrame(start + 29);
  EXPECT_EQ(unplugged, -1);
  if (c.withCaps) {
    EXPECT_TRUE(Cap().activeSelf()) << "shown while it rises";
    EXPECT_GT(Cap().transform().localPosition().y, capStart.y);
  }
  Frames(1);
  if (c.withCallback) {
    EXPECT_EQ(unplugged, start + 30) << "0.5 s after the call";
  }
  if (c.withCaps) {
    EXPECT_FALSE(Cap().activeSelf());
    EXPECT_FALSE(Ring().activeSelf());
    EXPECT_TRUE(Near(Cap().transform().localPosition(), capStart + Vec3{0, 1, 0})) << "one unit up";
    EXPECT_TRUE(Near(Ring().transform().localPosition(), ringStart + Vec3{0, 1, 0}));
  } else {
    EXPECT_TRUE(Cap().activeSelf()) << "caps out of the list are not touched";
  }

  // The plug begins in the very frame the unplug ended, with no step in between, so state left
  // over from the unplug would disturb it.
  const std::int64_t plugStart = frame();
  perfume->PlugCapElements(c.withCallback ? game::Action([&] { plugged = frame(); }) : game::Action());
  if (c.withCaps) {
    // No frame has been stepped since the call, so PlugCapElements itself has to activate the cap.
    EXPECT_TRUE(Cap().activeSelf()) << "shown at once";
  }
  ToFrame(plugStart + 30);
  if (c.withCallback) {
    EXPECT_EQ(plugged, plugStart + 30);
  }
  EXPECT_TRUE(Near(Cap().transform().localPosition(), capStart));
  EXPECT_TRUE(Near(Ring().transform().localPosition(), ringStart));
  EXPECT_TRUE(Cap().activeSelf() && Ring().activeSelf()) << "left visible after a plug";
  // Only an unplug may end by hiding the caps. Another 60 frames, twice a cap move, would reveal a
  // hide that was left pending.
  Frames(60);
  EXPECT_TRUE(Cap().activeSelf()) << "not hidden again later";
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

INSTANTIATE_TEST_SUITE_P(Perfume, CapRoundTrip,
                         ::testing::Values(CapCase{"TwoCaps", true, true}, CapCase{"NoCaps", false, true},
                                           CapCase{"NoCallback", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PerfumeCaps, AnEmptyCapEntryIsPassedOverAndTheOtherCapsStillMove) {
  const Vec3 ringStart = Ring().transform().localPosition();
  // The empty entry goes in front, so a loop that stopped at it would leave the ring where it was.
  perfume->PerfumeCaps.Insert(0, {});
  bool called = false;
  perfume->UnPlugCapElements([&] { called = true; });
  Frames(30);
  EXPECT_TRUE(called);
  EXPECT_FALSE(Ring().activeSelf());
  EXPECT_TRUE(Near(Ring().transform().localPosition(), ringStart + Vec3{0, 1, 0}));
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(PerfumeCaps, AnUnplugStillCallsBackWhenTheBottleIsDestroyedMeanwhile) {
  bool called = false;
  perfume->UnPlugCapElements([&] { called = true; });
  Frames(5);
  // Five of the 30 frames have passed, and the 30 stepped below run past the due time. The
  // fixture's bottle, perfume and spray are raw pointers to what is destroyed here, so nothing
  // after this may use them.
  world.Destroy(engine::Ref<engine::GameObject>(bottle));
  Frames(30);
  // The callback therefore must not depend on the bottle still existing.
  EXPECT_TRUE(called) << "the flavour pick waits for this call to bring the funnel in";
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

struct ColorCase {
  const char* name;
  bool isFail;
  std::vector<Color> colors;
  Color expected;
  bool warns;
};
std::ostream& operator<<(std::ostream& os, const ColorCase& c) { return os << c.name; }

class SprayColor : public BottleWorld, public ::testing::WithParamInterface<ColorCase> {};

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
// Equal to the fail colour the bottle uses when a test leaves FailColor alone, so the two must
// change together.
const Color kFailGreen{0, 0.5f, 0, 1};

// With isFail the flavours are not consulted, so an empty list brings no warning. Otherwise the
// last entry wins, {red, blue} giving blue, and an empty list falls back to white with one
// warning. Alpha is still 1 here; the mist's clamp applies to the materials.
TEST_P(SprayColor, EnableSprayChoosesTheFailColourOrTheLastFlavourColour) {
  const ColorCase& c = GetParam();
  Data().Colors = engine::List<Color>(c.colors);
  perfume->EnableSpray(MiniGameType::Arm, {}, c.isFail);
  EXPECT_TRUE(Near(spray->Color, c.expected));
  EXPECT_TRUE(spray->IsEnable) << "armed even without a flavour colour";
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "no flavour colour"), c.warns ? 1 : 0);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

INSTANTIATE_TEST_SUITE_P(
    Perfume, SprayColor,
    ::testing::Values(ColorCase{"FailIgnoresTheFlavours", true, {kRed, kBlue}, kFailGreen, false},
                      ColorCase{"GoodTakesTheLastFlavour", false, {kRed, kBlue}, kBlue, false},
                      ColorCase{"GoodWithOneFlavour", false, {kRed}, kRed, false},
                      ColorCase{"FailWithoutFlavours", true, {}, kFailGreen, false},
                      ColorCase{"GoodWithoutFlavoursSpraysWhite", false, {}, Color::White(), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour differs from the default green in each channel, alpha included, so a partly applied
// setting would show.
TEST_F(BottleWorld, TheDesignersFailColourIsUsedWhenSet) {
  perfume->FailColor = {0.3f, 0.1f, 0.6f, 0.9f};
  Data().Colors = {kRed};
  perfume->EnableSpray(MiniGameType::Chest, {}, true);
  EXPECT_TRUE(Near(spray->Color, Color{0.3f, 0.1f, 0.6f, 0.9f}));
}

TEST_F(BottleWorld, ArmingHidesTheRemoveObjectsEnablesTheColliderAndLoadsThePoses) {
  auto collider = bottle->GetComponent<engine::Collider>();
  EXPECT_FALSE(collider->enabled) << "off from creation";
  EXPECT_FALSE(spray->IsEnable);
  EXPECT_TRUE(FindAnywhere("PerfumeBottle/Seal").activeSelf());

  perfume->EnableSpray(MiniGameType::Arm, {}, false);
  EXPECT_TRUE(collider->enabled);
  EXPECT_FALSE(FindAnywhere("PerfumeBottle/Seal").activeSelf());
  EXPECT_FALSE(FindAnywhere("PerfumeBottle/Ribbon").activeSelf());
  EXPECT_TRUE(FindAnywhere("PerfumeBottle/Nozzle").activeSelf()) << "only the listed objects";
  // This is an assertion that stops the test because the next line indexes entry 2.
  ASSERT_EQ(spray->bottleWaypoints().Count(), 3);
  EXPECT_EQ(spray->bottleWaypoints()[2].BottleWaypoint, game::BottleWaypoint::MarivelArmPose3);
  EXPECT_TRUE(Near(bottle->transform().position(), Vec3{0, 0.9f, 0.5f})) << "arming does not move the bottle";
  // Arming only loads the poses, and a move belongs to the end of a spray; 60 frames without a tap
  // must therefore leave the bottle in place.
  Frames(60);
  EXPECT_TRUE(Near(bottle->transform().position(), Vec3{0, 0.9f, 0.5f}));
}

TEST_F(BottleWorld, BeforeArmingATapOnTheBottleReachesNothing) {
  auto camera = engine::Camera::MainOf(world);
  ASSERT_TRUE(camera);
  // The bottle's position is projected once and the pixel reused for both taps, which works
  // because arming does not move the bottle.
  const Vec3 screen = camera->WorldToScreenPoint(bottle->transform().position());
  const engine::Vec2 pixel{screen.x, screen.y};

  EXPECT_FALSE(engine::Taps::TapObject(*bottle)) << "its collider is off";
  // This tap goes to the screen instead of the object, so it is resolved by what lies under the
  // pixel; TapObject above already refuses a disabled collider.
  engine::Taps::TapAtScreen(pixel);
  // 100 frames outlast a 90-frame spray, so even a late reaction would be caught.
  Frames(100);
  EXPECT_EQ(haptics->Count(), 0);
  EXPECT_FALSE(spray->ParticleSystem->isPlaying());

  // The same tap on the armed bottle sprays: the ray now hits its collider.
  perfume->EnableSpray(MiniGameType::Arm, {}, false);
  engine::Taps::TapAtScreen(pixel);
  // The tap is only queued by the call above; the next frame's input step handles it, and mist,
  // haptics and the cleared IsEnable all appear in that same frame.
  Frames(1);
  EXPECT_GT(haptics->Count(), 0);
  EXPECT_TRUE(spray->ParticleSystem->isPlaying());
  EXPECT_FALSE(spray->IsEnable);
}

}  // namespace
}  // namespace spraying_test
