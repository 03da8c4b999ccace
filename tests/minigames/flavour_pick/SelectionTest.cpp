// The flavour pick's creation: which four flavours the bottles get and how each bottle shows its
// flavour, the funnel put out of sight, and content that breaks the pick's rules.

#include <map>
#include <set>

#include "engine/fluid/FluidParticleRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "minigames/flavour_pick/FlavorPickTestSupport.h"
#include "scene/EmitterController.h"
#include "scene/EnvironmentController.h"

namespace flavorpick_test {
namespace {

using game::FlavorBottleItem;
using game::FlavorBottleManager;
using game::FlavorType;

// The flavour pick on its own, without a level: an environment with its funnel, and copies of
// the flavour-pick template (four bottles over the six flavours of records/flavors/Flavors:
// Cactus and Peanut allergic; Citrus, Rose, Peach and Wood normal).
class Selection : public FlavorWorld {
 protected:
  // The funnel stands at a known place before a pick is made, because a pick's creation moves and
  // hides the object held in the environment controller's Funnel field.
  Selection() {
    engine::GameObject& environment = world.CreateObject("Environment");
    funnel = &world.CreateObject("Funnel", &environment.transform());
    funnel->transform().SetLocalPosition(kFunnelPlace);
    environment.AddComponent<game::EnvironmentController>().Funnel = engine::Ref<engine::GameObject>(funnel);
  }

  // Makes a copy of the template whose creation step has already run on return, so a test can read
  // the bottles without running a frame. A test that needs known draws must script or seed the
  // random source before the call.
  FlavorBottleManager& Create() {
    engine::Ref<engine::GameObject> root = library.Instantiate(*library.LoadTemplate("prefabs/FlavorPick"));
    return *root->GetComponent<FlavorBottleManager>();
  }
  // Lists the flavours in bottle order. A bottle without a record gives -1 and keeps its place in
  // the list, so a missing flavour shows as a mismatch at that index instead of a null read.
  static std::vector<FlavorType> Flavors(const FlavorBottleManager& pick) {
    std::vector<FlavorType> out;
    for (const auto& bottle : pick.flavorBottleItems())
      out.push_back(bottle->FlavorBottleSo ? bottle->FlavorBottleSo->FlavorType
                                           : static_cast<FlavorType>(-1));
    return out;
  }

  // A flavour pick made in code, for record lists and bottle counts that the template lacks.
  FlavorBottleManager& Build(const std::vector<std::pair<FlavorType, bool>>& flavors, int bottles) {
    auto list = engine::MakeShared<game::FlavorBottleListSo>();
    for (auto [type, allergic] : flavors) {
      auto so = engine::MakeShared<game::FlavorBottleSo>();
      so->FlavorType = type;
      so->IsAllergic = allergic;
      list->FlavorBottleSos.Add(so);
    }
    // The object and its children stay staged while they are filled, so that the record list, the
    // bottles and their renderers are in place when the creation step runs.
    engine::GameObject& root = world.CreateStaged("CodePick");
    auto& pick = root.AddComponent<FlavorBottleManager>();
    pick.FlavorBottleListSo = list;
    for (int i = 0; i < bottles; ++i) {
      engine::GameObject& b = world.CreateStaged("Bottle" + std::to_string(i), &root.transform());
      b.AddComponent<engine::Rigidbody>();
      auto& item = b.AddComponent<FlavorBottleItem>();
      item.Label = b.AddComponent<engine::MeshRenderer>();
      engine::GameObject& stopper = world.CreateStaged("Stopper", &b.transform());
      item.Stopper = stopper.AddComponent<engine::MeshRenderer>();
      engine::GameObject& emitter = world.CreateStaged("Emitter", &b.transform());
      emitter.AddComponent<engine::FluidParticleRenderer>();
      emitter.AddComponent<game::EmitterController>();
    }
    // Must come last: attaching the finished tree lets the pick's creation step run, and callers
    // read the failure count as soon as this returns.
    world.AttachStaged(root);
    return pick;
  }

