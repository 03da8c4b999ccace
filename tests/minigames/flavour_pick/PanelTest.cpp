// The customer request panel on its own (scenes/Panel: the panel and the data store): the icons
// of a request, ticks and the fail flag at each milestone, the complete button's threshold, and
// the reset at a level load.

#include "minigames/flavour_pick/FlavorPickTestSupport.h"

namespace flavorpick_test {
namespace {

using engine::Color;
using engine::List;
using game::CustomerUIController;
using game::FlavorType;
using F = FlavorType;

// Drives the panel directly through Show, ItemPicked and ResetUI, with no pour running, so a test
// decides when each milestone happens and how many frames pass between them.
class Panel : public FlavorWorld {
 protected:
  void SetUp() override {
    library.LoadScene(world, "scenes/Panel");
    Frames(1);
  }
  CustomerUIController& panel() { return *CustomerUIController::Instance; }
  // The complete button's canvas group, whose alpha is what fades. Whether the button's object is
  // active is a separate state, tested on its own below.
  engine::CanvasGroup& button() { return *panel().CompleteButton->GetComponent<engine::CanvasGroup>(); }
  // Counts the click listeners added at run time, so it tells whether a press would do anything,
  // whatever the button looks like.
  bool bound() { return panel().CompleteButton->onClick.RuntimeCount() > 0; }
  // Returned by reference so that a test can also clear the flag.
  bool& isFail() { return game::DataStore::Instance->PerfumeData.IsFail; }
  std::vector<F> Icons() {
    std::vector<F> out;
    for (auto& icon : panel().flavorUIElements()) out.push_back(icon->FlavorBottleSo->FlavorType);
    return out;
  }
  // Throws when the request has no such icon, because a reference cannot stand for a missing one.
  game::FlavorUIElement& Icon(F flavor) {
    for (auto& icon : panel().flavorUIElements())
      if (icon->FlavorBottleSo->FlavorType == flavor) return *icon;
    throw std::runtime_error("no icon");
  }
};

TEST_F(Panel, StartsHiddenWithTheCompleteButtonTransparentAndUnbound) {
  EXPECT_FALSE(panel().canvas()->enabled());
  EXPECT_EQ(panel().canvasGroup()->alpha, 0.0f);
  EXPECT_EQ(button().alpha, 0.0f);
  EXPECT_FALSE(bound());
  EXPECT_FALSE(panel().isButtonActive());
}

TEST_F(Panel, ShowFadesInWithWantedIconsFirstThenAllergicOnesEachInTheOrderGiven) {
  panel().Show({F::Wood, F::Rose}, {F::Peanut, F::Cactus});
  EXPECT_TRUE(panel().canvas()->enabled());
  EXPECT_EQ(Icons(), (std::vector<F>{F::Wood, F::Rose, F::Peanut, F::Cactus}));
  ASSERT_EQ(panel().FlavorsParent->childCount(), 4);
  // Two wanted flavours were given, so icons 0 and 1 are wanted and 2 and 3 are allergic.
  for (int i = 0; i < 4; ++i) {
    auto& icon = *panel().flavorUIElements()[i];
    SCOPED_TRACE(icon.FlavorBottleSo->name);
    EXPECT_EQ(&icon.transform(), &panel().FlavorsParent->GetChild(i))
        << "created under the container, in order";
    EXPECT_EQ(icon.FlavorBottleSo, panel().FlavorBottleListSo->GetFlavorSo(icon.FlavorBottleSo->FlavorType));
    EXPECT_EQ(icon.FlavorSprite->sprite, icon.FlavorBottleSo->Icon);
    EXPECT_EQ(icon.Border->color, i < 2 ? (Color{0, 1, 0, 1}) : (Color{1, 0, 0, 1}))
        << "green wanted, red allergic";
    EXPECT_EQ(icon.isAllergic(), i >= 2);
    EXPECT_FALSE(icon.Tick->gameObject().activeSelf());
  }
  Frames(18);
  EXPECT_EQ(panel().canvasGroup()->alpha, 1.0f) << "faded in over 0.3 s";
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Panel, TheButtonIsBoundAndFadesInOnceThePoursReachTheNumberOfWantedFlavours) {
  struct Case {
    const char* name;
    List<F> wanted, allergies;
    std::vector<F> pours;
    // Counted from 1. It equals the number of wanted flavours, except that with none wanted it is
    // 1, since the button is still unbound before the first pour.
    int bindsAt;  // the pour whose milestone binds the button
  };
  const Case cases[] = {
      {"three wanted, one allergy, poured wanted first",
       {F::Rose, F::Citrus, F::Peach},
       {F::Peanut},
       {F::Rose, F::Citrus, F::Peach, F::Peanut},
       3},
      {"three wanted, one allergy, allergy among the first three",
       {F::Rose, F::Citrus, F::Peach},
       {F::Peanut},
       {F::Peanut, F::Rose, F::Citrus, F::Peach},
       3},
      {"two and two, both allergies first",
       {F::Rose, F::Wood},
       {F::Cactus, F::Peanut},
       {F::Cactus, F::Peanut, F::Rose},
       2},
      {"nothing wanted", {}, {F::Cactus, F::Peanut}, {F::Peanut, F::Cactus}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one world, so each starts from a reset. ResetUI leaves the fail flag alone,
    // hence the clearing by hand, and the frame lets the old icons be destroyed before new ones
    // are made.
    panel().ResetUI();
    isFail() = false;
    Frames(1);
    panel().Show(c.wanted, c.allergies);
    bool allergicPoured = false;
    for (int k = 1; k <= static_cast<int>(c.pours.size()); ++k) {
      SCOPED_TRACE(testing::Message() << "pour " << k);
      F flavor = c.pours[k - 1];
      panel().ItemPicked(flavor);
      // Once true it stays true: with Peanut poured first the flag is expected from pour 1 on,
      // with Peanut last only at pour 4.
      allergicPoured = allergicPoured || panel().FlavorBottleListSo->GetFlavorSo(flavor)->IsAllergic;
      EXPECT_TRUE(Icon(flavor).Tick->gameObject().activeSelf());
      EXPECT_EQ(isFail(), allergicPoured);
      EXPECT_EQ(bound(), k >= c.bindsAt);
      EXPECT_LE(panel().CompleteButton->onClick.RuntimeCount(), 1u) << "never bound twice";
      if (k < c.bindsAt) {
        // Thirty frames are the full 0.5 s of the fade, so one started too early would have shown
        // by now.
        Frames(30);
        EXPECT_EQ(button().alpha, 0.0f);
      } else if (k == c.bindsAt) {
        // Halfway through the fade. Only strict bounds are checked, so the test does not depend on
        // the easing curve.
        Frames(15);
        EXPECT_GT(button().alpha, 0.0f);
        EXPECT_LT(button().alpha, 1.0f);
        Frames(15);
        EXPECT_EQ(button().alpha, 1.0f) << "over 0.5 s";
      }
    }
    EXPECT_EQ(panel().chosenElements().Count(), static_cast<int>(c.pours.size()));
  }
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Panel, ResetReturnsToTheStateAfterCreationEvenDuringTheButtonsFade) {
  panel().Show({F::Rose}, {F::Peanut});
  // One wanted flavour gives a threshold of one, so this allergic pour both binds the button and
  // sets the fail flag checked after the reset.
  panel().ItemPicked(F::Peanut);
  ASSERT_TRUE(bound());
  // Ten of the fade's 30 frames, so the reset comes while it is still running.
  Frames(10);
  ASSERT_GT(button().alpha, 0.0f);

  panel().ResetUI();
  EXPECT_FALSE(bound());
  EXPECT_FALSE(panel().isButtonActive());
  EXPECT_EQ(button().alpha, 0.0f);
  EXPECT_TRUE(panel().flavorUIElements().Empty());
  EXPECT_TRUE(panel().chosenElements().Empty());
  EXPECT_TRUE(panel().successFlavors().Empty());
  EXPECT_TRUE(panel().failFlavors().Empty());
  // The panel's lists empty at once, but the Rose and Peanut icon objects stay under the container
  // until the frame ends.
  EXPECT_EQ(panel().FlavorsParent->childCount(), 2) << "destroyed at the end of the frame";
  Frames(1);
  EXPECT_EQ(panel().FlavorsParent->childCount(), 0);
  // Longer than the 20 frames the interrupted fade had left.
  Frames(30);
  EXPECT_EQ(button().alpha, 0.0f) << "the fade of the previous request does not go on";
  EXPECT_TRUE(isFail()) << "the fail flag is the level manager's to clear";

  // The next request has its own threshold.
  panel().Show({F::Rose, F::Wood}, {F::Cactus});
  // Two flavours are wanted now, so one pour must not bind. A pour still counted from the previous
  // request would make this the second and bind too early.
  panel().ItemPicked(F::Rose);
  EXPECT_FALSE(bound());
  panel().ItemPicked(F::Cactus);
  EXPECT_TRUE(bound());
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Panel, TheFlavourPickShowsAndHidesTheButtonsObject) {
  panel().ControlCompleteButtonActivity(false);
  EXPECT_FALSE(panel().CompleteButton->gameObject().activeSelf());
  panel().ControlCompleteButtonActivity(true);
  EXPECT_TRUE(panel().CompleteButton->gameObject().activeSelf());
}

TEST_F(Panel, AMilestoneForAFlavourWithoutAnIconFailsWithoutCountingAPour) {
  panel().Show({F::Rose}, {F::Peanut});
  // Wood is in neither list of the request, so it has no icon to tick. The error must come before
  // the pour is recorded, which the empty list below confirms.
  EXPECT_THROW(panel().ItemPicked(F::Wood), engine::NullReferenceError);
  EXPECT_TRUE(panel().chosenElements().Empty());
  panel().ItemPicked(F::Rose);
  EXPECT_TRUE(bound()) << "the one wanted flavour is the first pour";
}

}  // namespace
}  // namespace flavorpick_test
