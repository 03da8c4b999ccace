// Scene templates: references inside a copy, nested template instances, creation steps after
// all fields are set, the main scene, and printing a tree back to JSON.

#include "ContentTestSupport.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

// Builds object trees from JSON templates and scenes and follows their references to see which
// objects they reach. The notes left by Awake show when creation steps run and what they can see.
// Printing goes the other way: a tree is printed, loaded again as a template and compared with the
// first. The last tests count the copies built while a record checks the template it names, and
// make sure that none stays alive. The counters and notes are static, so set-up clears them before
// every test that reads them.
class Templates : public ContentFixture {
 protected:
  GameObject& Child(const GameObject& go, const std::string& path) {
    engine::Transform* t = go.transform().Find(path);
    if (!t) throw std::runtime_error("no " + path + " under " + go.name());
    return t->gameObject();
  }
};

// The Probes are numbered 1, 2 and 3 to tell them apart. Hand's "Arm" and "." are meant from the
// root of the template, not from Hand itself. Sleeping carries a Probe but is inactive, so it can
// be found by a search without getting a creation step.
constexpr const char* kRig = R"({
  "name": "Rig",
  "components": [{"type": "Probe", "Number": 1, "Target": ".", "Peer": "Arm/Hand",
                  "Targets": ["Arm", "Arm/Hand", null]}],
  "children": [
    {"name": "Arm", "position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2],
     "children": [
       {"name": "Hand", "components": [{"type": "Probe", "Number": 2, "Target": "Arm", "Peer": "."}]}]},
    {"name": "Sleeping", "active": false, "components": [{"type": "Probe", "Number": 3}]}
  ]
})";

TEST_F(Templates, ReferencesByPathResolveToTheObjectsOfEachCopy) {
  Write("prefabs/Rig", kRig);
  auto rig = library->LoadTemplate("prefabs/Rig");
  // Two copies of one template, so that a reference leading into the other copy or into the
  // template itself would show up below.
  Ref<GameObject> a = engine::Instantiate(rig);
  Ref<GameObject> b = engine::Instantiate(rig);
  ASSERT_TRUE(a && b);
  ASSERT_NE(a.get(), b.get());

  for (GameObject* copy : {a.get(), b.get()}) {
    SCOPED_TRACE(copy == a.get() ? "first copy" : "second copy");
    auto probe = copy->GetComponent<Probe>();
    GameObject& arm = Child(*copy, "Arm");
    GameObject& hand = Child(*copy, "Arm/Hand");
    EXPECT_EQ(probe->Target.get(), copy) << "\".\" is the copy's root";
    // A component reference is written as the path of an object, and the Probe on that object is
    // what it resolves to.
    EXPECT_EQ(probe->Peer.get(), hand.GetComponent<Probe>().get());
    ASSERT_EQ(probe->Targets.Count(), 3);
    EXPECT_EQ(probe->Targets[0].get(), &arm);
    EXPECT_EQ(probe->Targets[1].get(), &hand);
    // A null entry keeps its position, which is why the list still counts three.
    EXPECT_FALSE(probe->Targets[2]);
    auto handProbe = hand.GetComponent<Probe>();
    EXPECT_EQ(handProbe->Target.get(), &arm) << "paths start at the template root, wherever the field is";
    EXPECT_EQ(handProbe->Peer.get(), probe.get());
    EXPECT_EQ(arm.transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(arm.transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_FALSE(Child(*copy, "Sleeping").activeSelf());
  }
}

TEST_F(Templates, InstantiateRunsTheCreationStepsOfTheWholeCopyAfterAllFieldsAreSet) {
  Write("prefabs/Rig", kRig);
  auto rig = library->LoadTemplate("prefabs/Rig");
  EXPECT_TRUE(AwakeNotes().empty()) << "checking a template on load runs no creation step";
  EXPECT_TRUE(world.roots().empty()) << "nor leaves anything in the scene";

  // The returned reference can be dropped, because the notes hold copies of the names and numbers.
  engine::Instantiate(rig);
  // The inactive object gets no creation step; the others run in hierarchy order.
  ASSERT_EQ(AwakeNotes().size(), 2u);
  // This local hides the fixture's folder of the same name until the end of the test. Write and
  // FileOf still use the member.
  const AwakeNote& root = AwakeNotes()[0];
  const AwakeNote& hand = AwakeNotes()[1];
  EXPECT_EQ(root.object, "Rig");
  EXPECT_EQ(root.number, 1);
  EXPECT_EQ(root.peerNumber, 2) << "the root's creation step sees the fields of a component below it";
  EXPECT_EQ(root.targetName, "Rig");
  EXPECT_TRUE(root.targetInScene);
  // The three are the Probes of Rig itself, Hand and Sleeping. The search in Awake passes true,
  // which brings in the inactive one.
  EXPECT_EQ(root.probesBelow, 3) << "the whole copy is in place before the first creation step";
  EXPECT_EQ(hand.object, "Hand");
  EXPECT_EQ(hand.peerNumber, 1);
  EXPECT_EQ(hand.targetName, "Arm");
}

// "Cap" and "." are written relative to the bottle, so the same text must lead to different
// objects in every instance nested elsewhere. The 7 differs from the default of 0, which shows
// that the value came from here.
constexpr const char* kBottle = R"({
  "name": "Bottle",
  "components": [{"type": "Probe", "Number": 7, "Target": "Cap", "Peer": ".", "Data": "records/Liquid"}],
  "children": [{"name": "Cap", "position": [0, 0.5, 0]}]
})";

