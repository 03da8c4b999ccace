// Ref<T> liveness, destruction, and the hierarchy-order lookups.

#include "EngineTestSupport.h"

namespace engine_test {
namespace {

using engine::GameObject;
using engine::Ref;

// Follows handles and searches through destruction and other scene changes. The first fixture
// shows that Destroy only marks its target: handles stay live through the rest of the frame and
// then compare equal to null and throw when used. The second builds a small tree, partly inactive,
// and checks which component or object each search returns and in what order. Searches go by
// hierarchy order and skip inactive objects unless told otherwise.
class EngineLiveness : public EngineWorld {};

TEST_F(EngineLiveness, RefStaysLiveUntilTheEndOfTheFrameOfDestroy) {
  GameObject& victim = Object("victim");
  Ref<Probe> probe = &AddProbe(victim, "v");
  Ref<GameObject> ref = &victim;
  Probe& killer = AddProbe(Object("killer"), "k");
  Frames(1);

  // Destroyed in Update; later stages of the same frame still see it live.
  std::vector<bool> seenLive;
  // Records what a stage after Update sees. The hook is added after the first frame, so the single
  // frame below leaves exactly one entry.
  world.AddStageHook(engine::FrameStage::Render, [&] { seenLive.push_back(static_cast<bool>(ref)); });
  killer.onUpdate = [&](Probe& self) {
    // Cleared so that the killer acts in one frame only.
    self.onUpdate = nullptr;
    world.Destroy(ref);
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref->name(), "victim");
  };
  Frames(1);
  EXPECT_EQ(seenLive, std::vector<bool>{true});
  EXPECT_FALSE(ref);
  // The component's handle dies with its object, though only the object was passed to Destroy.
  EXPECT_FALSE(probe);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_EQ(ref.get(), nullptr);
  // Using a dead handle throws an engine error instead of touching freed memory; get() above
  // returns null without throwing.
  EXPECT_THROW((void)ref->name(), engine::NullReferenceError);
  EXPECT_THROW((void)*probe, engine::NullReferenceError);
  EXPECT_TRUE(ref == ref) << "a dead handle still equals itself";
}

TEST_F(EngineLiveness, EmptyRefIsDeadAndThrows) {
  Ref<GameObject> empty;
  EXPECT_FALSE(empty);
  EXPECT_TRUE(empty == nullptr);
  EXPECT_THROW((void)empty->name(), engine::NullReferenceError);
}

TEST_F(EngineLiveness, DestroyingAParentKillsItsSubtree) {
  GameObject& parent = Object("parent");
  GameObject& child = Object("child", &parent);
  Ref<GameObject> grandchild = &Object("grandchild", &child);
  Ref<GameObject> childRef = &child;
  // The Transform is tracked too, since it belongs to the object and must go with it.
  Ref<engine::Transform> childTransform = &child.transform();
  Ref<GameObject> sibling = &Object("sibling");
  engine::Destroy(Ref<GameObject>(&parent));
  Frames(1);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandchild);
  EXPECT_FALSE(childTransform);
  EXPECT_TRUE(sibling);
  // The parent has left the list of roots, and its children have not been moved up to take its
  // place.
  EXPECT_EQ(world.roots(), std::vector<GameObject*>{sibling.get()});
  EXPECT_FALSE(world.FindByName("grandchild"));
}

TEST_F(EngineLiveness, DestroyingOneComponentLeavesTheRest) {
  GameObject& o = Object("o");
  Ref<Probe> first = &AddProbe(o, "first");
  Ref<Probe> second = &AddProbe(o, "second");
  Frames(1);
  journal.Take();
  engine::Destroy(first);
  Frames(1);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  // With the first probe gone, the lookup by type moves on to the next match on the same object.
  EXPECT_EQ(o.GetComponent<Probe>(), second);
  EXPECT_EQ(o.components().size(), 2u) << "Transform and the second probe";
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"first:Update", "second:Update", "first:OnDisable",
                                                      "first:OnDestroy"}));
  Frames(1);
  // Frames one, two and three each updated the second probe; removing its neighbour cost it no
  // update.
  EXPECT_EQ(second->updates, 3);
}

// The request is answered with a logged error, and the object lives on with its Transform.
TEST_F(EngineLiveness, DestroyingTheTransformIsRefused) {
  GameObject& o = Object("o");
  world.Destroy(&o.transform());
  Frames(1);
  EXPECT_TRUE(Ref<GameObject>(&o));
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "Transform"), 1);
}

// Creation order differs from hierarchy order on purpose:
//   root(Probe)
//     off (inactive, SpecialProbe)
//       offChild (Probe)
//     on (SpecialProbe)
//       onChild (Probe)
class EngineLookups : public EngineWorld {
 protected:
  // "off" is created before "on", so it comes first among the children of root, while the probes
  // are added deepest first. A search that went by order of creation would give different answers.
  // "off" is switched off last, after both of its probes have woken.
  void SetUp() override {
    root = &Object("root");
    GameObject& off = Object("off", root);
    GameObject& on = Object("on", root);
    GameObject& onChild = Object("onChild", &on);
    GameObject& offChild = Object("offChild", &off);
    pOnChild = &AddProbe(onChild, "onChild");
    pOffChild = &AddProbe(offChild, "offChild");
    pOn = &on.AddComponent<SpecialProbe>(journal, "on");
    pOff = &off.AddComponent<SpecialProbe>(journal, "off");
    pRoot = &AddProbe(*root, "root");
    off.SetActive(false);
  }
  GameObject* root = nullptr;
  Probe *pRoot = nullptr, *pOn = nullptr, *pOff = nullptr, *pOnChild = nullptr, *pOffChild = nullptr;
};

