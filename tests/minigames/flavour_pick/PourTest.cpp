// One pour, frame by frame: the flight, the camera, the stopper, the tilt about the side's pivot
// and back, the haptic pulses, the milestone and the end; where the liquid goes; and the taps
// that a pour does not take.

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/scene/Camera.h"
#include "minigames/flavour_pick/FlavorPickTestSupport.h"
#include "scene/CameraManager.h"
#include "scene/EmitterController.h"

namespace flavorpick_test {
namespace {

using engine::HapticStrength;
using engine::Quat;
using engine::Vec3;
using game::FlavorBottleItem;
using game::FlavorType;
using game::Waypoint;

// Bottles with the one-allergic draws: Bottle0 Rose (left, flies 0.5 s to (-0.3, 1.6, 0.5)),
// Bottle2 Peanut (right, flies 0.75 s to (0.3, 1.6, 0.5)).
struct Side {
  const char* name;
  int bottle;
  int flightFrames;
  Vec3 pose;
  float tilt;  // degrees about the world forward axis
  FlavorType flavor;
};
const Side kSides[] = {
    {"left bottle", 0, 30, {-0.3f, 1.6f, 0.5f}, +150.0f, FlavorType::Rose},
    {"right bottle", 2, 45, {0.3f, 1.6f, 0.5f}, -150.0f, FlavorType::Peanut},
};

// How far, in degrees, `to` is from `from` turned by `degrees` about the world forward axis
// through `pivot`.
float ArcError(Vec3 pivot, Vec3 from, Vec3 to, float degrees) {
  Vec3 want = Quat::AngleAxis(degrees, Vec3::Forward()) * (from - pivot);
  Vec3 got = to - pivot;
  float c = Vec3::Dot(want.Normalized(), got.Normalized());
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * engine::kRad2Deg;
}

game::FlavorUIElement& IconOf(game::CustomerUIController& panel, FlavorType flavor) {
  for (auto& icon : panel.flavorUIElements())
    if (icon->FlavorBottleSo->FlavorType == flavor) return *icon;
  throw std::runtime_error("no icon");
}

TEST(Pouring, EveryStepComesOnItsFrameAfterTheFlightTime) {
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    Shop s;
    ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
    FlavorBottleItem& bottle = s.Bottle(side.bottle);
    engine::Transform& t = bottle.transform();
    engine::GameObject& stopper = bottle.Stopper->gameObject();
    const Vec3 stopperPlace = stopper.transform().localPosition();
    const Vec3 base = t.position();
    const Quat baseRotation = t.rotation();
    auto& camera = *game::CameraManager::Instance;
    game::FlavorUIElement& icon = IconOf(s.Panel(), side.flavor);
    s.haptics->Clear();

    s.Tap(bottle);
    const std::int64_t pick = s.world.clock().frame();
    ASSERT_EQ(s.Pick().activeItem().get(), &bottle);
    EXPECT_EQ(s.Pick().chosenFlavorTypes().items(), (std::vector<FlavorType>{side.flavor}))
        << "recorded when picked";
    ASSERT_EQ(s.haptics->Count(), 1);
    EXPECT_EQ(s.haptics->pulses()[0].strength, HapticStrength::Light);
    EXPECT_FALSE(s.CompleteButton().activeSelf());
    for (int i = 0; i < 4; ++i) {
      EXPECT_FALSE(s.Bottle(i).IsEnable) << "Bottle" << i;
      if (i != side.bottle) {
        EXPECT_EQ(s.Bottle(i).rigidbody()->velocity(), (Vec3{0, -0.5f, 0})) << "Bottle" << i;
      }
    }

    // The flight ends at the pose, on its frame.
    s.Frames(side.flightFrames);
    EXPECT_TRUE(Near(t.position(), side.pose, 1e-5f));
    EXPECT_EQ(bottle.rigidbody()->velocity(), (Vec3{}));
    // Half a second later the camera closes in, the stopper lifts and the tilt starts.
    s.Frames(29);
    EXPECT_EQ(camera.lastWaypoint(), Waypoint::FlavorPick);
    EXPECT_EQ(stopper.transform().localPosition(), stopperPlace);
    const Vec3 pivot = (side.tilt > 0 ? bottle.LeftObject : bottle.RightObject)->position();
    const Vec3 upright = t.position();
    s.Frames(1);
    const std::int64_t tilt = s.world.clock().frame();
    EXPECT_EQ(tilt - pick, side.flightFrames + 30);
    EXPECT_EQ(camera.lastWaypoint(), Waypoint::FlavorZoomIn);
    EXPECT_GT(ArcError(pivot, upright, t.position(), 0), 1.0f) << "the first step of the tilt, at once";
    s.Frames(14);
    EXPECT_TRUE(stopper.activeSelf());
    s.Frames(1);
    EXPECT_FALSE(stopper.activeSelf()) << "off after 0.25 s";
    EXPECT_TRUE(Near(stopper.transform().localPosition(), stopperPlace + Vec3{0, 1, 0}));

    // Tipped by the side's angle (to within the one extra frame's step the tilt may take).
    s.Frames(359 - 15);
    EXPECT_LT(ArcError(pivot, upright, t.position(), side.tilt), 1.3f);
    EXPECT_LT(Quat::Angle(t.rotation(), Quat::AngleAxis(side.tilt, Vec3::Forward())), 1.3f)
        << "turned by the whole angle: the straightening at the start of the tilt takes none of it";
    EXPECT_FALSE(icon.Tick->gameObject().activeSelf());
    EXPECT_EQ(camera.lastWaypoint(), Waypoint::FlavorZoomIn);
    const Vec3 tipped = t.position();
    // The way back turns about where the pivot is now.
    const Vec3 backPivot = (side.tilt > 0 ? bottle.LeftObject : bottle.RightObject)->position();

    // The milestone: the icon's tick, the camera back; the bottle tips back over 0.4 s.
    s.Frames(1);
    EXPECT_EQ(s.world.clock().frame() - pick, side.flightFrames + 390) << "flight time + 6.5 s";
    EXPECT_TRUE(icon.Tick->gameObject().activeSelf());
    EXPECT_EQ(camera.lastWaypoint(), Waypoint::FlavorPick);
    s.Frames(24);
    EXPECT_LT(ArcError(backPivot, tipped, t.position(), -side.tilt), 6.3f) << "back by the opposite angle";
    EXPECT_FALSE(bottle.isCompleted());

    // Then tweened back to where it stood, and done 0.8 s after the milestone.
    s.Frames(23);
    EXPECT_FALSE(bottle.isCompleted());
    EXPECT_TRUE(s.Bottle(side.bottle == 0 ? 1 : 0).rigidbody()->velocity() == (Vec3{}))
        << "others still sunk";
    s.Frames(1);
    EXPECT_EQ(s.world.clock().frame() - pick, side.flightFrames + 438) << "flight time + 7.3 s";
    EXPECT_TRUE(bottle.isCompleted());
    EXPECT_TRUE(Near(t.position(), base, 1e-5f));
    EXPECT_TRUE(SameRotation(t.rotation(), baseRotation));
    EXPECT_TRUE(s.CompleteButton().activeSelf()) << "shown again at the end of the pour";
    for (int i = 0; i < 4; ++i) {
      if (i != side.bottle) {
        EXPECT_EQ(s.Bottle(i).rigidbody()->velocity(), (Vec3{0, 0.5f, 0})) << "Bottle" << i;
      }
    }

    // The others are back up and take taps a second later; the poured one never again.
    s.Frames(59);
    EXPECT_FALSE(s.Bottle(side.bottle == 0 ? 1 : 0).IsEnable);
    s.Frames(1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Bottle(i).IsEnable, i != side.bottle) << "Bottle" << i;
    EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
  }
}

// A bottle that stands askew when its tilt starts is straightened during the tilt's first 0.1 s;
// the two add up, so it still ends tipped by the whole angle from upright.
TEST(Pouring, AnAskewBottleIsStraightenedAndStillTipsByTheWholeAngle) {
  const Vec3 skews[] = {{0, 0, 12}, {15, 30, 0}, {-10, 0, -25}};
  for (const Side& side : kSides)
    for (Vec3 skew : skews) {
      SCOPED_TRACE(testing::Message()
                   << side.name << ", askew by (" << skew.x << ", " << skew.y << ", " << skew.z << ")");
      Shop s;
      ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
      FlavorBottleItem& bottle = s.Bottle(side.bottle);
      engine::Transform& t = bottle.transform();
      ASSERT_TRUE(SameRotation(t.rotation(), Quat::Identity())) << "the scene's bottles stand upright";
      t.SetLocalRotation(Quat::Euler(skew));
      s.Tap(bottle);
      s.Frames(side.flightFrames + 30 + 150);  // the tilt's 2 s are over, the pour goes on
      EXPECT_LT(Quat::Angle(t.rotation(), Quat::AngleAxis(side.tilt, Vec3::Forward())), 1.3f);
      EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
    }
}

TEST(Pouring, LightPulsesRunFromTwoToSixAndAHalfSecondsAfterTheTiltStarts) {
  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
  s.haptics->Clear();
  s.Tap(s.Bottle(0));
  const std::int64_t pick = s.world.clock().frame();
  s.Frames(500);
  const auto& pulses = s.haptics->pulses();
  ASSERT_GE(pulses.size(), 2u);
  EXPECT_EQ(pulses[0].frame, pick) << "the pick's own pulse";
  const std::int64_t tilt = pick + 60;
  EXPECT_EQ(pulses[1].frame, tilt + 120) << "nothing more until 2 s after the tilt starts";
  for (std::size_t i = 1; i < pulses.size(); ++i) {
    EXPECT_EQ(pulses[i].strength, HapticStrength::Light);
    EXPECT_EQ(pulses[i].frame, pulses[1].frame + static_cast<std::int64_t>(i - 1)) << "one per frame";
  }
  // 4.5 s at 60 frames per second, the pulse of the first frame included.
  EXPECT_NEAR(static_cast<double>(pulses.size() - 1), 271, 1);
}

TEST(Pouring, TheLiquidMovesUnderTheFlavourPickAndStaysWhereThePourStarted) {
  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
  FlavorBottleItem& bottle = s.Bottle(0);
  engine::Transform& emitter = bottle.emitterController()->transform();
  const Vec3 place = emitter.position();
  const Quat rotation = emitter.rotation();
  s.Tap(bottle);
  EXPECT_EQ(emitter.parent(), &s.Pick().transform());
  EXPECT_TRUE(Near(emitter.position(), place, 1e-5f)) << "its world pose is kept";
  EXPECT_TRUE(SameRotation(emitter.rotation(), rotation));
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(s.Bottle(i).emitterController()->transform().parent(), &s.Bottle(i).transform())
        << "Bottle" << i;

  s.Frames(300);
  EXPECT_TRUE(Near(emitter.position(), place, 1e-5f)) << "it does not fly or tip with the bottle";
  bottle.gameObject().SetActive(false);
  EXPECT_TRUE(emitter.gameObject().activeInHierarchy()) << "hiding the bottle leaves the liquid";
  s.Pick().gameObject().SetActive(false);
  EXPECT_FALSE(emitter.gameObject().activeInHierarchy()) << "hiding the flavour pick hides it";
}

TEST(Pouring, NoOtherBottleIsTakenDuringAPourAndAPouredBottleNeverAgain) {
  // Frames after the pick at which Bottle1 is tapped (the tap is handled one frame later).
  for (int at : {0, 29, 60, 420, 466}) {
    SCOPED_TRACE(testing::Message() << "tap " << at + 1 << " frames after the pick");
    Shop s;
    ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
    s.Tap(s.Bottle(0));
    s.Frames(at);
    const Vec3 velocity = s.Bottle(1).rigidbody()->velocity();
    s.Tap(s.Bottle(1));
    EXPECT_EQ(s.Pick().chosenFlavorTypes().Count(), 1);
    EXPECT_EQ(s.Pick().activeItem().get(), &s.Bottle(0));
    EXPECT_EQ(s.Bottle(1).rigidbody()->velocity(), velocity) << "not pulled off its course";
  }

  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
  s.Tap(s.Bottle(0));
  s.Frames(468 + 60);
  ASSERT_TRUE(s.Bottle(0).isCompleted());
  s.Bottle(0).IsEnable = true;  // even when enabled again
  s.haptics->Clear();
  s.Tap(s.Bottle(0));
  EXPECT_EQ(s.haptics->Count(), 0);
  EXPECT_EQ(s.Pick().chosenFlavorTypes().Count(), 1);
  s.Tap(s.Bottle(3));
  EXPECT_EQ(s.Pick().chosenFlavorTypes().items(),
            (std::vector<FlavorType>{FlavorType::Rose, FlavorType::Citrus}));
  EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
}

TEST(Pouring, ATapOnTheScreenOverABottlePicksIt) {
  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
  FlavorBottleItem& bottle = s.Bottle(3);
  Vec3 centre = bottle.transform().TransformPoint(bottle.GetComponent<engine::BoxCollider>()->center);
  Vec3 pixel = engine::Camera::main()->WorldToScreenPoint(centre);
  engine::Taps::TapAtScreen({pixel.x, pixel.y});
  s.Frames(1);
  EXPECT_EQ(s.Pick().activeItem().get(), &bottle);
  EXPECT_EQ(s.Pick().chosenFlavorTypes().items(), (std::vector<FlavorType>{FlavorType::Citrus}));
}

}  // namespace
}  // namespace flavorpick_test