// Uses the bottle in two ways: Spawn refers to the template itself, while the children are
// instances of it with their own name, position and active state. The outer paths go by the
// overriding names, so "Right/Cap" passes through a renamed and inactive instance. Data is an
// inline record, to be told apart from the bottles' Data, which is named by path.
constexpr const char* kShelf = R"({
  "name": "Shelf",
  "components": [{"type": "Probe", "Hue": "Green", "Targets": ["Left", "Right/Cap"],
                  "Data": {"type": "Sample", "name": "Inline", "Count": 4, "Turn": {"euler": [0, 45, 0]},
                           "Tint": "#336699", "Hues": ["Blue"], "Steps": [{"Count": 2, "Seconds": 1.5}]},
                  "Spawn": "prefabs/Bottle"}],
  "children": [
    {"template": "prefabs/Bottle", "name": "Left", "position": [-1, 0, 0]},
    {"template": "prefabs/Bottle", "name": "Right", "position": [1, 0, 0], "euler": [0, 180, 0], "active": false}
  ]
})";

TEST_F(Templates, NestedTemplateInstancesTakeTheirOverridesAndKeepTheirOwnReferences) {
  Write("records/Liquid", R"({"type": "Sample", "Count": 11})");
  Write("prefabs/Bottle", kBottle);
  Write("prefabs/Shelf", kShelf);
  Ref<GameObject> shelf = engine::Instantiate(library->LoadTemplate("prefabs/Shelf"));
  ASSERT_TRUE(shelf);
  ASSERT_EQ(shelf->transform().childCount(), 2);
  GameObject& left = shelf->transform().GetChild(0).gameObject();
  GameObject& right = shelf->transform().GetChild(1).gameObject();
  EXPECT_EQ(left.name(), "Left");
  EXPECT_EQ(right.name(), "Right");
  EXPECT_EQ(left.transform().localPosition(), (Vec3{-1, 0, 0}));
  EXPECT_EQ(right.transform().localPosition(), (Vec3{1, 0, 0}));
  // The absolute value is taken because a quaternion and its negative are the same rotation, and
  // 180 degrees may come out with either sign.
  EXPECT_NEAR(std::fabs(engine::Quat::Dot(right.transform().localRotation(), engine::Quat::Euler(0, 180, 0))),
              1.0f, 1e-6f);
  EXPECT_TRUE(left.activeSelf());
  EXPECT_FALSE(right.activeSelf());

  for (GameObject* bottle : {&left, &right}) {
    SCOPED_TRACE(bottle->name());
    auto probe = bottle->GetComponent<Probe>();
    // The entries in the shelf give no components, so the number is the one from the bottle's
    // template.
    EXPECT_EQ(probe->Number, 7);
    EXPECT_EQ(probe->Target.get(), &Child(*bottle, "Cap")) << "\"Cap\" is below this instance's root";
    EXPECT_EQ(probe->Peer.get(), probe.get()) << "\".\" is this instance's root";
    // Records are shared and not copied with the tree: both bottles hold the one loaded Liquid.
    EXPECT_EQ(probe->Data.get(), library->Load<Sample>("records/Liquid").get());
  }
  auto shelfProbe = shelf->GetComponent<Probe>();
  ASSERT_EQ(shelfProbe->Targets.Count(), 2);
  EXPECT_EQ(shelfProbe->Targets[0].get(), &left);
  EXPECT_EQ(shelfProbe->Targets[1].get(), &Child(right, "Cap"))
      << "the outer template sees the renamed instance";
  EXPECT_EQ(shelfProbe->Spawn.get(), library->LoadTemplate("prefabs/Bottle").get());
}

