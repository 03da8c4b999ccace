// Taps: through the main camera onto the nearest collider, only a press and release over the same
// collider counts, every active and enabled behaviour of the hit object hears it; and the
// headless runner's direct tap on an object.

#include "SceneTestSupport.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Taps.h"
#include "engine/scene/Camera.h"

namespace scene_test {
namespace {

using engine::BoxCollider;
using engine::Taps;
using engine::Vec2;
using engine::Vec3;

class Tapping : public SceneWorld {
 protected:
  // Runs before each test body, so a main camera already exists at the origin when targets are
  // placed and projected.
  void SetUp() override { Object("Camera").AddComponent<engine::Camera>().isMain = true; }
  // A unit box with a tap counter at a place in front of the camera (which looks down +Z).
  TapCounter& Target(const std::string& name, Vec3 at) {
    engine::GameObject& go = Object(name, at);
    go.AddComponent<BoxCollider>();
    return go.AddComponent<TapCounter>();
  }
  // Projects the object's centre to the screen and drops the depth. It needs an active main
  // camera, so a test that switches the camera off has to ask for the pixel first.
  Vec2 PixelOf(const TapCounter& t) {
    Vec3 s = engine::Camera::main()->WorldToScreenPoint(t.transform().position());
    return {s.x, s.y};
  }
};

TEST_F(Tapping, TapAtScreenReachesOnlyTheNearestObjectInTheNextInputStep) {
  TapCounter& front = Target("Front", {0, 0, 3});
  TapCounter& back = Target("Back", {0, 0, 6});
  // The line of sight to this box runs along x = z / 3 and is at about x = 1 when z is 3, clear of
  // the front box, which ends at x = 0.5.
  TapCounter& aside = Target("Aside", {2, 0, 6});
  Taps::TapAtScreen(PixelOf(front));
  EXPECT_EQ(front.taps, 0) << "an input event, handled in the frame";
  Frames(1);
  EXPECT_EQ(front.taps, 1);
  EXPECT_EQ(back.taps, 0) << "hidden behind the front box";
  Taps::TapAtScreen(PixelOf(aside));
  // Two taps wait for the same input step. Both are handled, and the one that hits nothing does
  // not disturb the other.
  Taps::TapAtScreen({5, 5});  // a corner with nothing in it
  Frames(1);
  EXPECT_EQ(aside.taps, 1);
  EXPECT_EQ(front.taps + back.taps, 1);
}

TEST_F(Tapping, PressAndReleaseMustBeOverTheSameCollider) {
  // Unit boxes centred at x = -1 and x = 1 leave a gap of one unit, so each centre pixel belongs
  // to one box only.
  TapCounter& a = Target("A", {-1, 0, 5});
  TapCounter& b = Target("B", {1, 0, 5});
  Taps::PointerDown(PixelOf(a));
  Frames(1);
  Taps::PointerUp(PixelOf(b));
  Frames(1);
  EXPECT_EQ(a.taps + b.taps, 0) << "dragged from A to B";

  Taps::PointerDown(PixelOf(a));
  // The press has to be remembered across input steps, since the release arrives five frames
  // later.
  Frames(5);
  Taps::PointerUp(PixelOf(a));
  Frames(1);
  EXPECT_EQ(a.taps, 1) << "held for a few frames over A";

  // The tap before used up its press, so this release has nothing to pair with.
  Taps::PointerUp(PixelOf(b));
  Frames(1);
  EXPECT_EQ(b.taps, 0) << "a release with no press";

  Taps::PointerDown(PixelOf(a));
  Frames(1);
  // The press did land on A, but the release no longer finds its collider, so the count stays at
  // the 1 from the earlier tap.
  a.GetComponent<BoxCollider>()->enabled = false;
  Taps::PointerUp(PixelOf(a));
  Frames(1);
  EXPECT_EQ(a.taps, 1) << "its collider was switched off in between";
}

TEST_F(Tapping, EveryActiveAndEnabledBehaviourOfTheObjectHearsItAndAFailureStopsOnlyItself) {
  TapCounter& first = Target("Box", {0, 0, 4});
  engine::GameObject& box = first.gameObject();
  TapCounter& disabled = box.AddComponent<TapCounter>();
  TapCounter& last = box.AddComponent<TapCounter>();
  // The disabled counter sits between the other two, so the call has to pass over it and still
  // reach the last one.
  disabled.SetEnabled(false);
  // TapCounter counts before it calls the hook, which is why first.taps is 1 below although its
  // OnTap throws.
  first.onTap = [](TapCounter&) { throw engine::NullReferenceError("boom"); };
  // The child stands at the same place as the box but has no collider, so the hit belongs to the
  // parent and must not be passed down.
  TapCounter& child = Object("Child", {}, &box).AddComponent<TapCounter>();
  Taps::TapAtScreen(PixelOf(first));
  Frames(1);
  EXPECT_EQ(first.taps, 1);
  EXPECT_EQ(disabled.taps, 0);
  EXPECT_EQ(last.taps, 1) << "runs after the first one failed";
  EXPECT_EQ(child.taps, 0) << "only the hit object's own behaviours";
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "Box (TapCounter).OnTap"), 1) << FirstError();
}

