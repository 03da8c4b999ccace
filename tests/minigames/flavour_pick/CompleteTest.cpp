// The flavour pick over several pours and its end: what is recorded and in which order, the fail
// flag of an allergic pour, the complete button around the pours, what the complete button
// hands over and hides, and a second level after the first.

#include "minigames/flavour_pick/FlavorPickTestSupport.h"
#include "scene/EnvironmentController.h"

namespace flavorpick_test {
namespace {

using engine::Color;
using game::FlavorType;

// Bottle0 and Bottle1 fly 0.5 s, Bottle2 and Bottle3 0.75 s; a pour ends 7.3 s after the flight.
int PourFrames(int bottle) { return (bottle < 2 ? 30 : 45) + 438; }

// Pours one bottle to its end and waits until the others take taps again. Checks on every frame
// of the pour that the complete button is not shown.
void Pour(Shop& s, int bottle) {
  s.Tap(s.Bottle(bottle));
  ASSERT_EQ(s.Pick().activeItem().get(), &s.Bottle(bottle)) << "Bottle" << bottle << " was not taken";
  for (int f = 1; f < PourFrames(bottle); ++f) {
    s.Frames(1);
    ASSERT_FALSE(s.CompleteButton().activeSelf())
        << "shown " << f << " frames into the pour of Bottle" << bottle;
  }
  s.Frames(1);
  ASSERT_TRUE(s.Bottle(bottle).isCompleted());
  ASSERT_TRUE(s.CompleteButton().activeSelf());
  s.Frames(60);
}

Color ColorOf(FlavorType flavor) {
  return game::CustomerUIController::Instance->FlavorBottleListSo->GetFlavorSo(flavor)->Color;
}

TEST(Completing, AnAllergicPourFailsTheLevelAtItsMilestoneAndTheGameGoesOn) {
  // Bottles: Rose, Peach, Peanut (allergic), Citrus.
  struct Case {
    int bottle;
    FlavorType flavor;
    bool fails;
  };
  for (Case c : {Case{2, FlavorType::Peanut, true}, Case{0, FlavorType::Rose, false}}) {
    SCOPED_TRACE(testing::Message() << "Bottle" << c.bottle);
    Shop s;
    ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
    s.Tap(s.Bottle(c.bottle));
    EXPECT_EQ(s.Pick().chosenFlavorTypes().items(), (std::vector<FlavorType>{c.flavor}))
        << "recorded at once";
    EXPECT_EQ(s.Pick().chosenColors().items(), (std::vector<Color>{ColorOf(c.flavor)}));
    s.Frames(PourFrames(c.bottle) - 48 - 1);
    EXPECT_FALSE(s.Data().IsFail) << "not before the liquid has run";
    s.Frames(1);
    EXPECT_EQ(s.Data().IsFail, c.fails) << "at the milestone";
    s.Frames(48 + 60);
    EXPECT_TRUE(s.Bottle(c.bottle).isCompleted());
    EXPECT_EQ(s.Bottle(c.bottle == 0 ? 1 : 0).IsEnable, true) << "the pick goes on";
    EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
  }
}

TEST(Completing, AllFourPoursAreRecordedInPickOrderAndTheButtonBindsAtTheThirdMilestone) {
  // Three wanted flavours (Rose, Peach, Citrus) and one allergy (Peanut), poured allergic first.
  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise());
  const int order[] = {2, 3, 0, 1};
  const std::vector<FlavorType> flavors = {FlavorType::Peanut, FlavorType::Citrus, FlavorType::Rose,
                                           FlavorType::Peach};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(testing::Message() << "pour " << k + 1);
    ASSERT_NO_FATAL_FAILURE(Pour(s, order[k]));
    EXPECT_EQ(s.Panel().chosenElements().Count(), k + 1);
    EXPECT_EQ(s.CompleteIsBound(), k >= 2) << "pours count, wanted or not";
    EXPECT_EQ(s.Panel().CompleteButton->onClick.RuntimeCount(), k >= 2 ? 1u : 0u) << "bound once";
    EXPECT_EQ(s.CompleteGroup().alpha, k >= 2 ? 1.0f : 0.0f);
  }
  EXPECT_EQ(s.Pick().chosenFlavorTypes().items(), flavors);
  std::vector<Color> colors;
  for (FlavorType f : flavors) colors.push_back(ColorOf(f));
  EXPECT_EQ(s.Pick().chosenColors().items(), colors);
  for (int i = 0; i < 4; ++i) {
    s.Bottle(i).IsEnable = true;  // whatever the flag says, a poured bottle is done
    s.Tap(s.Bottle(i));
  }
  EXPECT_EQ(s.Pick().chosenFlavorTypes().Count(), 4) << "after four pours only the complete button remains";
  EXPECT_TRUE(s.Data().IsFail);

  // The button hands the lists over in pick order; the spray colour will be the last one's.
  EXPECT_TRUE(s.ClickComplete());
  EXPECT_EQ(s.Data().FlavorTypes.items(), flavors);
  EXPECT_EQ(s.Data().Colors.items(), colors);
  EXPECT_EQ(s.Data().Colors[3], ColorOf(FlavorType::Peach));
  EXPECT_EQ(s.Next().plays, 1);
  EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
}