TEST_F(Templates, PrintGivesBackJsonThatRebuildsTheSameTree) {
  Write("records/Liquid", R"({"type": "Sample", "Count": 11})");
  Write("prefabs/Bottle", kBottle);
  Write("prefabs/Shelf", kShelf);
  Ref<GameObject> shelf = engine::Instantiate(library->LoadTemplate("prefabs/Shelf"));
  // Printed from the live tree, so what is checked below has passed through loading and
  // instantiating first.
  engine::Json printed = library->Print(*shelf);

  // The nested instances are written out in full; references are paths of the printed tree.
  EXPECT_EQ(printed.dump().find("\"template\""), std::string::npos) << printed.dump(2);
  EXPECT_EQ(printed["name"], "Shelf");
  ASSERT_EQ(printed["children"].size(), 2u);
  EXPECT_EQ(printed["children"][1]["active"], false);
  const engine::Json& probe = printed["components"][0];
  EXPECT_EQ(probe["type"], "Probe");
  EXPECT_EQ(probe["Hue"], "Green");
  EXPECT_EQ(probe["Targets"], (engine::Json{"Left", "Right/Cap"}));
  EXPECT_EQ(probe["Spawn"], "prefabs/Bottle");
  EXPECT_EQ(probe["Data"]["type"], "Sample") << "an inline record is printed inline";
  EXPECT_EQ(probe["Data"]["name"], "Inline");
  EXPECT_EQ(printed["children"][0]["components"][0]["Data"], "records/Liquid")
      << "a loaded record by its path";
  // The bottle's own text says "Cap", counted from the instance. The printed tree has no nested
  // instances left, so its paths start at Shelf and the same reference becomes "Left/Cap".
  EXPECT_EQ(printed["children"][0]["components"][0]["Target"], "Left/Cap");
  // Written as "." in the bottle's template; seen from Shelf, that object is "Right".
  EXPECT_EQ(printed["children"][1]["components"][0]["Peer"], "Right") << "a component by its object's path";

  // Rebuilding from the printed JSON gives a tree that prints the same.
  Write("prefabs/Printed", printed.dump(2));
  Ref<GameObject> rebuilt = engine::Instantiate(library->LoadTemplate("prefabs/Printed"));
  ASSERT_TRUE(rebuilt);
  // Compares names, fields and reference paths of the whole tree in one step. Equal paths do not
  // prove which objects the references reach, so the last check of this test compares pointers.
  EXPECT_EQ(library->Print(*rebuilt), printed) << library->Print(*rebuilt).dump(2) << "\nvs\n"
                                               << printed.dump(2);

  auto data = rebuilt->GetComponent<Probe>()->Data;
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Count, 4);
  // Hex 33, 66 and 99 are 51, 102 and 153, which divided by 255 give 0.2, 0.4 and 0.6. Alpha is 1
  // because the text has six digits.
  EXPECT_EQ(data->Tint, (engine::Color{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}));
  EXPECT_EQ(data->Hues, (engine::List<Shade>{Shade::Blue}));
  ASSERT_EQ(data->Steps.Count(), 1);
  EXPECT_FLOAT_EQ(data->Steps[0].Seconds, 1.5f);
  EXPECT_EQ(rebuilt->GetComponent<Probe>()->Targets[1].get(), &Child(*rebuilt, "Right/Cap"))
      << "references of the rebuilt tree point into it";
}