  // A place off the origin, so a raise relative to it (to y 2.2) can be told from a move to a
  // fixed height of 1.
  static constexpr engine::Vec3 kFunnelPlace{0, 1.2f, 0.5f};
  engine::GameObject* funnel = nullptr;
};

TEST_F(Selection, ScriptedDrawsGiveOneAllergicFlavourAndThreeOfTheRestInShuffledOrder) {
  // Draws: the allergic pick (of Cactus, Peanut); the shuffle of the five others, of which the
  // first three are taken; the shuffle of the four. A shuffle draws k in [0, n) for n = size..2
  // and swaps k with n - 1.
  struct Case {
    const char* name;
    Draws draws;
    std::vector<FlavorType> bottles;
  };
  // Third case traced: draw 1 takes Peanut and leaves Cactus, Citrus, Rose, Peach, Wood. Four
  // swaps with the front turn these into Citrus, Rose, Peach, Wood, Cactus, and the first three
  // are kept. Peanut is appended, and the last three zeros turn Citrus, Rose, Peach, Peanut into
  // Rose, Peach, Peanut, Citrus.
  const Case cases[] = {
      {"nothing moves: Cactus, then Peanut Citrus Rose",
       {0, 4, 3, 2, 1, 3, 2, 1},
       {FlavorType::Peanut, FlavorType::Citrus, FlavorType::Rose, FlavorType::Cactus}},
      {"Cactus, then the others partly reversed",
       {0, 0, 0, 0, 0, 3, 2, 1},
       {FlavorType::Citrus, FlavorType::Rose, FlavorType::Peach, FlavorType::Cactus}},
      {"Peanut, and every swap with the front",
       {1, 0, 0, 0, 0, 0, 0, 0},
       {FlavorType::Rose, FlavorType::Peach, FlavorType::Peanut, FlavorType::Citrus}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ScriptedRandom& scripted = Script(c.draws);
    FlavorBottleManager& pick = Create();
    // One draw for the allergic pick, four for the shuffle of five (n = 5 to 2) and three for the
    // shuffle of four: 1 + 4 + 3 = 8.
    EXPECT_EQ(scripted.Draws(), 8);
    EXPECT_EQ(scripted.Remaining(), 0u);
    EXPECT_EQ(Flavors(pick), c.bottles) << "bottles in hierarchy order";
    Unscript();
  }
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Selection, EachBottleShowsItsFlavourByLabelStopperAndLiquidColour) {
  // With two allergic and two normal flavours among the four, both branches of the stopper check
  // below are taken.
  Script(kTwoAllergicDraws);  // Peanut, Citrus, Rose, Cactus
  FlavorBottleManager& pick = Create();
  Unscript();
  ASSERT_EQ(pick.flavorBottleItems().Count(), 4);
  int allergic = 0;
  for (const auto& bottle : pick.flavorBottleItems()) {
    const game::FlavorBottleSo& so = *bottle->FlavorBottleSo;
    SCOPED_TRACE(so.name);
    EXPECT_EQ(bottle->FlavorBottleSo, pick.FlavorBottleListSo->GetFlavorSo(so.FlavorType))
        << "the list's own record";
    EXPECT_EQ(bottle->Label->material, so.Label);
    EXPECT_EQ(bottle->Stopper->material, so.IsAllergic ? bottle->AllergicStopper : bottle->NormalStopper);
    // If both materials were the same, the stopper check above would pass whichever one a bottle
    // had.
    EXPECT_NE(bottle->AllergicStopper, bottle->NormalStopper) << "the fixture tells them apart";
    auto renderer = bottle->emitterController()->GetComponent<engine::FluidParticleRenderer>();
    EXPECT_EQ(renderer->particleColor, so.Color);
    EXPECT_FALSE(bottle->IsEnable) << "no bottle takes taps before the flavour pick is played";
    allergic += so.IsAllergic;
  }
  EXPECT_EQ(allergic, 2);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Selection, OverManyLevelsTheFourAreAlwaysDifferentWithAnAllergicOneAndAnyFlavourCanComeUp) {
  std::map<FlavorType, int> seen;
  int twoAllergic = 0;
  std::set<int> allergicPlaces;
  // Fixed seeds make the same 300 picks on each run, so the checks on spread after the loop cannot
  // pass or fail by chance from run to run.
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    world.SeedRandom(seed);
    FlavorBottleManager& pick = Create();
    std::set<FlavorType> distinct;
    int allergic = 0;
    for (int i = 0; i < pick.flavorBottleItems().Count(); ++i) {
      const auto& so = pick.flavorBottleItems()[i]->FlavorBottleSo;
      ASSERT_TRUE(so) << "seed " << seed << ": bottle " << i << " has no flavour";
      distinct.insert(so->FlavorType);
      ++seen[so->FlavorType];
      if (so->IsAllergic) {
        ++allergic;
        allergicPlaces.insert(i);
      }
    }
    ASSERT_EQ(distinct.size(), 4u) << "seed " << seed;
    ASSERT_GE(allergic, 1) << "seed " << seed;
    twoAllergic += allergic == 2;
    world.DestroyImmediate(pick.gameObject());
  }
  EXPECT_EQ(seen.size(), 6u) << "every flavour of the list comes up";
  EXPECT_GT(twoAllergic, 0) << "both allergic flavours may come together";
  // The second allergic flavour is one of five others, of which three are taken, so it joins in
  // about 3 of 5 picks: near 180 of 300, far from both limits.
  EXPECT_LT(twoAllergic, 300) << "but not always";
  EXPECT_EQ(allergicPlaces.size(), 4u) << "an allergic flavour can be on any bottle";
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Selection, TheFunnelIsRaisedOneUnitAndHiddenOnCreation) {
  Create();
  EXPECT_TRUE(Near(funnel->transform().localPosition(), kFunnelPlace + engine::Vec3{0, 1, 0}, 1e-6f));
  EXPECT_FALSE(funnel->activeSelf());
}

TEST_F(Selection, ContentThatBreaksThePicksRulesFailsLoudlyAndTheGameRunsOn) {
  using F = FlavorType;
  struct Case {
    const char* name;
    std::vector<std::pair<FlavorType, bool>> flavors;
    int bottles;
  };
  // The rules broken in turn are at least one allergic flavour, three other flavours beside it,
  // and four bottles. With three flavours, taking the allergic one leaves two for three places.
  const Case cases[] = {
      {"no allergic flavour", {{F::Cactus, false}, {F::Rose, false}, {F::Wood, false}, {F::Peach, false}}, 4},
      {"three flavours only", {{F::Cactus, true}, {F::Rose, false}, {F::Wood, false}}, 4},
      {"three bottles only", {{F::Cactus, true}, {F::Rose, false}, {F::Wood, false}, {F::Peach, false}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = world.failureCount();
    FlavorBottleManager& pick = Build(c.flavors, c.bottles);
    EXPECT_EQ(world.failureCount(), before + 1) << "the creation step fails and is reported";
    Frames(2);
    world.DestroyImmediate(pick.gameObject());
  }
  // Well-formed content still works in the same world.
  FlavorBottleManager& pick =
      Build({{F::Cactus, true}, {F::Rose, false}, {F::Wood, false}, {F::Peach, false}}, 4);
  // A set ignores the shuffled order. With just four records, the one allergic flavour and the
  // three others must all be used.
  std::set<FlavorType> all;
  for (auto& so : Flavors(pick)) all.insert(so);
  EXPECT_EQ(all, (std::set<FlavorType>{F::Cactus, F::Rose, F::Wood, F::Peach}));
}

}  // namespace
}  // namespace flavorpick_test