TEST(Completing, TheButtonFadesInOverHalfASecondAtTheMilestoneWhileThePourStillHidesIt) {
  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise(kTwoAllergicDraws));  // Peanut, Citrus, Rose, Cactus
  ASSERT_EQ(s.Panel().successFlavors().Count(), 2);
  ASSERT_NO_FATAL_FAILURE(Pour(s, 1));
  s.ClickComplete();
  EXPECT_EQ(s.Next().plays, 0) << "a press does nothing after one of two pours: the button is unbound";

  s.Tap(s.Bottle(2));
  s.Frames(45 + 390 - 1);
  EXPECT_FALSE(s.CompleteIsBound());
  s.Frames(1);  // the milestone
  EXPECT_TRUE(s.CompleteIsBound());
  EXPECT_FALSE(s.CompleteButton().activeSelf()) << "still hidden by the pour";
  EXPECT_EQ(s.CompleteGroup().alpha, 0.0f);
  s.Frames(15);
  EXPECT_GT(s.CompleteGroup().alpha, 0.0f);
  EXPECT_LT(s.CompleteGroup().alpha, 1.0f);
  s.Frames(15);
  EXPECT_EQ(s.CompleteGroup().alpha, 1.0f);
  EXPECT_FALSE(s.CompleteButton().activeSelf());
  s.Frames(48 - 30);
  EXPECT_TRUE(s.CompleteButton().activeSelf()) << "visible at the end of the pour";
  EXPECT_FALSE(s.Data().IsFail);
}

TEST(Completing, TheNextMiniGameStartsBeforeThePanelFadesAndTheBottlesGoThenEverythingIsPutAway) {
  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise(kTwoAllergicDraws));  // Peanut, Citrus, Rose, Cactus
  ASSERT_NO_FATAL_FAILURE(Pour(s, 1));
  ASSERT_NO_FATAL_FAILURE(Pour(s, 2));
  engine::GameObject& funnel = *game::EnvironmentController::Instance->Funnel;
  engine::Transform& cap = engine::FindObjectOfType<game::Perfume>()->PerfumeCaps[0]->transform();
  const engine::Vec3 capRaised = cap.localPosition();

  bool panelInteractable = false, bottlesShown = false, dataWritten = false;
  s.Next().onPlay = [&] {
    panelInteractable = s.Panel().canvasGroup()->interactable;
    bottlesShown = s.Bottle(0).gameObject().activeSelf();
    dataWritten = s.Data().FlavorTypes.Count() == 2;
  };
  ASSERT_TRUE(s.ClickComplete());
  EXPECT_EQ(s.Next().plays, 1);
  EXPECT_TRUE(panelInteractable) << "the panel had not begun to fade";
  EXPECT_TRUE(bottlesShown) << "the bottles were still there";
  EXPECT_TRUE(dataWritten) << "the perfume data was written first";

  EXPECT_FALSE(s.Panel().canvasGroup()->interactable);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.Bottle(i).gameObject().activeSelf()) << "Bottle" << i;
  EXPECT_FALSE(funnel.activeSelf());
  EXPECT_TRUE(cap.gameObject().activeSelf()) << "the caps go back on";
  s.Frames(18);
  EXPECT_FALSE(s.Panel().canvas()->enabled()) << "faded out in 0.3 s";
  s.Frames(12);
  EXPECT_TRUE(Near(cap.localPosition(), capRaised - engine::Vec3{0, 1, 0}));
  EXPECT_EQ(s.Data().FlavorTypes.items(), (std::vector<FlavorType>{FlavorType::Citrus, FlavorType::Rose}));
  EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
}

TEST(Completing, TheSecondLevelBehavesLikeTheFirst) {
  Shop s;
  ASSERT_NO_FATAL_FAILURE(s.StartAndRise());  // Rose, Peach, Peanut, Citrus
  ASSERT_NO_FATAL_FAILURE(Pour(s, 2));        // allergic
  ASSERT_NO_FATAL_FAILURE(Pour(s, 0));
  ASSERT_NO_FATAL_FAILURE(Pour(s, 1));
  ASSERT_TRUE(s.CompleteIsBound());
  ASSERT_TRUE(s.ClickComplete());
  ASSERT_TRUE(s.Data().IsFail);

  // The level is loaded again (as after the level-complete screen); the panel is reset.
  s.Script(kTwoAllergicDraws);
  game::LevelManager::Instance->RestartLevel();
  s.Unscript();
  EXPECT_FALSE(s.Data().IsFail);
  EXPECT_TRUE(s.Panel().flavorUIElements().Empty());
  EXPECT_TRUE(s.Panel().chosenElements().Empty());
  EXPECT_FALSE(s.CompleteIsBound());
  EXPECT_EQ(s.CompleteGroup().alpha, 0.0f);
  s.Frames(1);
  EXPECT_EQ(s.Panel().FlavorsParent->childCount(), 0) << "the old icons are gone at the end of the frame";

  s.Frames(kWalkInFrames - 2);
  s.Script(kKeepOrder);
  s.Frames(1);
  s.Unscript();
  s.Frames(kRiseFrames);
  ASSERT_EQ(s.Panel().successFlavors().Count(), 2) << "Peanut, Citrus, Rose, Cactus";
  EXPECT_EQ(s.Panel().flavorUIElements().Count(), 4);
  ASSERT_NO_FATAL_FAILURE(Pour(s, 1));
  EXPECT_FALSE(s.CompleteIsBound()) << "unbound until this level's own threshold";
  EXPECT_EQ(s.CompleteGroup().alpha, 0.0f);
  ASSERT_NO_FATAL_FAILURE(Pour(s, 2));
  EXPECT_TRUE(s.CompleteIsBound());
  EXPECT_FALSE(s.Data().IsFail);
  EXPECT_TRUE(s.ClickComplete());
  EXPECT_EQ(s.Next().plays, 1);
  EXPECT_EQ(s.Data().FlavorTypes.items(), (std::vector<FlavorType>{FlavorType::Citrus, FlavorType::Rose}));
  EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
}

}  // namespace
}  // namespace flavorpick_test
