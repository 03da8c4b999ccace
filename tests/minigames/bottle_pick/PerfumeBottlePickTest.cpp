// The bottle pick: one button per bottle kind in the enumeration's order, the first bottle, swaps
// and presses during a swap, the complete button's binding, and what is published on completion.

#include <optional>
#include <vector>

#include "interface/PanelTestSupport.h"
#include "interface/PickedMark.h"
#include "level/DataStore.h"
#include "minigames/bottle_pick/PerfumeBottleUIItem.h"
#include "minigames/bottle_pick/PerfumeBottleUIPicker.h"
#include "minigames/spraying/Perfume.h"
#include "scene/CameraManager.h"

namespace panels_test {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;
using game::BottleType;
using game::PerfumeBottleUIPicker;

// The fixture loads a scene, presses its buttons through Click, steps it frame by frame, and reads
// the outcome from the picker, the scene's root objects and the DataStore. A press on a kind makes
// or swaps the bottle at the root; a press on the complete button publishes that bottle and calls
// the callback given to Play. Many tests look one frame before a fade or shrink ends and again on
// the frame that ends it, so they depend on exact frame counts.
class BottlePick : public PanelWorld {
 protected:
  BottlePick() {
    Load("scenes/BottlePick");
    Frames(1);
  }
  PerfumeBottleUIPicker& picker() { return Get<PerfumeBottleUIPicker>("Picker"); }
  engine::CanvasGroup& panelGroup() { return Get<engine::CanvasGroup>("BottlePickCanvas"); }
  engine::CanvasGroup& completeGroup() { return Get<engine::CanvasGroup>("Complete"); }
  engine::Button& completeButton() { return Get<engine::Button>("Complete"); }
  void Play() {
    // Counts the calls instead of setting a flag, so a second finish would show as 2.
    picker().Play([this] { ++finishes; });
  }
  // Presses the panel button of `kind` (the buttons are in the enumeration's order).
  bool Press(BottleType kind) { return Click(*picker().elements()[static_cast<int>(kind)]); }
  // The result tells whether the button took the click, not whether the picker acted on it: with
  // the button outside the panel, a second press returns true while `finishes` stays at 1.
  bool PressComplete() { return Click(Object("Complete")); }
  // The bottle of that kind standing at the top of the scene, if any.
  Ref<GameObject> Bottle(const char* name) {
    // Only root objects are searched, so a bottle parented elsewhere counts as absent. The Ref
    // returned turns false once the bottle is destroyed, and the tests hold on to it to see
    // exactly that.
    for (GameObject* root : world.roots())
      if (root->name() == name && root->IsAlive()) return Ref<GameObject>(root);
    return {};
  }
  int BottleCount() {
    int n = 0;
    // Two bottles of the same kind count as 2, which Bottle() would hide by returning the first. A
    // new kind has to be added to this list or its bottles go uncounted.
    for (const char* name : {"Aurevo", "MarivelNo5", "MissVelmira", "Perfume35"})
      for (GameObject* root : world.roots()) n += root->name() == name;
    return n;
  }
  Ref<game::Perfume> Published() { return game::DataStore::Instance->PerfumeData.Perfume; }
  int finishes = 0;
};

TEST_F(BottlePick, PlayShowsOneButtonPerKindInTheEnumerationsOrderAndNoBottle) {
  EXPECT_FLOAT_EQ(completeGroup().alpha, 0) << "the complete button is invisible from creation";
  Play();
  EXPECT_TRUE(Get<engine::Canvas>("BottlePickCanvas").enabled()) << "the panel fades in";
  EXPECT_EQ(game::CameraManager::Instance->lastWaypoint(), game::Waypoint::WomanArm);

  const std::vector<std::pair<BottleType, std::string>> expected = {{BottleType::Aurevo, "aurevo"},
                                                                    {BottleType::MarivelNo5, "marivel"},
                                                                    {BottleType::MissVelmira, "missvelmira"},
                                                                    {BottleType::Perfume35, "perfume35"}};
  // Fatal on purpose of the loop below, which indexes entries 0 to 3 and must not run on a shorter
  // list.
  ASSERT_EQ(picker().elements().Count(), 4);
  Ref<engine::Transform> container = Object("Elements").transform();
  // One index serves for the picker's list, the sibling order on screen and the expected kind, so
  // a button out of place in any of them fails.
  for (int i = 0; i < 4; ++i) {
    GameObject& element = *picker().elements()[i];
    SCOPED_TRACE(expected[i].second);
    EXPECT_EQ(element.transform().parent(), container.get());
    EXPECT_EQ(element.transform().GetSiblingIndex(), i);
    EXPECT_EQ(element.GetComponent<game::PerfumeBottleUIItem>()->PerfumeBottleSo->BottleType,
              expected[i].first);
    EXPECT_EQ(element.GetComponent<engine::Image>()->sprite->image, expected[i].second);
    EXPECT_EQ(element.GetComponent<engine::Button>()->onClick.RuntimeCount(), 1u);
  }
  // Waits well past the press-free start, so a bottle made late by a delayed step would be caught
  // too.
  Frames(60);
  EXPECT_EQ(BottleCount(), 0) << "no bottle until the first press";
  EXPECT_FALSE(picker().liveBottle());
  EXPECT_EQ(LightPulses(), 0);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(BottlePick, TheFogFadesInTwoTenthsOfASecondAfterPlay) {
  auto& fog = Get<engine::SpriteRenderer>("Fog");
  Play();
  // Twelve frames make 0.2 s, so a frame is 1/60 s: the alpha is still 0 at frame 12 and has moved
  // by frame 13.
  Frames(12);
  EXPECT_FLOAT_EQ(fog.color.a, 0) << "the fade starts at 0.2 s";
  Frames(1);
  EXPECT_GT(fog.color.a, 0);
  Frames(60);
  EXPECT_FLOAT_EQ(fog.color.a, 1);
}

TEST_F(BottlePick, PlayingAgainReplacesTheButtons) {
  Play();
  // The Refs are copied because the second Play replaces the picker's own list. After one frame
  // the old buttons must be gone, leaving 4 children in the container and not 8.
  std::vector<Ref<GameObject>> old(picker().elements().begin(), picker().elements().end());
  Play();
  Frames(1);
  for (auto& element : old) EXPECT_FALSE(element);
  EXPECT_EQ(picker().elements().Count(), 4);
  EXPECT_EQ(Object("Elements").transform().childCount(), 4);
}

TEST_F(BottlePick, TheFirstPressCreatesTheBottleAtOnceAndGrowsItWhileTheCompleteButtonFadesIn) {
  Play();
  Frames(kFadeFrames);
  ASSERT_TRUE(Press(BottleType::MissVelmira));
  EXPECT_EQ(LightPulses(), 1);
  Ref<GameObject> bottle = Bottle("MissVelmira");
  ASSERT_TRUE(bottle) << "created at once, at the top of the scene";
  EXPECT_EQ(bottle->transform().parent(), nullptr);
  EXPECT_EQ(bottle->transform().position(), (Vec3{0.2f, 1, 0}));
  EXPECT_EQ(bottle->transform().localScale(), (Vec3{0, 0, 0}));
  EXPECT_EQ(picker().liveBottleType(), BottleType::MissVelmira);
  EXPECT_EQ(completeButton().onClick.RuntimeCount(), 1u);

  // One frame short of the end, the height is past 1.5 of its final 2 but not there yet; the next
  // frame must land exactly on the record's scale, together with the button's full alpha.
  Frames(kFadeFrames - 1);
  EXPECT_GT(bottle->transform().localScale().y, 1.5f);
  EXPECT_LT(bottle->transform().localScale().y, 2.0f);
  EXPECT_LT(completeGroup().alpha, 1);
  Frames(1);
  EXPECT_EQ(bottle->transform().localScale(), (Vec3{1, 2, 1})) << "the record's full scale";
  EXPECT_FLOAT_EQ(completeGroup().alpha, 1);
  EXPECT_EQ(BottleCount(), 1);
}

TEST_F(BottlePick, PressingTheStandingKindDoesNothing) {
  Play();
  Frames(kFadeFrames);
  Press(BottleType::Aurevo);
  Frames(5);
  // No frame runs between this reading and the comparison, so any difference would come from the
  // press itself, such as a grow restarted from zero or jumped to its end.
  Vec3 growing = Bottle("Aurevo")->transform().localScale();
  Press(BottleType::Aurevo);
  EXPECT_EQ(LightPulses(), 1) << "no pulse";
  EXPECT_EQ(Bottle("Aurevo")->transform().localScale(), growing) << "no animation";
  Frames(kFadeFrames);
  Press(BottleType::Aurevo);
  // Runs one frame longer than a shrink, so a swap started by mistake would have replaced or
  // removed the bottle by now.
  Frames(kShrinkFrames + 1);
  EXPECT_EQ(LightPulses(), 1);
  EXPECT_EQ(Bottle("Aurevo")->transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(BottleCount(), 1);
}

TEST_F(BottlePick, AnotherKindShrinksTheStandingBottleThenGrowsTheNewOne) {
  Play();
  Frames(kFadeFrames);
  Press(BottleType::Aurevo);
  Frames(kFadeFrames);
  Ref<GameObject> aurevo = Bottle("Aurevo");

  Press(BottleType::MarivelNo5);
  EXPECT_EQ(LightPulses(), 2);
  EXPECT_TRUE(picker().swapPending());
  EXPECT_EQ(picker().liveBottleType(), BottleType::Aurevo) << "the kind standing, until the new one is made";
  // One frame before the end the old bottle is still visible and the new one does not exist. The
  // next frame destroys the first and creates the second, so the two kinds never share the scene
  // here.
  Frames(kShrinkFrames - 1);
  EXPECT_GT(aurevo->transform().localScale().x, 0);
  EXPECT_FALSE(Bottle("MarivelNo5"));
  Frames(1);
  EXPECT_FALSE(aurevo) << "destroyed when its 0.25 s shrink ended";
  Ref<GameObject> marivel = Bottle("MarivelNo5");
  ASSERT_TRUE(marivel);
  EXPECT_FALSE(picker().swapPending());
  EXPECT_EQ(picker().liveBottleType(), BottleType::MarivelNo5);
  EXPECT_EQ(completeButton().onClick.RuntimeCount(), 1u) << "re-bound, never more than one handler";
  Frames(kFadeFrames - 1);
  EXPECT_LT(marivel->transform().localScale().x, 0.6f);
  Frames(1);
  EXPECT_EQ(marivel->transform().localScale(), (Vec3{0.6f, 0.6f, 0.6f}));
  EXPECT_EQ(BottleCount(), 1);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

// A mark on each button, as the shipped button carries: it shows on the button of the bottle
// standing, moves with each swap once the new bottle stands, and grows that button.
TEST_F(BottlePick, TheMarkFollowsTheBottleStanding) {
  Play();
  std::vector<game::PickedMark*> marks;
  for (int i = 0; i < picker().elements().Count(); ++i) {
    GameObject& button = *picker().elements()[i];
    // The marks can only be added after Play, since that is what creates the buttons.
    auto& mark = button.AddComponent<game::PickedMark>();
    mark.Mark = world.CreateObject("Mark", &button.transform()).transform();
    marks.push_back(&mark);
  }
  // Returns the indexes of all visible marks, so comparing with a list of one also proves that no
  // other button is marked.
  auto shown = [&] {
    std::vector<int> out;
    for (std::size_t i = 0; i < marks.size(); ++i)
      if (marks[i]->Mark->gameObject().activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  };
  Frames(kFadeFrames);
  EXPECT_EQ(shown(), std::vector<int>{}) << "no bottle yet";
  Press(BottleType::Aurevo);
  Frames(kFadeFrames);
  EXPECT_EQ(shown(), std::vector<int>{0});
  EXPECT_FLOAT_EQ(marks[0]->transform().localScale().x, marks[0]->PickedScale);
  Press(BottleType::MissVelmira);
  Frames(1);
  EXPECT_EQ(shown(), std::vector<int>{0}) << "the old bottle stands while it shrinks";
  // Long enough for the rest of the shrink and the whole grow that follows it. Index 2 is
  // MissVelmira, and button 0 must be back at scale 1.
  Frames(kShrinkFrames + kFadeFrames);
  EXPECT_EQ(shown(), std::vector<int>{2});
  EXPECT_FLOAT_EQ(marks[0]->transform().localScale().x, 1);
  EXPECT_FLOAT_EQ(marks[2]->transform().localScale().x, marks[2]->PickedScale);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(BottlePick, APressDuringAShrinkFinishesThatSwapFirstThenSwapsOn) {
  Play();
  Frames(kFadeFrames);
  Press(BottleType::Aurevo);
  Frames(kFadeFrames);
  Ref<GameObject> aurevo = Bottle("Aurevo");
  Press(BottleType::MarivelNo5);
  Frames(5);

  // Aurevo is only 5 frames into its shrink. The press ends that swap on the spot, with MarivelNo5
  // created at its full 0.6, then starts a new one in which MarivelNo5 shrinks to make room for
  // Perfume35.
  Press(BottleType::Perfume35);
  EXPECT_EQ(LightPulses(), 3);
  Ref<GameObject> marivel = Bottle("MarivelNo5");
  ASSERT_TRUE(marivel) << "the kind chosen before is created at once";
  EXPECT_EQ(picker().liveBottleType(), BottleType::MarivelNo5);
  EXPECT_EQ(marivel->transform().localScale(), (Vec3{0.6f, 0.6f, 0.6f})) << "its grow completed";
  EXPECT_TRUE(picker().swapPending()) << "and it shrinks in turn";
  Frames(1);
  EXPECT_FALSE(aurevo) << "the old bottle is gone";
  EXPECT_LT(marivel->transform().localScale().x, 0.6f);
  // With the frame above this makes a whole shrink counted from the last press, so MarivelNo5 gets
  // its full shrink time and not what was left of Aurevo's.
  Frames(kShrinkFrames - 1);
  EXPECT_FALSE(marivel);
  Ref<GameObject> perfume35 = Bottle("Perfume35");
  ASSERT_TRUE(perfume35);
  Frames(kFadeFrames);
  EXPECT_EQ(perfume35->transform().localScale(), (Vec3{0.4f, 0.4f, 0.4f}));
  EXPECT_EQ(BottleCount(), 1);
  EXPECT_EQ(completeButton().onClick.RuntimeCount(), 1u);
}

TEST_F(BottlePick, PressingTheShrinkingKindAgainDoesNothingAndTheSwapGoesOn) {
  Play();
  Frames(kFadeFrames);
  Press(BottleType::Aurevo);
  Frames(kFadeFrames);
  Press(BottleType::MarivelNo5);
  Frames(5);
  // Aurevo is still the live kind while it shrinks, so this counts as pressing the standing kind:
  // no third pulse, and the swap is neither cancelled nor restarted.
  Press(BottleType::Aurevo);
  EXPECT_EQ(LightPulses(), 2);
  EXPECT_TRUE(picker().swapPending());
  // Together with the 5 frames above this is exactly one shrink since MarivelNo5 was pressed, so
  // the swap must end at its original time.
  Frames(kShrinkFrames - 5);
  EXPECT_FALSE(Bottle("Aurevo"));
  EXPECT_TRUE(Bottle("MarivelNo5"));
  EXPECT_EQ(BottleCount(), 1);
}

TEST_F(BottlePick, CompletePublishesTheStandingBottleHidesThePanelAndFinishesOnce) {
  Play();
  Frames(kFadeFrames);
  Press(BottleType::Aurevo);
  Frames(3);  // during the grow: the bottle stays, so the press is taken
  ASSERT_TRUE(PressComplete());
  Ref<GameObject> aurevo = Bottle("Aurevo");
  ASSERT_TRUE(Published());
  // Compares addresses: what is published is the very object standing in the scene, not a copy of
  // it.
  EXPECT_EQ(&Published()->gameObject(), aurevo.get());
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(panelGroup().interactable) << "the panel stops taking presses at once";
  // Both buttons sit under the panel's group, which is no longer interactable, so the clicks are
  // refused before they reach the picker.
  EXPECT_FALSE(Press(BottleType::MarivelNo5));
  EXPECT_FALSE(PressComplete());
  Frames(kFadeFrames);
  EXPECT_FALSE(Get<engine::Canvas>("BottlePickCanvas").enabled());
  EXPECT_EQ(aurevo->transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f})) << "it stays, at full scale";
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

// The bottle recorded as live during a shrink is about to be destroyed: a complete press then is
// not taken, and the one after the swap publishes the bottle that stays.
TEST_F(BottlePick, ACompletePressDuringAShrinkIsNotTaken) {
  Play();
  Frames(kFadeFrames);
  Press(BottleType::Aurevo);
  Frames(kFadeFrames);
  Press(BottleType::MissVelmira);
  Frames(5);
  // The result is left unchecked; what matters is that nothing is published, `finishes` stays at 0
  // and the panel still takes presses, so the player can complete after the swap.
  PressComplete();
  EXPECT_EQ(finishes, 0);
  EXPECT_FALSE(Published());
  EXPECT_TRUE(panelGroup().interactable) << "the panel stays up";
  Frames(kShrinkFrames - 5);
  ASSERT_TRUE(PressComplete());
  EXPECT_EQ(finishes, 1);
  Frames(kFadeFrames);
  // Read only after more frames, because a published bottle that was then destroyed would leave an
  // empty Ref.
  ASSERT_TRUE(Published()) << "a bottle that stays in the scene";
  EXPECT_EQ(Published()->gameObject().name(), "MissVelmira");
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(BottlePick, ACompleteButtonOutsideThePanelFinishesOnlyOnce) {
  // Out of the panel, the button is no longer blocked when the panel's group stops being
  // interactable, so only the picker's own handling keeps the second press from finishing again.
  Object("Complete").transform().SetParent(nullptr);
  Play();
  Press(BottleType::Aurevo);
  ASSERT_TRUE(PressComplete());
  ASSERT_TRUE(PressComplete()) << "the button itself still takes presses";
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(&Published()->gameObject(), Bottle("Aurevo").get());
}

TEST_F(BottlePick, AButtonTemplateWithoutAnImageYieldsButtonsThatDoNothing) {
  // Has to be set before Play, which builds the buttons from this template.
  picker().ElementPrefab = library.LoadTemplate("prefabs/BottleButtonWithoutImage");
  Play();
  ASSERT_EQ(picker().elements().Count(), 4);
  for (auto& element : picker().elements())
    EXPECT_EQ(element->GetComponent<engine::Button>()->onClick.RuntimeCount(), 0u);
  // The button exists but has no handler, so pressing it must bring neither a bottle nor a pulse,
  // and no failure is recorded in the world.
  Press(BottleType::Aurevo);
  Frames(kFadeFrames);
  EXPECT_EQ(BottleCount(), 0);
  EXPECT_EQ(LightPulses(), 0);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

// The bottle stands at the scene root, outside the level's copy that holds the picker: it must
// go with the picker, confirmed or not, or every level would leave its bottle behind.
class BottleOwnership : public BottlePick, public ::testing::WithParamInterface<bool> {};

TEST_P(BottleOwnership, TheStandingBottleGoesWithThePicker) {
  const bool confirmed = GetParam();
  Play();
  Press(BottleType::Perfume35);
  if (confirmed) PressComplete();
  Ref<GameObject> bottle = Bottle("Perfume35");
  ASSERT_TRUE(bottle);
  Frames(60);
  EXPECT_TRUE(bottle) << "it stands as long as the picker lives";
  EXPECT_EQ(static_cast<bool>(Published()), confirmed);
  // The bottle is a root object, not a child of the picker's, so destroying the picker does not
  // take it along through the hierarchy; the picker's own end has to remove it.
  world.Destroy(&picker().gameObject());
  Frames(1);
  EXPECT_FALSE(bottle);
  // Holds in both runs: unconfirmed, nothing was ever published; confirmed, the published Ref must
  // not outlive the bottle.
  EXPECT_FALSE(Published());
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

INSTANTIATE_TEST_SUITE_P(Confirmation, BottleOwnership, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Confirmed" : "Unconfirmed"; });

}  // namespace
}  // namespace panels_test