TEST_F(EngineLookups, GetComponentInChildrenSkipsInactiveUnlessAsked) {
  EXPECT_EQ(root->GetComponentInChildren<SpecialProbe>().get(), pOn);
  // "off" comes before "on" in the tree, so including inactive objects changes which component is
  // found first.
  EXPECT_EQ(root->GetComponentInChildren<SpecialProbe>(true).get(), pOff);
  EXPECT_EQ(root->GetComponentInChildren<Probe>().get(), pRoot) << "the object itself comes first";
  // offChild is inactive only through its parent, and the default search then passes over even the
  // object it starts from.
  EXPECT_FALSE(pOffChild->gameObject().GetComponentInChildren<Probe>());
  EXPECT_EQ(pOffChild->GetComponentInChildren<Probe>(true).get(), pOffChild);
}

TEST_F(EngineLookups, GetComponentsInChildrenWalksPreOrder) {
  // Unwraps the handles so that whole lists can be compared by pointer, in order.
  auto raw = [](const std::vector<Ref<Probe>>& refs) {
    std::vector<Probe*> out;
    for (auto& r : refs) out.push_back(r.get());
    return out;
  };
  EXPECT_EQ(raw(root->GetComponentsInChildren<Probe>()), (std::vector<Probe*>{pRoot, pOn, pOnChild}));
  EXPECT_EQ(raw(root->GetComponentsInChildren<Probe>(true)),
            (std::vector<Probe*>{pRoot, pOff, pOffChild, pOn, pOnChild}));
}

TEST_F(EngineLookups, FindObjectOfTypeFindsDerivedAndSkipsInactive) {
  EXPECT_EQ(world.FindObjectOfType<SpecialProbe>().get(), pOn);
  // A search by base type matches any behaviour, so it stops at the first one in the tree.
  EXPECT_EQ(engine::FindObjectOfType<engine::Behaviour>().get(), pRoot);
  pOn->gameObject().SetActive(false);
  EXPECT_FALSE(world.FindObjectOfType<SpecialProbe>());
  // Switching off "on" also hides onChild, which leaves only the probe on root.
  EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 1u);
}

// Searches are remembered between scene changes: each change below comes right after a search
// of the same types, which must see it.
TEST_F(EngineLookups, SearchesRepeatedAfterEachKindOfSceneChangeSeeIt) {
  auto first = [&] { return world.FindObjectOfType<SpecialProbe>().get(); };
  auto all = [&] { return world.FindObjectsOfType<Probe>().size(); };
  EXPECT_EQ(first(), pOn);
  // The active probes are root, on and onChild.
  EXPECT_EQ(all(), 3u);
  pOff->gameObject().SetActive(true);  // activated, earlier in hierarchy order
  EXPECT_EQ(first(), pOff);
  // Activating "off" brings in its own probe and that of offChild: 3 + 2 = 5.
  EXPECT_EQ(all(), 5u);
  // "off" is now the last child of "on", so "on" comes first again, and the number of active
  // probes does not change.
  pOff->transform().SetParent(&pOn->transform());  // moved after `on`
  EXPECT_EQ(first(), pOn);
  GameObject& fresh = Object("fresh");  // a new root, last in order
  fresh.AddComponent<SpecialProbe>(journal, "fresh");
  EXPECT_EQ(all(), 6u);
  world.Destroy(pOn);                  // a component removed at the end of the frame
  world.Destroy(&pOff->gameObject());  // an object freed with its children
  EXPECT_EQ(first(), pOn) << "live until the frame ends";
  Frames(1);
  EXPECT_EQ(world.FindObjectOfType<SpecialProbe>()->gameObject().name(), "fresh");
  // From six, the frame removes the component on "on" and the two probes of the "off" tree. The
  // object "on" itself stays, which is why onChild still counts.
  EXPECT_EQ(all(), 3u);  // root, onChild, fresh
}

TEST_F(EngineLookups, FindByNameCountsActiveObjectsInHierarchyOrder) {
  // Created first but as a new root, so it is found last; the index counts from zero in hierarchy
  // order.
  GameObject& later = Object("dup");
  GameObject& first = Object("dup", &pOn->gameObject());
  Object("dup", &pOff->gameObject());  // inactive: never found
  GameObject& second = Object("dup", root);
  EXPECT_EQ(world.FindByName("dup").get(), &first);
  EXPECT_EQ(world.FindByName("dup", 1).get(), &second);
  EXPECT_EQ(world.FindByName("dup", 2).get(), &later);
  EXPECT_FALSE(world.FindByName("dup", 3));
  EXPECT_FALSE(world.FindByName("nobody"));
}

}  // namespace
}  // namespace engine_test
