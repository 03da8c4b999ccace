// The fading panel: start hidden, fade in and out over 0.3 s, take input only once a fade-in has
// ended (after a hide), and a hide on a hidden panel.

#include <vector>

#include "interface/CanvasController.h"
#include "interface/PanelTestSupport.h"

namespace panels_test {
namespace {

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::GameObject;
using game::CanvasController;

// Runs a panel through Show and Hide frame by frame and checks its alpha, its canvas, its
// interactable flag and the clicks that reach its button. MakePanel builds the panel with one
// button, whose listener counts into clicks, a fixture field that adds up over the panels a test
// makes. Some tests stop one frame before a fade's end and then step once more, which pins the
// ending to a single frame.
class CanvasControllerTest : public PanelWorld {
 protected:
  // A panel made in code with one button on it, as designers author one.
  CanvasController& MakePanel(bool interactable = true, bool blocksRaycasts = true) {
    // The controller goes on last because its setup runs inside AddComponent: the canvas and the
    // group must be there by then, with their flags already as authored.
    GameObject& go = world.CreateObject("Panel");
    go.AddComponent<Canvas>();
    go.AddComponent<engine::RectTransform>();
    auto& group = go.AddComponent<CanvasGroup>();
    group.interactable = interactable;
    group.blocksRaycasts = blocksRaycasts;
    GameObject& button = world.CreateObject("Button", &go.transform());
    button.AddComponent<engine::RectTransform>();
    button.AddComponent<engine::Image>();
    button.AddComponent<Button>().onClick.AddListener([this] { ++clicks; });
    return go.AddComponent<CanvasController>();
  }
  GameObject& ButtonOf(CanvasController& panel) { return panel.transform().GetChild(0).gameObject(); }
  int clicks = 0;
};

TEST_F(CanvasControllerTest, StartsHiddenThenFadesInAndTakesInputWhenTheFadeEnds) {
  struct Case {
    bool authoredInteractable;
    bool withCallback;
  };
  // Ray blocking is authored off in each case, so finding it on shows that the setup switched it.
  // The interactable flag is authored both ways because a first fade-in must leave either value
  // alone until it ends.
  for (Case c : {Case{true, true}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::string("authored interactable ") + (c.authoredInteractable ? "on" : "off") +
                 (c.withCallback ? ", with a callback" : ", without a callback"));
    CanvasController& panel = MakePanel(c.authoredInteractable, /*blocksRaycasts=*/false);
    EXPECT_FLOAT_EQ(panel.canvasGroup()->alpha, 0);
    EXPECT_FALSE(panel.canvas()->enabled());
    EXPECT_TRUE(panel.canvasGroup()->blocksRaycasts) << "ray blocking is switched on";
    EXPECT_EQ(panel.canvasGroup()->interactable, c.authoredInteractable) << "left as authored";

    // Each call adds the flag's value at that moment, so the list checks both the number of calls
    // and their place before the opening of input. Authored off, it must hold one false although
    // the flag is true after the same frame.
    std::vector<bool> interactableInCallback;
    game::Action callback;
    if (c.withCallback)
      callback = [&] { interactableInCallback.push_back(panel.canvasGroup()->interactable); };
    panel.Show(callback);
    EXPECT_TRUE(panel.canvas()->enabled()) << "enabled at once";
    Frames(kFadeFrames - 1);
    EXPECT_GT(panel.canvasGroup()->alpha, 0.9f);
    EXPECT_LT(panel.canvasGroup()->alpha, 1.0f);
    EXPECT_TRUE(interactableInCallback.empty());
    EXPECT_EQ(panel.canvasGroup()->interactable, c.authoredInteractable)
        << "a first fade-in keeps the authored flag";
    Frames(1);
    EXPECT_FLOAT_EQ(panel.canvasGroup()->alpha, 1);
    EXPECT_TRUE(panel.canvasGroup()->interactable);
    if (c.withCallback) {
      EXPECT_EQ(interactableInCallback, std::vector<bool>{c.authoredInteractable})
          << "once, before the input opens";
    }
    EXPECT_TRUE(Click(ButtonOf(panel)));
    Frames(30);
    EXPECT_EQ(interactableInCallback.size(), c.withCallback ? 1u : 0u);
    world.Destroy(&panel.gameObject());
    Frames(1);
  }
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(CanvasControllerTest, HideStopsInputAtOnceAndDisablesTheCanvasWhenTheFadeEnds) {
  CanvasController& panel = MakePanel();
  panel.Show(nullptr);
  Frames(kFadeFrames);
  panel.Hide();
  EXPECT_FALSE(panel.canvasGroup()->interactable);
  EXPECT_FALSE(Click(ButtonOf(panel))) << "no input from the moment of the hide";
  Frames(kFadeFrames - 1);
  EXPECT_TRUE(panel.canvas()->enabled());
  EXPECT_GT(panel.canvasGroup()->alpha, 0);
  Frames(1);
  EXPECT_FALSE(panel.canvas()->enabled());
  EXPECT_FLOAT_EQ(panel.canvasGroup()->alpha, 0);
  EXPECT_TRUE(panel.canvasGroup()->blocksRaycasts);
  EXPECT_EQ(clicks, 0);
}

TEST_F(CanvasControllerTest, HideOnAHiddenPanelKeepsItHiddenAndDisabled) {
  CanvasController& panel = MakePanel();
  panel.Hide();
  // Looks at every frame, five beyond the fade's length: a fade-out that began at full alpha would
  // flash the panel and still end at 0, which a check at the end alone would miss.
  for (int i = 0; i < kFadeFrames + 5; ++i) {
    Frames(1);
    ASSERT_FLOAT_EQ(panel.canvasGroup()->alpha, 0) << "frame " << i;
    ASSERT_FALSE(panel.canvas()->enabled()) << "frame " << i;
  }
  EXPECT_FALSE(panel.canvasGroup()->interactable);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(CanvasControllerTest, AfterAHideTheNextFadeInIgnoresInputUntilItEnds) {
  CanvasController& panel = MakePanel();
  // Clears the interactable flag that MakePanel authored on. Without this hide the Show below
  // would be a first fade-in, which keeps the authored flag.
  panel.Hide();
  Frames(kFadeFrames);
  panel.Show(nullptr);
  Frames(kFadeFrames / 2);
  EXPECT_GT(panel.canvasGroup()->alpha, 0.5f) << "visible";
  EXPECT_FALSE(Click(ButtonOf(panel)));
  EXPECT_TRUE(Tap(ButtonOf(panel))) << "the panel takes the pointer";
  EXPECT_EQ(clicks, 0) << "but its button does not take the press";
  // The rest of the fade, taken as a difference so that an odd frame count loses nothing to the
  // integer division.
  Frames(kFadeFrames - kFadeFrames / 2);
  EXPECT_TRUE(Tap(ButtonOf(panel)));
  EXPECT_EQ(clicks, 1);
}

// A show and a hide that overlap: the newer one decides, and the older one's ending is dropped.
TEST_F(CanvasControllerTest, TheNewerOfOverlappingFadesWins) {
  {
    SCOPED_TRACE("a show 0.1 s into a hide");
    CanvasController& panel = MakePanel();
    panel.Show(nullptr);
    Frames(kFadeFrames);
    panel.Hide();
    // Six frames are 0.1 s, so the hide has 0.2 s left. Were its ending still pending, it would
    // fall inside the 0.3 s waited after the new Show.
    Frames(6);
    panel.Show(nullptr);
    Frames(kFadeFrames);
    EXPECT_TRUE(panel.canvas()->enabled()) << "the hide's ending would have disabled it";
    EXPECT_FLOAT_EQ(panel.canvasGroup()->alpha, 1);
    EXPECT_TRUE(panel.canvasGroup()->interactable);
    world.Destroy(&panel.gameObject());
    Frames(1);
  }
  {
    SCOPED_TRACE("a hide 0.1 s into a show");
    CanvasController& panel = MakePanel();
    panel.Hide();
    Frames(kFadeFrames);
    int called = 0;
    panel.Show([&] { ++called; });
    Frames(6);
    panel.Hide();
    Frames(kFadeFrames);
    EXPECT_FALSE(panel.canvas()->enabled());
    EXPECT_FLOAT_EQ(panel.canvasGroup()->alpha, 0);
    EXPECT_FALSE(panel.canvasGroup()->interactable) << "the show's ending would have opened a hidden panel";
    EXPECT_EQ(called, 0);
  }
}

TEST_F(CanvasControllerTest, AFailingShowCallbackIsLoggedAndThePanelStillTakesInput) {
  // Authored off, so the flag can be on at the end only if the fade's ending went on past the
  // exception.
  CanvasController& panel = MakePanel(/*interactable=*/false);
  panel.Show([] { throw engine::NullReferenceError("missing"); });
  Frames(kFadeFrames);
  EXPECT_EQ(world.failureCount(), 1);
  EXPECT_NE(FirstError().find("Panel (CanvasController)"), std::string::npos) << FirstError();
  EXPECT_TRUE(panel.canvasGroup()->interactable);
}

TEST_F(CanvasControllerTest, ShowsAndHidesAreAnnouncedAfterTheyTookEffect) {
  std::vector<std::string> events;
  ScopedHandler announce(CanvasController::PanelEvents, engine::Delegate<const std::string&, const char*>(
                                                            [&](const std::string& name, const char* op) {
                                                              events.push_back(name + " " + op);
                                                            }));
  CanvasController& panel = MakePanel();
  panel.Show(nullptr);
  panel.Hide();
  // Both are there with no frame stepped, so the announcements come from the calls themselves and
  // not from the ends of the fades.
  EXPECT_EQ(events, (std::vector<std::string>{"Panel show", "Panel hide"}));

  // A listener that fails cannot keep the panel from showing.
  ScopedHandler failing(CanvasController::PanelEvents, engine::Delegate<const std::string&, const char*>(
                                                           [](const std::string&, const char*) {
                                                             throw engine::NullReferenceError("listener");
                                                           }));
  Frames(kFadeFrames);
  // The listener's exception reaches the caller of Show, but the canvas is on and the fade under
  // way by then. The frames stepped before let the earlier hide end, so only this Show can have
  // enabled the canvas.
  EXPECT_THROW(panel.Show(nullptr), engine::NullReferenceError);
  EXPECT_TRUE(panel.canvas()->enabled());
  Frames(kFadeFrames);
  EXPECT_TRUE(panel.canvasGroup()->interactable);
}

TEST_F(CanvasControllerTest, APanelWithoutItsCanvasGroupIsASetupErrorAndTheGameRunsOn) {
  GameObject& go = world.CreateObject("Broken");
  go.AddComponent<Canvas>();
  // The failed setup is counted by the world, and AddComponent still returns the component. A
  // direct call such as Hide has no such guard: its exception goes to the caller.
  auto& panel = go.AddComponent<CanvasController>();
  EXPECT_EQ(world.failureCount(), 1);
  EXPECT_NE(FirstError().find("needs a Canvas and a CanvasGroup"), std::string::npos) << FirstError();
  EXPECT_THROW(panel.Hide(), engine::NullReferenceError);
  // No check follows: the test passes here if stepping a world with the broken panel in it does
  // not throw.
  Frames(kFadeFrames);
}

}  // namespace
}  // namespace panels_test
