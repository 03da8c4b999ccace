// Shared asset variables (the event record and the value records) and the project settings record.

#include "core/EventVar.h"
#include "core/ValueVariables.h"
#include "level/GameTestSupport.h"
#include "publishing/QuorProjectConfig.h"
#include "scene/CameraSettings.h"

namespace game_test {
namespace {

using Calls = std::vector<std::string>;

// An event starts with one subscriber of its own, so SubscriberCount is one higher than the number
// of listeners added. The counts in the tests below include it.
TEST(EventVar, NewEventInvokesWithoutFailure) {
  game::EventVar event;
  EXPECT_NO_THROW(event.Invoke());
  EXPECT_EQ(event.SubscriberCount(), 1u) << "the do-nothing subscriber";
}

TEST(EventVar, ListenersRunInOrderAndCanBeRemovedAndCleared) {
  game::EventVar event;
  Calls calls;
  game::EventVar::Listener a([&] { calls.push_back("a"); });
  game::EventVar::Listener b([&] { calls.push_back("b"); });
  event.AddListener(a);
  event.AddListener(b);
  event.Invoke();
  EXPECT_EQ(calls, (Calls{"a", "b"}));

  calls.clear();
  event.RemoveListener(a);
  event.Invoke();
  EXPECT_EQ(calls, (Calls{"b"}));

  calls.clear();
  // Drops b, the one listener still left, and puts the do-nothing subscriber back, so the count
  // returns to 1 and not to 0 and Invoke still works.
  event.Clear();
  event.Invoke();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(event.SubscriberCount(), 1u) << "Clear leaves a fresh do-nothing subscriber";
}

// Adding does not filter duplicates, and a removal takes out one entry only. Code that adds a
// listener twice must remove it twice: here the calls go from 2 to 1, not to 0.
TEST(EventVar, SameListenerTwiceIsCalledTwiceAndOneRemovalLeavesOne) {
  game::EventVar event;
  int calls = 0;
  game::EventVar::Listener a([&] { ++calls; });
  event.AddListener(a);
  event.AddListener(a);
  event.Invoke();
  EXPECT_EQ(calls, 2);
  event.RemoveListener(a);
  calls = 0;
  event.Invoke();
  EXPECT_EQ(calls, 1);
}

TEST(EventVar, RemovingWhatIsNotSubscribedChangesNothing) {
  game::EventVar event;
  int calls = 0;
  game::EventVar::Listener a([&] { ++calls; });
  game::EventVar::Listener stranger([] {});
  event.AddListener(a);
  event.RemoveListener(stranger);
  // Listeners are matched by identity, not by what they do. A caller has to keep the Listener it
  // added, since one built again from the same lambda text removes nothing.
  event.RemoveListener(game::EventVar::Listener([&] { ++calls; }));  // a look-alike is another listener
  event.Invoke();
  EXPECT_EQ(calls, 1);
  // Two means the do-nothing subscriber plus a, so neither removal took anything out.
  EXPECT_EQ(event.SubscriberCount(), 2u);
}

// Init copies the mesh from Value and reaches the material in two steps, through Mat and then its
// Value. The two links fail differently: an empty material value is passed on, while an empty Mat
// throws.
TEST(ValueVariables, MeshVarInitGivesTheMeshAndTheMaterialOfMat) {
  engine::World world;
  engine::GameObject& go = world.CreateObject("Mesh");
  auto& filter = go.AddComponent<engine::MeshFilter>();
  auto& renderer = go.AddComponent<engine::MeshRenderer>();
  game::MeshVar var;
  var.Value = engine::MakeShared<engine::Mesh>();
  var.Mat = engine::MakeShared<game::MaterialVar>();
  var.Mat->Value = engine::MakeShared<engine::Material>();

  var.Init(filter, renderer);
  EXPECT_EQ(filter.mesh, var.Value);
  EXPECT_EQ(renderer.material, var.Mat->Value);

  // A Mat whose value is empty leaves the renderer without a material.
  var.Mat->Value = {};
  // Run again on the same renderer, which still has the material from the first Init. The empty
  // value must overwrite it, not be skipped.
  var.Init(filter, renderer);
  EXPECT_FALSE(renderer.material);
  EXPECT_EQ(filter.mesh, var.Value);

  // No Mat at all is a missing reference.
  var.Mat = {};
  EXPECT_THROW(var.Init(filter, renderer), engine::NullReferenceError);
}

// One MaterialVar serves a line renderer and a mesh renderer through overloads of Init, and both
// end up with the same shared material.
TEST(ValueVariables, MaterialAndSpriteVarsInitTheirRenderers) {
  engine::World world;
  engine::GameObject& go = world.CreateObject("Renderers");
  auto& line = go.AddComponent<engine::LineRenderer>();
  auto& mesh = go.AddComponent<engine::MeshRenderer>();
  auto& sprite = go.AddComponent<engine::SpriteRenderer>();
  game::MaterialVar material;
  material.Value = engine::MakeShared<engine::Material>();
  game::SpriteVar spriteVar;
  spriteVar.Value = engine::MakeShared<engine::Sprite>();
  material.Init(line);
  material.Init(mesh);
  spriteVar.Init(sprite);
  EXPECT_EQ(line.material, material.Value);
  EXPECT_EQ(mesh.material, material.Value);
  EXPECT_EQ(sprite.sprite, spriteVar.Value);
}

// The colour starts with alpha 0 as well, so a new ColorVar is fully transparent black, not
// opaque. Records that refer to an object start out empty and need a check before use.
TEST(ValueVariables, NewRecordsHoldTheZeroValue) {
  EXPECT_FALSE(game::BoolVar{}.Value);
  EXPECT_EQ(game::IntVar{}.Value, 0);
  EXPECT_EQ(game::FloatVar{}.Value, 0.0f);
  EXPECT_EQ(game::Vector3Var{}.Value, (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(game::ColorVar{}.Value, (engine::Color{0, 0, 0, 0}));
  EXPECT_FALSE(game::GameObjectVar{}.Value);
  EXPECT_FALSE(game::MaterialVar{}.Value);
  EXPECT_FALSE(game::MeshVar{}.Value);
  EXPECT_FALSE(game::MeshVar{}.Mat);
  EXPECT_FALSE(game::SpriteVar{}.Value);
}

// Designers write the shared values as content; the camera settings point at them.
TEST(ValueVariables, LoadFromContentByTheirRegisteredNames) {
  engine::World world;
  // Comes before the loads because the library is given this same global registry, and the records
  // are found by their registered types.
  game::RegisterGameTypes(engine::TypeRegistry::Global());
  engine::ContentLibrary library(TestContentDir(), engine::TypeRegistry::Global());
  auto camera = library.Load<game::CameraSettings>("records/variables/Camera");
  // The settings hold references to records, not numbers, so each value is read through one more
  // step.
  EXPECT_FLOAT_EQ(camera->height->Value, 4.5f);
  EXPECT_EQ(camera->offset->Value, (engine::Vec3{0, 1, -3}));
  EXPECT_FLOAT_EQ(camera->followSpeed->Value, 2.0f);
  // Compares addresses, not values: both fields lead to one loaded record, so a change to its
  // Value shows up in the follow speed and the shake speed alike.
  EXPECT_EQ(camera->followSpeed.get(), camera->shakeSpeed.get()) << "two fields share one record";
  EXPECT_EQ(camera->height->name, "CameraHeight");

  auto values = library.Load<game::MeshVar>("records/variables/BottleMesh");
  // An ASSERT, because the colour check below goes through Mat and must not run when it is empty.
  ASSERT_TRUE(values->Mat);
  EXPECT_EQ(values->Value->shape, "cylinder");
  EXPECT_EQ(values->Mat->Value->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(library.Load<game::BoolVar>("records/variables/Flag")->Value);
  EXPECT_EQ(library.Load<game::IntVar>("records/variables/Count")->Value, 7);
  EXPECT_EQ(library.Load<game::ColorVar>("records/variables/Tint")->Value, (engine::Color{0, 0.5f, 1, 1}));
  EXPECT_TRUE(library.Load<game::GameObjectVar>("records/variables/Spawn")->Value);
}

// Pins what a config holds when nothing has been filled in. ProjectName has no useful default and
// stays empty, while the build target names and the version are already set.
TEST(QuorProjectConfig, NewRecordHoldsTheDefaults) {
  game::QuorProjectConfig config;
  EXPECT_EQ(config.CompanyName, "quorlabs");
  EXPECT_EQ(config.ProjectName, "");
  EXPECT_EQ(config.AndroidBuildTargetName, "android");
  EXPECT_EQ(config.IosBuildTargetName, "ios");
  EXPECT_EQ(config.ProjectVersion, "0.0.1");
  EXPECT_EQ(config.IosBuildNumberOffset, 0);
  EXPECT_EQ(config.AndroidBuildNumberOffset, 0);
  // Compares characters, as ResourcesPath is a C string and EXPECT_EQ would compare pointers.
  EXPECT_STREQ(game::QuorProjectConfig::ResourcesPath, "CommonActionsConfig");
}

}  // namespace
}  // namespace game_test
