// Playing the flavour pick in a level: the caps come off and the funnel comes down, the bottles
// rise, the request shows what the bottles hold; and taps during the rise are not taken.

#include "minigames/flavour_pick/FlavorPickTestSupport.h"
#include "scene/EnvironmentController.h"

namespace flavorpick_test {
namespace {

using game::FlavorType;

TEST(Playing, CapsComeOffThenTheFunnelDropsBackToItsPlaceWhileTheBottlesRise) {
  Shop s;
  s.library.LoadScene(s.world, "scenes/Shop");
  engine::Transform& funnel = game::EnvironmentController::Instance->Funnel->transform();
  engine::Transform& cap = engine::FindObjectOfType<game::Perfume>()->PerfumeCaps[0]->transform();
  const engine::Vec3 funnelPlace = funnel.localPosition();
  const engine::Vec3 capPlace = cap.localPosition();
  s.Frames(1);
  EXPECT_FALSE(funnel.gameObject().activeSelf()) << "hidden from the level's creation on";
  std::vector<engine::Vec3> bottlesBefore;
  for (int i = 0; i < 4; ++i) bottlesBefore.push_back(s.Bottle(i).transform().position());
  s.Frames(kWalkInFrames);  // played in the last of these frames
  EXPECT_TRUE(s.Panel().canvas()->enabled()) << "the request shows at once";

  // The caps lift for 0.5 s and hide; then the funnel shows and drops one unit over 1 s.
  s.Frames(29);
  EXPECT_TRUE(cap.gameObject().activeSelf());
  EXPECT_FALSE(funnel.gameObject().activeSelf());
  s.Frames(1);
  EXPECT_TRUE(Near(cap.localPosition(), capPlace + engine::Vec3{0, 1, 0}));
  EXPECT_FALSE(cap.gameObject().activeSelf());
  EXPECT_TRUE(funnel.gameObject().activeSelf());
  EXPECT_TRUE(Near(funnel.localPosition(), funnelPlace + engine::Vec3{0, 1, 0}));

  // The bottles rise 1.1 units in one second and then take taps.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.Bottle(i).IsEnable) << "Bottle" << i << " while rising";
  s.Frames(30);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(s.Bottle(i).transform().position(), bottlesBefore[i] + engine::Vec3{0, 1.1f, 0}));
    EXPECT_TRUE(s.Bottle(i).IsEnable) << "Bottle" << i;
    EXPECT_EQ(s.Bottle(i).rigidbody()->velocity(), (engine::Vec3{})) << "and stay where they stopped";
  }
  s.Frames(30);
  EXPECT_TRUE(Near(funnel.localPosition(), funnelPlace, 1e-5f)) << "back at its designed place";
  EXPECT_EQ(s.Next().plays, 0);
  EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
}

TEST(Playing, TheRequestListsTheBottlesNormalFlavoursAsWantedAndTheirAllergicOnesAsAllergies) {
  // Bottles in order: one allergic: Rose, Peach, Peanut, Citrus; two: Peanut, Citrus, Rose, Cactus.
  // The request keeps the bottle order here; the icons show wanted flavours first.
  struct Case {
    const char* name;
    Draws creation;
    std::vector<FlavorType> wanted, allergies;
  };
  const Case cases[] = {
      {"one allergic",
       kOneAllergicDraws,
       {FlavorType::Rose, FlavorType::Peach, FlavorType::Citrus},
       {FlavorType::Peanut}},
      {"two allergic",
       kTwoAllergicDraws,
       {FlavorType::Citrus, FlavorType::Rose},
       {FlavorType::Peanut, FlavorType::Cactus}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shop s;
    ASSERT_NO_FATAL_FAILURE(s.Start(c.creation));
    auto& panel = s.Panel();
    EXPECT_EQ(panel.successFlavors().items(), c.wanted);
    EXPECT_EQ(panel.failFlavors().items(), c.allergies);
    std::vector<FlavorType> icons;
    for (const auto& icon : panel.flavorUIElements()) icons.push_back(icon->FlavorBottleSo->FlavorType);
    std::vector<FlavorType> expected = c.wanted;
    expected.insert(expected.end(), c.allergies.begin(), c.allergies.end());
    EXPECT_EQ(icons, expected);
    EXPECT_EQ(panel.FlavorsParent->childCount(), 4) << "nothing of the list beyond the four bottles";
  }
}

TEST(Playing, TheRequestFollowsTheShuffledBottleOrder) {
  // The same bottles (Rose, Peach, Peanut, Citrus) with a shuffle that reverses them.
  Shop s;
  s.library.LoadScene(s.world, "scenes/Shop");
  s.Script(kOneAllergicDraws);
  s.Frames(1);
  s.Unscript();
  s.Frames(kWalkInFrames - 1);
  // n = 4: swap 0 and 3; n = 3: keep; n = 2: keep.
  engine::ScriptedRandom& request = s.Script({0, 2, 1});
  s.Frames(1);
  EXPECT_EQ(request.Remaining(), 0u);
  s.Unscript();
  EXPECT_EQ(s.Panel().successFlavors().items(),
            (std::vector<FlavorType>{FlavorType::Citrus, FlavorType::Peach, FlavorType::Rose}));
  EXPECT_EQ(s.Panel().failFlavors().items(), (std::vector<FlavorType>{FlavorType::Peanut}));
  EXPECT_EQ(&*s.Pick().flavorBottleItems()[0], &s.Bottle(3)) << "the manager keeps the shuffled order";
  EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
}

// The one-second rise ends by stopping every bottle's body and enabling it; a tap taken before
// that would have its bottle stopped on the way to pouring and every bottle enabled during the pour.
TEST(Playing, TapsDuringTheRiseAreNotTakenAndTheFirstFrameAfterItIs) {
  struct Case {
    int framesAfterPlay;  // before the tap is made; it is handled one frame later
    bool taken;
  };
  for (Case c : {Case{0, false}, Case{30, false}, Case{kRiseFrames - 1, false}, Case{kRiseFrames, true}}) {
    SCOPED_TRACE(testing::Message() << "tap handled " << c.framesAfterPlay + 1 << " frames after the play");
    Shop s;
    ASSERT_NO_FATAL_FAILURE(s.Start());
    s.Frames(c.framesAfterPlay);
    game::FlavorBottleItem& tapped = s.Bottle(0);
    s.haptics->Clear();
    s.Tap(tapped);
    EXPECT_EQ(s.haptics->Count(), c.taken ? 1 : 0);
    EXPECT_EQ(s.Pick().chosenFlavorTypes().Count(), c.taken ? 1 : 0);
    EXPECT_EQ(static_cast<bool>(s.Pick().activeItem()), c.taken);
    if (c.taken) continue;

    // The rise goes on undisturbed; then the same bottle pours as any first pick.
    s.Frames(kRiseFrames - c.framesAfterPlay - 1);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.Bottle(i).IsEnable) << "Bottle" << i;
    // Bottle0 stands at (-0.6, -0.6, 0.5) in the level and rises 1.1.
    EXPECT_TRUE(Near(tapped.transform().position(), {-0.6f, 0.5f, 0.5f}, 1e-5f)) << "the whole rise";
    s.Tap(tapped);
    EXPECT_EQ(s.Pick().chosenFlavorTypes().items(), (std::vector<FlavorType>{FlavorType::Rose}));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.Bottle(i).IsEnable) << "Bottle" << i << " during the pour";
    EXPECT_EQ(s.world.failureCount(), 0) << s.FirstError();
  }
}

}  // namespace
}  // namespace flavorpick_test
