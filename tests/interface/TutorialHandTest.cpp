// The tutorial hand: the overlay starts invisible and fades in and out over 1 s, the hand runs
// along its waypoints' pivots endlessly, Deactivate leaves it running, two activations leave two
// sequences, the sequences end with the controller, and paths without waypoints.

#include <string>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"
#include "interface/InfinityCanvasController.h"
#include "interface/InterfaceHelpersTestSupport.h"

namespace interface_helpers_test {
namespace {

using engine::Vec2;
using game::InfinityCanvasController;

class TutorialHandTest : public HelperWorld {
 protected:
  TutorialHandTest() {
    Load();
    Frames(1);
  }
  InfinityCanvasController& tutorial() { return Get<InfinityCanvasController>("Tutorial"); }
  engine::CanvasGroup& group() { return Get<engine::CanvasGroup>("Tutorial"); }
  engine::Canvas& canvas() { return Get<engine::Canvas>("Tutorial"); }
  Vec2 hand() { return InfinityCanvasController::PivotPoint(Get<engine::RectTransform>("Hand")); }
  std::size_t tweens() { return world.tweens().ActiveCount(); }
  // Steps to `frame` frames after the activation.
  void To(int frame) {
    Frames(frame - frame_);
    frame_ = frame;
  }
  static Vec2 Between(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

  // The pivots in the canvas, worked out by hand from the fixture: the hand's, and the
  // waypoints' (A and B inside a frame of their own, C straight in the canvas).
  static constexpr Vec2 kStart{620, 100}, kA{150, 260}, kB{480, 570}, kC{360, 540};
  int frame_ = 0;
};

TEST_F(TutorialHandTest, TheHandRunsAlongThePathEndlesslyAndDeactivateLeavesItRunning) {
  const float half = engine::Evaluate(engine::kDefaultEase, 0.5f);
  EXPECT_FLOAT_EQ(group().alpha, 0) << "authored visible, hidden on creation";
  ASSERT_TRUE(Near(hand(), kStart));

  tutorial().Activate();
  EXPECT_TRUE(canvas().enabled());
  To(3);
  EXPECT_TRUE(Near(hand(), Between(kStart, kA, half))) << "each move on the default ease";
  To(6);
  EXPECT_TRUE(Near(hand(), kA));
  To(12);
  EXPECT_TRUE(Near(hand(), kB));
  To(15);
  EXPECT_TRUE(Near(hand(), Between(kB, kC, half)));
  To(30);
  EXPECT_NEAR(group().alpha, half, 1e-4) << "halfway through the 1 s fade";
  To(60);
  EXPECT_FLOAT_EQ(group().alpha, 1);
  // A lap takes 0.3 s and starts over from where the hand stood.
  for (int lap : {3, 10, 50}) {
    SCOPED_TRACE("lap " + std::to_string(lap));
    To(6 + 18 * lap);
    EXPECT_TRUE(Near(hand(), kA));
    To(12 + 18 * lap);
    EXPECT_TRUE(Near(hand(), kB));
  }

  tutorial().Deactivate();
  EXPECT_FALSE(canvas().enabled()) << "at once";
  To(912 + 30);
  EXPECT_NEAR(group().alpha, 1 - half, 1e-4);
  To(912 + 48);
  EXPECT_TRUE(Near(hand(), kA)) << "the hand runs on";
  To(912 + 54);
  EXPECT_TRUE(Near(hand(), kB));
  To(912 + 60);
  EXPECT_FLOAT_EQ(group().alpha, 0);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(TutorialHandTest, EachActivationAddsASequenceUntilTheControllerGoes) {
  const std::size_t before = tweens();
  tutorial().Activate();
  EXPECT_EQ(tweens(), before + 2) << "the fade and the hand's sequence";
  Frames(60);
  EXPECT_EQ(tweens(), before + 1);
  tutorial().Activate();
  Frames(60);
  EXPECT_EQ(tweens(), before + 2) << "two endless sequences on the same hand";
  tutorial().Deactivate();
  Frames(60);
  EXPECT_EQ(tweens(), before + 2) << "deactivating stops neither";

  world.Destroy(&Object("Tutorial"));
  Frames(1);
  EXPECT_EQ(tweens(), before);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(TutorialHandTest, APathWithoutWaypointsIsReportedAndTheOverlayStillShows) {
  const std::size_t before = tweens();
  auto waypoints = tutorial().Waypoints;
  tutorial().Waypoints.Clear();
  tutorial().Activate();
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "has no Waypoints"), 1);
  EXPECT_TRUE(canvas().enabled());
  EXPECT_EQ(tweens(), before + 1) << "the fade only";
  Frames(60);
  EXPECT_TRUE(Near(hand(), kStart));

  // An empty entry is a designer's mistake: the error names it, and no sequence starts.
  tutorial().Waypoints = waypoints;
  tutorial().Waypoints[1] = {};
  world.Guard(nullptr, "test", [&] { tutorial().Activate(); });
  EXPECT_NE(FirstError().find("Waypoints[1] is not set"), std::string::npos) << FirstError();
  Frames(60);
  EXPECT_EQ(tweens(), before);
  EXPECT_TRUE(Near(hand(), kStart));
}

}  // namespace
}  // namespace interface_helpers_test
