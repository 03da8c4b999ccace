// Lifecycle order: Awake, OnEnable, Start, Update, OnDisable, OnDestroy.

#include <functional>

#include "EngineTestSupport.h"

namespace engine_test {
namespace {

using Lines = std::vector<std::string>;

// Checks the exact order of lifecycle calls by letting probes write "name:Step" lines into a
// shared journal and comparing them after each action. Taking the journal also empties it, so each
// comparison covers only what happened since the last one, and a take with no comparison discards
// the setup lines. Creation and enabling steps show at once, while Start, Update and the steps of
// destruction need a frame to run. The last test builds its own world instead of using the
// fixture.
class EngineLifecycle : public EngineWorld {};

TEST_F(EngineLifecycle, StagedTreeRunsEveryAwakeBeforeAnyStart) {
  engine::GameObject& root = world.CreateStaged("root");
  engine::GameObject& a = world.CreateStaged("a", &root.transform());
  engine::GameObject& b = world.CreateStaged("b", &root.transform());
  engine::GameObject& a1 = world.CreateStaged("a1", &a.transform());
  // Components added out of hierarchy order: the creation steps still follow the hierarchy.
  AddProbe(b, "b");
  AddProbe(a1, "a1");
  AddProbe(root, "root");
  AddProbe(a, "a");
  Frames(2);
  EXPECT_TRUE(journal.Take().empty()) << "nothing runs while a tree is staged";

  // Attaching runs the steps object by object in pre-order, with each OnEnable right after its own
  // Awake. Here that is root, a, a1, b, although the probes were added as b, a1, root, a.
  world.AttachStaged(root);
  EXPECT_EQ(journal.Take(), (Lines{"root:Awake", "root:OnEnable", "a:Awake", "a:OnEnable", "a1:Awake",
                                   "a1:OnEnable", "b:Awake", "b:OnEnable"}));
  Frames(1);
  Lines frame = journal.Take();
  // Four probes give four Start and four Update lines. The size is asserted first because the
  // iterator range below needs at least four elements.
  ASSERT_EQ(frame.size(), 8u);
  EXPECT_EQ(Lines(frame.begin(), frame.begin() + 4), (Lines{"root:Start", "a:Start", "a1:Start", "b:Start"}));
  // The order among the updates is left open here; only the rule that no Start comes after them is
  // checked.
  for (std::size_t i = 4; i < frame.size(); ++i) EXPECT_NE(frame[i].find(":Update"), std::string::npos);
}

TEST_F(EngineLifecycle, SceneLoadPutsEveryRootInPlaceBeforeTheFirstAwake) {
  engine::GameObject& first = world.CreateStaged("first");
  engine::GameObject& second = world.CreateStaged("second");
  Probe& early = AddProbe(first, "first");
  AddProbe(second, "second");
  engine::Ref<engine::GameObject> seen;
  // The search runs inside the Awake of the first root, when the second root has had no creation
  // step yet, so it succeeds only if both are already in place.
  early.onAwake = [&](Probe&) { seen = world.FindByName("second"); };
  // Both roots go in with one call. Attached one by one, the first Awake would run while the
  // second root was still staged.
  world.AttachStagedAll({&first, &second});
  EXPECT_EQ(seen.get(), &second) << "a creation step can find objects of a later root";
  EXPECT_EQ(journal.Take(), (Lines{"first:Awake", "first:OnEnable", "second:Awake", "second:OnEnable"}));
  Frames(1);
  // The stages also span roots: both Starts come before either Update.
  EXPECT_EQ(journal.Take(), (Lines{"first:Start", "second:Start", "first:Update", "second:Update"}));
}

TEST_F(EngineLifecycle, StartRunsOnceBeforeTheFirstUpdate) {
  Probe& p = AddProbe(Object("o"), "p");
  EXPECT_EQ(journal.Take(), (Lines{"p:Awake", "p:OnEnable"})) << "AddComponent on an active object";
  Frames(3);
  EXPECT_EQ(journal.Take(), (Lines{"p:Start", "p:Update", "p:Update", "p:Update"}));
  EXPECT_EQ(p.updates, 3);
}

TEST_F(EngineLifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  engine::GameObject& host = Object("host");
  Probe& spawner = AddProbe(host, "spawner");
  Frames(1);
  journal.Take();
  spawner.onUpdate = [&](Probe& self) {
    // Cleared so that only one "late" probe is added; otherwise the next frame would add another.
    self.onUpdate = nullptr;
    AddProbe(self.gameObject(), "late");
  };
  Frames(1);
  // The new probe wakes inside AddComponent, in the middle of the update stage, but gets neither
  // Start nor Update in that frame.
  EXPECT_EQ(journal.Take(), (Lines{"spawner:Update", "late:Awake", "late:OnEnable"}));
  Frames(1);
  // The Start of the late probe comes before the Update of the older spawner, because pending
  // Starts run ahead of the whole update stage.
  EXPECT_EQ(journal.Take(), (Lines{"late:Start", "spawner:Update", "late:Update"}));
}

TEST_F(EngineLifecycle, AwakeRunsOnlyWhenFirstActive) {
  engine::GameObject& parent = Object("parent");
  engine::GameObject& child = Object("child", &parent);
  // Switched off before the probe is added, so that AddComponent meets an inactive object and
  // holds back Awake.
  child.SetActive(false);
  Probe& p = AddProbe(child, "c");
  Frames(2);
  EXPECT_TRUE(journal.Take().empty()) << "an inactive object gets no creation step";
  EXPECT_FALSE(p.awoken());

  child.SetActive(true);
  EXPECT_EQ(journal.Take(), (Lines{"c:Awake", "c:OnEnable"}));
  Frames(1);
  EXPECT_EQ(journal.Take(), (Lines{"c:Start", "c:Update"}));

  // Through the parent this time; Awake and Start do not repeat.
  parent.SetActive(false);
  // The child's own flag stays on; the parent alone makes it inactive, and it still gets
  // OnDisable.
  EXPECT_EQ(journal.Take(), (Lines{"c:OnDisable"}));
  parent.SetActive(true);
  EXPECT_EQ(journal.Take(), (Lines{"c:OnEnable"}));
  Frames(1);
  EXPECT_EQ(journal.Take(), (Lines{"c:Update"}));
}

TEST_F(EngineLifecycle, SetActiveReachesTheWholeSubtree) {
  engine::GameObject& root = Object("root");
  engine::GameObject& mid = Object("mid", &root);
  engine::GameObject& leaf = Object("leaf", &mid);
  engine::GameObject& off = Object("off", &mid);
  Probe& pr = AddProbe(root, "root");
  Probe& pm = AddProbe(mid, "mid");
  Probe& pl = AddProbe(leaf, "leaf");
  AddProbe(off, "off");
  // Its probe has already woken, so this logs an OnDisable, which is discarded below. From here on
  // the object is inactive by its own flag, not through its parent.
  off.SetActive(false);
  Frames(1);
  journal.Take();

  mid.SetActive(false);
  // "off" is missing because it was inactive already: only objects whose effective state changes
  // are told.
  EXPECT_EQ(journal.Take(), (Lines{"mid:OnDisable", "leaf:OnDisable"}));
  EXPECT_FALSE(leaf.activeInHierarchy());
  // Turning off an ancestor changes the effective state of the leaf but not its own flag, which is
  // how it comes back later.
  EXPECT_TRUE(leaf.activeSelf());
  Frames(5);
  // One frame before the change and five after it give 6 for the root, while the two probes below
  // stay at 1.
  EXPECT_EQ(pr.updates, 6);
  EXPECT_EQ(pm.updates, 1);
  EXPECT_EQ(pl.updates, 1);
  journal.Take();

  // The object that is inactive itself stays out of it.
  mid.SetActive(true);
  EXPECT_EQ(journal.Take(), (Lines{"mid:OnEnable", "leaf:OnEnable"}));
  Frames(1);
  EXPECT_EQ(pl.updates, 2);
}

TEST_F(EngineLifecycle, DisabledBehaviourGetsNoUpdate) {
  Probe& p = AddProbe(Object("o"), "p");
  p.SetEnabled(false);
  // Awake and OnEnable were delivered by AddComponent, before the behaviour was disabled; only
  // Start is still owed.
  EXPECT_EQ(journal.Take(), (Lines{"p:Awake", "p:OnEnable", "p:OnDisable"}));
  Frames(3);
  EXPECT_TRUE(journal.Take().empty()) << "no Start and no Update while disabled";

  p.SetEnabled(true);
  Frames(2);
  // The owed Start is kept over the three disabled frames and delivered in the first enabled one,
  // just before its Update.
  EXPECT_EQ(journal.Take(), (Lines{"p:OnEnable", "p:Start", "p:Update", "p:Update"}));
  p.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(journal.Take(), (Lines{"p:OnDisable"}));
  EXPECT_EQ(p.updates, 2);
}

// A behaviour that keeps the base Update.
class WithoutUpdate : public engine::Behaviour {};

TEST_F(EngineLifecycle, BehavioursWithoutAnUpdateDropOutAndTheRestKeepTheirOrder) {
  engine::GameObject& o = Object("o");
  AddProbe(o, "first");
  // One behaviour without an Update sits between probes and another follows them on the same
  // object, so taking them out must not reorder their neighbours.
  o.AddComponent<WithoutUpdate>();
  o.AddComponent<SpecialProbe>(journal, "inherited");  // its Update comes from its base class
  o.AddComponent<WithoutUpdate>();
  AddProbe(Object("other"), "last");
  // The first frame also delivers the Starts, so its lines are discarded and two plain update
  // rounds remain to compare.
  Frames(1);
  journal.Take();
  Frames(2);
  EXPECT_EQ(journal.Take(), (Lines{"first:Update", "inherited:Update", "last:Update", "first:Update",
                                   "inherited:Update", "last:Update"}));
}

// The answer is remembered between scene changes: each change must show at once, also right
// after the old answer was asked for.
TEST_F(EngineLifecycle, ActiveInHierarchyFollowsEachChangeAtOnce) {
  engine::GameObject& root = Object("root");
  engine::GameObject& mid = Object("mid", &root);
  engine::GameObject& leaf = Object("leaf", &mid);
  engine::GameObject& off = Object("off");
  off.SetActive(false);
  engine::GameObject& staged = world.CreateStaged("staged");
  engine::GameObject& stagedLeaf = world.CreateStaged("stagedLeaf", &staged.transform());
  // One step of the table: an action and the answers expected for both leaves afterwards. The
  // steps build on each other, so their order matters.
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool leaf, stagedLeaf;
  };
  // The staged leaf stays inactive until its tree is attached, though its own flag is never turned
  // off; from then on it follows "mid" as the other leaf does.
  const Change changes[] = {
      {"as built", [] {}, true, false},
      {"grandparent off", [&] { root.SetActive(false); }, false, false},
      {"grandparent on", [&] { root.SetActive(true); }, true, false},
      {"parent moved under an inactive object", [&] { mid.transform().SetParent(&off.transform()); }, false,
       false},
      {"parent moved to the root", [&] { mid.transform().SetParent(nullptr); }, true, false},
      {"itself off", [&] { leaf.SetActive(false); }, false, false},
      {"itself on", [&] { leaf.SetActive(true); }, true, false},
      {"staged tree placed under the parent", [&] { world.AttachStaged(staged, &mid.transform()); }, true,
       true},
      {"parent off", [&] { mid.SetActive(false); }, false, false},
  };
  for (const Change& c : changes) {
    c.apply();
    EXPECT_EQ(leaf.activeInHierarchy(), c.leaf) << c.what;
    EXPECT_EQ(stagedLeaf.activeInHierarchy(), c.stagedLeaf) << c.what;
    // Asking again after a frame catches an answer that was right at the change but was spoiled by
    // the frame's own work.
    Frames(1);
    EXPECT_EQ(leaf.activeInHierarchy(), c.leaf) << c.what << ", a frame later";
  }
}

TEST_F(EngineLifecycle, DestroyDeliversOnDisableThenOnDestroyAtTheEndOfTheFrame) {
  engine::GameObject& parent = Object("parent");
  AddProbe(parent, "parent");
  AddProbe(Object("child", &parent), "child");
  Frames(1);
  journal.Take();

  world.Destroy(&parent);
  EXPECT_TRUE(journal.Take().empty()) << "destruction waits for the end of the frame";
  Frames(1);
  // Both objects still update in this frame. Then the whole subtree is disabled before any of it
  // gets OnDestroy, the parent first in each round.
  EXPECT_EQ(journal.Take(), (Lines{"parent:Update", "child:Update", "parent:OnDisable", "child:OnDisable",
                                   "parent:OnDestroy", "child:OnDestroy"}));
}

// The object is inactive before the probe is added, so Awake never ran and there is nothing for
// OnDisable or OnDestroy to undo.
TEST_F(EngineLifecycle, NeverAwokenComponentGetsNoOnDestroy) {
  engine::GameObject& o = Object("o");
  o.SetActive(false);
  AddProbe(o, "p");
  world.Destroy(&o);
  Frames(1);
  EXPECT_TRUE(journal.Take().empty());
}

}  // namespace
}  // namespace engine_test

namespace {

// A behaviour destroyed in its own creation step (a discarded duplicate) must not start.
struct DestroysItselfInAwake : engine::Behaviour {
  // Static, because the component is gone by the time the test reads the count. It outlives each
  // world, so the test resets it first.
  inline static int starts = 0;
  void Awake() override { engine::Destroy(engine::Ref<DestroysItselfInAwake>(this)); }
  void Start() override { ++starts; }
};

TEST(EngineLifecycleDestroyed, ComponentDestroyedInAwakeNeverStarts) {
  engine::World world;
  DestroysItselfInAwake::starts = 0;
  engine::GameObject& root = world.CreateStaged("Root");
  root.AddComponent<DestroysItselfInAwake>();
  // Awake runs here and asks for the destruction, which takes effect only at the end of a frame.
  // The step below therefore reaches the start stage with the component still present and has to
  // pass over it.
  world.AttachStaged(root);
  world.Step(1.0 / 60);
  EXPECT_EQ(DestroysItselfInAwake::starts, 0);
  EXPECT_FALSE(root.GetComponent<DestroysItselfInAwake>());
}

}  // namespace
