// The hovering text: its rise, hold and fade on the clock with the shadow at a third of the text
// and never above its authored alpha, a restart during an animation, and the keep-first
// singleton.

#include <string>

#include "interface/HoveringTextCanvasController.h"
#include "interface/InterfaceHelpersTestSupport.h"

namespace interface_helpers_test {
namespace {

using engine::Ref;
using engine::RichTextLabel;
using game::HoveringTextCanvasController;

// Plays the text animation on the Helpers scene and compares position and opacity with values
// worked out from the frame number. PlayAnimation sets both labels, puts the text at its anchor
// and enables the canvas; stepping the world then moves, fades and finally hides it. The accessors
// look objects up by name on each call and need the scene that the constructor loads.
class HoveringTextTest : public HelperWorld {
 protected:
  HoveringTextTest() { Load(); }
  HoveringTextCanvasController& hovering() { return *HoveringTextCanvasController::Instance; }
  RichTextLabel& text() { return Get<RichTextLabel>("Text"); }
  RichTextLabel& shadow() { return Get<RichTextLabel>("Shadow"); }
  engine::Canvas& canvas() { return *hovering().ParentCanvas; }
  engine::Vec2 position() { return Get<engine::RectTransform>("Hovering").anchoredPosition; }
};

TEST_F(HoveringTextTest, RisesHoldsFadesAndHides) {
  ASSERT_FALSE(canvas().enabled()) << "authored off";
  EXPECT_FLOAT_EQ(hovering().shadowAlpha(), 0.6f);
  // Moved off its anchor on purpose, so that the check for (0, 0) shows PlayAnimation putting it
  // back.
  Get<engine::RectTransform>("Hovering").anchoredPosition = {-50, -50};
  hovering().PlayAnimation("+10");
  EXPECT_EQ(text().text, "+10");
  EXPECT_EQ(shadow().text, "+10");
  EXPECT_TRUE(canvas().enabled());
  EXPECT_TRUE(Near(position(), {0, 0})) << "starts at its anchor";
  EXPECT_FLOAT_EQ(text().color.a, 1);
  EXPECT_FLOAT_EQ(shadow().color.a, 0.6f);

  // Frames at 60 per second; the target is (40, 300).
  struct Step {
    int frame;
    float rise, text, shadow;
  };
  // The rise is linear over 150 frames (2.5 s), so frame 30 gives 30 / 150 = 0.2. The fade takes
  // the last 90 frames: at frame 105 the text is at 1 - 45 / 90 = 0.5. The shadow keeps its
  // authored 0.6 up to frame 59 and drops to a third of the text at frame 60.
  const Step steps[] = {
      {30, 0.2f, 1, 0.6f},          // held at full opacity for the first second
      {59, 59.0f / 150, 1, 0.6f},   // the last frame before it
      {60, 0.4f, 1, 1.0f / 3},      // the fade begins: the shadow at a third of the text
      {105, 0.7f, 0.5f, 0.5f / 3},  // halfway through the fade
      {150, 1, 0, 0},               // at the target, faded out, still on
  };
  int at = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(s.frame));
    // Steps only the difference to the previous row, so the rows must stay in rising frame order.
    Frames(s.frame - at);
    at = s.frame;
    EXPECT_TRUE(Near(position(), {40 * s.rise, 300 * s.rise}));
    EXPECT_NEAR(text().color.a, s.text, 1e-4);
    EXPECT_NEAR(shadow().color.a, s.shadow, 1e-4);
    EXPECT_TRUE(canvas().enabled());
  }
  Frames(1);
  EXPECT_FALSE(canvas().enabled()) << "over once more than 2.5 s have passed";
  EXPECT_FLOAT_EQ(text().color.a, 0);
  EXPECT_FLOAT_EQ(shadow().color.a, 0);
  // A further second shows that the text stays at its target and does not rise past it.
  Frames(60);
  EXPECT_TRUE(Near(position(), {40, 300}));
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(HoveringTextTest, ASecondCallStartsOverFromTheAnchorWithTheNewText) {
  hovering().PlayAnimation("first");
  // 90 frames are 1.5 s, which is 0.5 s into the fade, so the restart has a faded text to bring
  // back to full opacity.
  Frames(90);
  ASSERT_LT(text().color.a, 1);
  hovering().PlayAnimation("second");
  EXPECT_EQ(text().text, "second");
  EXPECT_EQ(shadow().text, "second");
  EXPECT_TRUE(Near(position(), {0, 0}));
  EXPECT_FLOAT_EQ(text().color.a, 1);
  EXPECT_FLOAT_EQ(shadow().color.a, 0.6f);

  // The first animation would have ended here; the second one goes on.
  Frames(61);
  EXPECT_TRUE(canvas().enabled());
  EXPECT_TRUE(Near(position(), {40 * 61.0f / 150, 300 * 61.0f / 150}));
  // Frame 61 of the second animation is one frame into its fade: 1 - 1 / 90, about 0.989. The 90
  // frames after it make 151, the first frame past 2.5 s.
  EXPECT_NEAR(text().color.a, 1 - (1.0f / 60) / 1.5f, 1e-4) << "its own fade has just begun";
  Frames(90);
  EXPECT_FALSE(canvas().enabled());
}

TEST_F(HoveringTextTest, RunsOnScaledGameTime) {
  world.clock().SetTimeScale(0.5);
  hovering().PlayAnimation("slow");
  // At half speed 150 frames are 1.25 s of game time, half of the rise. With the next 151 that
  // makes 301 frames, just over 2.5 s; at 300 it would still be showing.
  Frames(150);
  EXPECT_TRUE(Near(position(), {20, 150}));
  EXPECT_TRUE(canvas().enabled());
  Frames(151);
  EXPECT_FALSE(canvas().enabled());
}

TEST_F(HoveringTextTest, ASecondControllerStaysUnpublishedAndKeepsItsShadowBelowItsOwnAlpha) {
  Ref<HoveringTextCanvasController> first = HoveringTextCanvasController::Instance;
  engine::GameObject& spare = world.CreateObject("SpareHovering", &Object("HoveringCanvas").transform());
  spare.SetActive(false);
  spare.AddComponent<engine::RectTransform>();
  auto& spareShadow = world.CreateObject("SpareShadow", &spare.transform()).AddComponent<RichTextLabel>();
  auto& spareText = world.CreateObject("SpareText", &spare.transform()).AddComponent<RichTextLabel>();
  // Set before the object is activated, because the controller takes the shadow's authored alpha
  // in its creation step and uses it as the upper limit.
  spareShadow.color.a = 0.2f;
  auto& second = spare.AddComponent<HoveringTextCanvasController>();
  second.HoveringText = Ref<RichTextLabel>(spareText);
  second.HoveringTextShadow = Ref<RichTextLabel>(spareShadow);
  second.ParentCanvas = hovering().ParentCanvas;
  second.TargetPosition = {0, 100, 0};
  spare.SetActive(true);
  Frames(1);

  EXPECT_EQ(HoveringTextCanvasController::Instance, first);
  EXPECT_TRUE(Ref<HoveringTextCanvasController>(second)) << "nothing is destroyed";
  EXPECT_TRUE(log.Entries().empty());

  second.PlayAnimation("spare");
  EXPECT_FLOAT_EQ(spareShadow.color.a, 0.2f);
  // At frame 60 a third of the text is 0.333, over the limit of 0.2, so 0.2 holds. At frame 105 it
  // is 0.5 / 3 = 0.167, under the limit, and the shadow follows the text.
  Frames(60);
  EXPECT_FLOAT_EQ(spareShadow.color.a, 0.2f) << "a third of full opacity would be above its own alpha";
  Frames(45);
  EXPECT_NEAR(spareShadow.color.a, 0.5f / 3, 1e-4);
  EXPECT_NEAR(spareText.color.a, 0.5f, 1e-4);
}

TEST_F(HoveringTextTest, AControllerWithoutAShadowNamesTheFieldAndTheGameRunsOn) {
  engine::GameObject& bare = world.CreateObject("Bare");
  bare.SetActive(false);
  bare.AddComponent<engine::RectTransform>();
  bare.AddComponent<HoveringTextCanvasController>();
  // The creation step runs here and fails on the unset label. The world counts the failure, and
  // the controller from the scene stays the published one.
  bare.SetActive(true);
  EXPECT_EQ(world.failureCount(), 1);
  EXPECT_NE(FirstError().find("HoveringTextShadow"), std::string::npos) << FirstError();
  Frames(5);
  hovering().PlayAnimation("still here");
  EXPECT_TRUE(canvas().enabled());
}

}  // namespace
}  // namespace interface_helpers_test