TEST_F(Templates, PrintKeepsReferencesApartWhenSiblingsShareAName) {
  // Two instances left with the template's own name, each pointing at its own Cap.
  Write("records/Liquid", R"({"type": "Sample"})");
  Write("prefabs/Bottle", kBottle);
  // Neither child gives a name, so both are called Bottle. The index counts from zero, which makes
  // "Bottle[1]" the second one.
  Write("prefabs/Pair",
        R"({"name": "Pair", "components": [{"type": "Probe", "Targets": ["Bottle[1]", "Bottle/Cap"]}],
    "children": [{"template": "prefabs/Bottle"}, {"template": "prefabs/Bottle", "position": [1, 0, 0]}]})");
  Ref<GameObject> pair = engine::Instantiate(library->LoadTemplate("prefabs/Pair"));
  GameObject& second = pair->transform().GetChild(1).gameObject();
  ASSERT_EQ(second.name(), "Bottle");
  EXPECT_EQ(pair->GetComponent<Probe>()->Targets[0].get(), &second)
      << "\"Name[k]\" is the k-th sibling of that name";
  EXPECT_EQ(second.GetComponent<Probe>()->Target.get(), &Child(second, "Cap"));

  engine::Json printed = library->Print(*pair);
  // Without the index both caps would print as "Bottle/Cap", and the second bottle would be
  // rebuilt pointing at the cap of the first. The first sibling is printed without an index.
  EXPECT_EQ(printed["children"][1]["components"][0]["Target"], "Bottle[1]/Cap");
  EXPECT_EQ(printed["children"][0]["components"][0]["Target"], "Bottle/Cap");
  Write("prefabs/Printed", printed.dump());
  Ref<GameObject> rebuilt = engine::Instantiate(library->LoadTemplate("prefabs/Printed"));
  GameObject& rebuiltSecond = rebuilt->transform().GetChild(1).gameObject();
  EXPECT_EQ(rebuiltSecond.GetComponent<Probe>()->Target.get(), &Child(rebuiltSecond, "Cap"))
      << "the second bottle points at its own cap, not the first one's";
  EXPECT_EQ(rebuilt->GetComponent<Probe>()->Targets[0].get(), &rebuiltSecond);
  EXPECT_EQ(library->Print(*rebuilt), printed);
}

TEST_F(Templates, SceneObjectsReferToEachOtherByRootName) {
  Write("prefabs/Bottle", kBottle);
  Write("records/Liquid", R"({"type": "Sample"})");
  // A scene has a list of roots, so the first part of a path names a root instead of a child.
  // Manager comes first yet refers to objects further down, so its references cannot be resolved
  // until those have been built.
  Write("scenes/Main", R"({"objects": [
    {"name": "Manager", "components": [{"type": "Probe", "Number": 1, "Peer": "Shop/Counter",
                                        "Targets": ["Shop", "Shelf/Cap"]}]},
    {"name": "Shop", "children": [{"name": "Counter", "components": [{"type": "Probe", "Number": 2}]}]},
    {"template": "prefabs/Bottle", "name": "Shelf"}
  ]})");
  // The roots come back in the order of the file, which the indexes below rely on.
  auto roots = library->LoadScene(world, "scenes/Main");
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(world.roots().size(), 3u);
  auto manager = roots[0]->GetComponent<Probe>();
  EXPECT_EQ(manager->Peer.get(),
            roots[1]->transform().Find("Counter")->gameObject().GetComponent<Probe>().get());
  EXPECT_EQ(manager->Targets[0].get(), roots[1].get());
  EXPECT_EQ(manager->Targets[1].get(), &roots[2]->transform().Find("Cap")->gameObject());
  EXPECT_EQ(roots[2]->GetComponent<Probe>()->Target.get(), &roots[2]->transform().Find("Cap")->gameObject())
      << "inside a template instance, paths start at the instance";
  // The three Probes are those of Manager, Counter and the bottle. Manager's runs first and
  // already sees Counter's number.
  ASSERT_EQ(AwakeNotes().size(), 3u);
  EXPECT_EQ(AwakeNotes()[0].peerNumber, 2)
      << "the fields of the whole scene are set before the first creation step";
}

// Counts its copies: how often a template is built, and whether every copy built outside the
// scene is let go.
class Counted : public engine::Behaviour {
 public:
  // The first grows with every construction and shows how often a template was built; the second
  // falls again on destruction, so 0 means that no copy is left. They are shared by all instances
  // and carry over between tests unless reset.
  static inline int made = 0, alive = 0;
  int Number = 0;
  Counted() {
    ++made;
    ++alive;
  }
  ~Counted() override { --alive; }
  void VisitFields(engine::FieldVisitor& v) override { v("Number", Number); }
};

