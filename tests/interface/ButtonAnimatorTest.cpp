// The button bounce: press, release and settle on the clock through the interface's pointer
// routing, a press that loses the button's interactable flag before the release, presses on a
// button that is not interactable, and a quick click whose tweens overlap.

#include <algorithm>
#include <string>

#include "engine/tween/Ease.h"
#include "interface/ButtonAnimator.h"
#include "interface/InterfaceHelpersTestSupport.h"

namespace interface_helpers_test {
namespace {

using engine::Ease;
using engine::Evaluate;
using game::ButtonAnimator;

class ButtonAnimatorTest : public HelperWorld {
 protected:
  ButtonAnimatorTest() {
    Load();
    Frames(1);
  }
  engine::GameObject& button() { return Object("Button"); }
  ButtonAnimator& animator() { return Get<ButtonAnimator>("Button"); }
  float scale() { return button().transform().localScale().x; }
  // On the caption over the button, as a finger would press.
  engine::Vec2 At() { return Get<engine::RectTransform>("Caption").rect().center(); }
  void Down() { engine::UiEvents::Of(world).PointerDown(At()); }
  void Up() { engine::UiEvents::Of(world).PointerUp(At()); }
};

TEST_F(ButtonAnimatorTest, APressScalesDownAndTheReleaseBouncesUpAndSettles) {
  Down();
  EXPECT_TRUE(animator().activated());
  Frames(6);
  EXPECT_NEAR(scale(), 1 + (0.96f - 1) * Evaluate(Ease::InFlash, 0.5f), 1e-4);
  Frames(6);
  EXPECT_FLOAT_EQ(scale(), ButtonAnimator::DownScale);
  Frames(30);
  EXPECT_FLOAT_EQ(scale(), ButtonAnimator::DownScale) << "held down until the release";

  Up();
  Frames(3);
  EXPECT_NEAR(scale(), 0.96f + (1.02f - 0.96f) * Evaluate(Ease::OutFlash, 0.5f), 1e-4);
  Frames(3);
  EXPECT_FLOAT_EQ(scale(), ButtonAnimator::UpScale);
  EXPECT_TRUE(animator().activated());
  Frames(3);
  EXPECT_NEAR(scale(), 1.02f + (1 - 1.02f) * Evaluate(Ease::InFlash, 0.5f), 1e-4);
  Frames(2);
  EXPECT_TRUE(animator().activated()) << "until the settle has finished";
  Frames(1);
  EXPECT_FLOAT_EQ(scale(), 1);
  EXPECT_FALSE(animator().activated());
  EXPECT_FLOAT_EQ(button().transform().localScale().y, 1);
  EXPECT_FLOAT_EQ(button().transform().localScale().z, 1);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(ButtonAnimatorTest, APressThatWasTakenBouncesBackEvenWhenTheButtonStopsTakingInput) {
  Down();
  Frames(12);
  Get<engine::CanvasGroup>("Panel").interactable = false;  // the panel starts hiding
  Up();
  float highest = 0;
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    highest = std::max(highest, scale());
  }
  EXPECT_FLOAT_EQ(highest, ButtonAnimator::UpScale);
  EXPECT_FLOAT_EQ(scale(), 1);
  EXPECT_FALSE(animator().activated());
}

TEST_F(ButtonAnimatorTest, APressOnAButtonThatTakesNoInputLeavesItsScaleAlone) {
  struct Case {
    const char* what;
    bool buttonFlag, groupFlag;
  };
  for (Case c : {Case{"the button's own flag", false, true}, Case{"a canvas group above it", true, false}}) {
    SCOPED_TRACE(c.what);
    Get<engine::Button>("Button").interactable = c.buttonFlag;
    Get<engine::CanvasGroup>("Panel").interactable = c.groupFlag;
    Down();
    EXPECT_FALSE(animator().activated());
    for (int i = 0; i < 30; ++i) {
      if (i == 10) Up();
      Frames(1);
      ASSERT_FLOAT_EQ(scale(), 1) << "frame " << i;
    }
  }
}

TEST_F(ButtonAnimatorTest, AQuickClickEndsExactlyAtItsAuthoredSize) {
  // Press and release in one go, as the headless runner clicks: the three tweens overlap.
  button().transform().SetLocalScale({1, 1, 1});
  ASSERT_TRUE(engine::UiEvents::Of(world).ClickObject(button()));
  float highest = 0;
  for (int i = 0; i < 24; ++i) {
    Frames(1);
    highest = std::max(highest, scale());
  }
  EXPECT_FLOAT_EQ(highest, ButtonAnimator::UpScale);
  EXPECT_FLOAT_EQ(scale(), 1);
  EXPECT_FALSE(animator().activated());

  // Tapped twice in a row, and through the pointer routing.
  Down();
  Up();
  Frames(2);
  Down();
  Up();
  Frames(30);
  EXPECT_FLOAT_EQ(scale(), 1);
  EXPECT_FALSE(animator().activated());
}

TEST_F(ButtonAnimatorTest, AnAnimatorWithoutAButtonSaysSo) {
  engine::GameObject& bare = world.CreateObject("NotAButton");
  bare.AddComponent<ButtonAnimator>();
  EXPECT_EQ(world.failureCount(), 1);
  EXPECT_NE(FirstError().find("needs a Button"), std::string::npos) << FirstError();
}

}  // namespace
}  // namespace interface_helpers_test