TEST_F(Tapping, WithoutACameraATapIsDroppedWithAWarning) {
  TapCounter& t = Target("T", {0, 0, 4});
  // Taken while the camera is still active, because PixelOf projects through it.
  Vec2 centre = PixelOf(t);
  engine::Camera::main()->gameObject().SetActive(false);
  Taps::TapAtScreen(centre);
  Frames(1);
  EXPECT_EQ(t.taps, 0);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "no active camera"), 1);
  // The dropped tap is reported as a warning only and does not count as a failure of the world.
  EXPECT_EQ(world.failureCount(), 0);
}

// One way to prepare the target and the answer expected for it. The message is searched for as a
// part of the result's text, so the empty one of the successful case matches whatever text comes
// back.
struct DirectCase {
  const char* name;
  std::function<void(engine::GameObject&)> prepare;
  bool ok;
  const char* message;
};
std::ostream& operator<<(std::ostream& os, const DirectCase& c) { return os << c.name; }

class TapObject : public Tapping, public ::testing::WithParamInterface<DirectCase> {};

TEST_P(TapObject, TapsTheObjectDirectlyOrSaysWhyNot) {
  const DirectCase& c = GetParam();
  // Far off screen: a direct tap needs no ray.
  TapCounter& t = Target("Bottle", {0, 0, -50});
  TapCounter& front = Target("InFront", {0, 0, -52});
  // Preparation comes before the tap, so TapObject sees the changed state and can refuse at once.
  c.prepare(t.gameObject());
  engine::TapResult r = Taps::TapObject(t.gameObject());
  EXPECT_EQ(static_cast<bool>(r), c.ok);
  EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  EXPECT_EQ(t.taps, 0) << "queued for the input step";
  Frames(1);
  // A refused tap must not be queued either, so the count stays 0 after the input step.
  EXPECT_EQ(t.taps, c.ok ? 1 : 0);
  EXPECT_EQ(front.taps, 0);
}

// The case name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TapObject,
                         ::testing::Values(DirectCase{"WithACollider", [](engine::GameObject&) {}, true, ""},
                                           DirectCase{"ColliderDisabled",
                                                      [](engine::GameObject& go) {
                                                        go.GetComponent<BoxCollider>()->enabled = false;
                                                      },
                                                      false, "Bottle has no enabled collider"},
                                           DirectCase{"Inactive",
                                                      [](engine::GameObject& go) { go.SetActive(false); },
                                                      false, "Bottle is not active"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tapping, TapObjectWithoutAnyColliderFailsAndAChangeBeforeTheInputStepDropsTheTap) {
  engine::GameObject& bare = Object("Bare", {0, 0, 3});
  TapCounter& counter = bare.AddComponent<TapCounter>();
  // Having a behaviour that listens for taps is not enough: without a collider the request is
  // refused, even though it casts no ray.
  engine::TapResult r = Taps::TapObject(bare);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.message, "Bare has no enabled collider to tap");

  auto& collider = bare.AddComponent<BoxCollider>();
  ASSERT_TRUE(Taps::TapObject(bare));
  // The tap was accepted a line earlier, so this shows that the collider is checked again when the
  // input step delivers it. The late refusal can only appear in the log, as the caller already has
  // its result.
  collider.enabled = false;
  Frames(1);
  EXPECT_EQ(counter.taps, 0);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "A tap on Bare was dropped"), 1);
}

}  // namespace
}  // namespace scene_test