// Checks the template it names by looking into a copy of it, as a level checks its scene.
class CheckedPrefab : public engine::Record {
 public:
  // Static, so it can still be read when the check fails and the load returns no record.
  static inline std::vector<int> seen;  // the Counted number each check saw
  // Extra takes no part in the check. It makes a second template load after Prefab, before the
  // record is checked.
  engine::Shared<engine::Template> Prefab, Extra;
  void VisitFields(engine::FieldVisitor& v) override {
    v("Prefab", Prefab);
    v("Extra", Extra);
  }
  // Follows Prefab without testing it, so a record of this type must name one. It looks at a copy
  // through Inspect and takes a number out of it, because the copy may be gone afterwards.
  void CheckContent(engine::FieldContext& ctx) const override {
    ctx.library()->Inspect(*Prefab, [&](GameObject& root) {
      // Noted before the test for a negative number, so a value that fails is recorded too.
      seen.push_back(root.GetComponent<Counted>()->Number);
      if (seen.back() < 0) ctx.Fail("a negative number");
    });
  }
};

class TemplateChecks : public Templates {
 protected:
  // The base set-up comes first, since Write needs the folder it creates. The two extra types must
  // be registered before a test loads content that names them.
  void SetUp() override {
    Templates::SetUp();
    types.RegisterComponent<Counted>("Counted");
    types.RegisterRecord<CheckedPrefab>("CheckedPrefab");
    // Earlier tests leave their counts behind in the statics, and the exact numbers expected below
    // hold from zero alone.
    Counted::made = Counted::alive = 0;
    CheckedPrefab::seen.clear();
    Write("prefabs/One", R"({"name": "One", "components": [{"type": "Counted", "Number": 1}]})");
    Write("prefabs/Two", R"({"name": "Two", "components": [{"type": "Counted", "Number": 2}]})");
    Write("prefabs/Bad", R"({"name": "Bad", "components": [{"type": "Counted", "Number": -1}]})");
  }
};

TEST_F(TemplateChecks, ARecordCheckingTheTemplateItNamesLooksIntoTheCopyBuiltToCheckItOnLoad) {
  Write("records/Uses", R"({"type": "CheckedPrefab", "Prefab": "prefabs/One"})");
  // Loading the record also loads One, which builds a copy to check it. CheckContent is then
  // handed that same copy, so the count stops at 1.
  auto record = library->Load<CheckedPrefab>("records/Uses");
  EXPECT_EQ(CheckedPrefab::seen, std::vector<int>{1});
  EXPECT_EQ(Counted::made, 1) << "one copy for both checks";
  EXPECT_EQ(Counted::alive, 0) << "no copy is kept once the load is over";

  // Outside a load nothing is kept: a fresh copy.
  library->Inspect(*record->Prefab, [](GameObject& root) { EXPECT_EQ(root.GetComponent<Counted>()->Number, 1); });
  EXPECT_EQ(Counted::made, 2);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_TRUE(world.roots().empty());
}

TEST_F(TemplateChecks, ATemplateLoadedInBetweenDoesNotStandInForTheOneChecked) {
  // Extra is visited after Prefab, so the copy built for Two comes between the one built for One
  // and the record's check. Handing out that latest copy would put 2 into the list of numbers
  // seen.
  Write("records/Both", R"({"type": "CheckedPrefab", "Prefab": "prefabs/One", "Extra": "prefabs/Two"})");
  library->Load<CheckedPrefab>("records/Both");
  EXPECT_EQ(CheckedPrefab::seen, std::vector<int>{1});
  EXPECT_EQ(Counted::made, 3) << "One and Two checked on load, One built again for the record's check";
  EXPECT_EQ(Counted::alive, 0);
}

TEST_F(TemplateChecks, AFailedCheckNamesTheRecordAndLetsTheCopyGo) {
  Write("records/Fails", R"({"type": "CheckedPrefab", "Prefab": "prefabs/Bad"})");
  try {
    library->Load<CheckedPrefab>("records/Fails");
    ADD_FAILURE() << "no ContentError";
  } catch (const engine::ContentError& e) {
    // The template itself loads without complaint; it is the record's check that fails, so the
    // error names the record's file and not prefabs/Bad.
    EXPECT_EQ(e.file(), FileOf("records/Fails"));
    EXPECT_EQ(e.message(), "a negative number");
  }
  EXPECT_EQ(Counted::made, 1);
  // The error leaves through Inspect while the copy exists, and the copy must be destroyed on that
  // way out as well.
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_TRUE(world.roots().empty());
}

}  // namespace
}  // namespace content_test
