// The level's sequencer: which mini-games play and in what order, and the fluid renderers it
// hands to the light and the camera.

#include "engine/fluid/FluidRenderers.h"
#include "level/GameStatesManager.h"
#include "level/GameTestSupport.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"
#include "scene/CameraManager.h"
#include "scene/LightController.h"

namespace game_test {
namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Ref;
using game::MiniGameType;
using Names = std::vector<std::string>;

// Builds a light, a camera and a copy of the Sequencer template in a new world for each test, but
// leaves the set-up call to the test. That gap lets a test remove objects from the level before
// the sequencer looks for its mini-games.
class Sequencer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal is a static shared by the whole program, so plays from an earlier test would
    // otherwise still be in it.
    PlayJournal().clear();
    // The light and the camera fetch their fluid components in their creation steps.
    GameObject& lightObject = world.CreateObject("Light");
    // The fluid component has to be on the object before the controller is added, because the
    // controller looks for it as it is created. The camera below follows the same order.
    lightObject.AddComponent<engine::FluidShadowMap>();
    light = &lightObject.AddComponent<game::LightController>();
    GameObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.AddComponent<engine::CameraFluidRenderer>();
    camera = &cameraObject.AddComponent<game::CameraManager>();
    level = engine::Instantiate(library.LoadTemplate("prefabs/sequencer/Sequencer"));
    ASSERT_TRUE(level);
    sequencer = level->GetComponent<game::GameStatesManager>();
    ASSERT_TRUE(sequencer);
  }
  // The path is relative to the level's root and must name an existing object, since the result of
  // the search is dereferenced at once.
  GameObject& At(const std::string& path) { return level->transform().Find(path)->gameObject(); }
  // Finds a mini-game by the name of its object, which is also what the journal records. An
  // unknown name throws, so a mistake in a case ends that test with a message.
  ScriptedMiniGame& Game(const std::string& name) {
    for (auto& g : level->GetComponentsInChildren<ScriptedMiniGame>(true))
      if (g->name() == name) return *g;
    throw std::runtime_error("no mini-game " + name);
  }

  engine::World world;
  // Declared after the world whose log it captures, so it is destroyed before that world.
  engine::LogCapture log{world.log()};
  // Uses the test registry because the template's ScriptedMiniGame components are registered there
  // and not by the game itself.
  engine::ContentLibrary library{TestContentDir(), GameTestTypes()};
  game::LightController* light = nullptr;
  game::CameraManager* camera = nullptr;
  Ref<GameObject> level;
  Ref<game::GameStatesManager> sequencer;
};

struct SequenceCase {
  const char* name;
  engine::List<MiniGameType> kinds;
  std::vector<std::string> removed;  // objects taken out of the level before set-up
  Names order;                       // the mini-games' objects, in play order
};

// Lets gtest print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const SequenceCase& c) { return os << c.name; }

class SequencerPlays : public Sequencer, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequencerPlays, InListOrderEachAfterThePreviousCalledBack) {
  const SequenceCase& c = GetParam();
  // Removal has to be immediate: no frame runs between here and the set-up, so an object waiting
  // for the end of the frame could still be found.
  for (const auto& path : c.removed) world.DestroyImmediate(At(path));
  sequencer->SetupMiniGameList(c.kinds);
  EXPECT_TRUE(PlayJournal().empty()) << "set-up plays nothing";

  sequencer->StartMiniGames();
  // After i call-backs exactly i + 1 mini-games must have been played. With Bottle, Flavor, Arm
  // and i = 1, the journal must hold Bottle and Flavor, which shows that Arm waits for Flavor to
  // finish.
  for (std::size_t i = 0; i < c.order.size(); ++i) {
    ASSERT_EQ(PlayJournal(), Names(c.order.begin(), c.order.begin() + static_cast<long>(i) + 1))
        << "after " << i << " call-backs";
    // Checked before each finish, the last one included, so completion can only be logged by the
    // final call-back.
    EXPECT_EQ(log.Count(LogLevel::Info, "LevelCompleted"), 0);
    // The next mini-game is played inside this call, without a frame in between. When a kind is
    // listed twice, that is a second Play on the same object, which replaces the stored callback
    // while Finish is still running its own copy.
    Game(c.order[i]).Finish();
  }
  EXPECT_EQ(PlayJournal(), c.order);
  // A sequence in which nothing could be played ends without logging a completion.
  EXPECT_EQ(log.Count(LogLevel::Info, "LevelCompleted"), c.order.empty() ? 0 : 1);

  if (!c.order.empty()) {
    // The last mini-game calling back again: logged once more, nothing else plays.
    Game(c.order.back()).Finish();
    EXPECT_EQ(log.Count(LogLevel::Info, "LevelCompleted"), 2);
    EXPECT_EQ(PlayJournal(), c.order);
  }
  EXPECT_EQ(world.failureCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequencerPlays,
    ::testing::Values(SequenceCase{"AllFourPresent",
                                   {MiniGameType::PerfumeBottlePick, MiniGameType::FlavorPick,
                                    MiniGameType::LabelPick, MiniGameType::Arm},
                                   {},
                                   {"Bottle", "Flavor", "Label", "Arm"}},
                      SequenceCase{"MissingKindIsSkipped",
                                   {MiniGameType::PerfumeBottlePick, MiniGameType::FlavorPick,
                                    MiniGameType::LabelPick, MiniGameType::Arm},
                                   {"Label"},
                                   {"Bottle", "Flavor", "Arm"}},
                      SequenceCase{"KindListedTwicePlaysTheFirstMatchTwice",
                                   {MiniGameType::FlavorPick, MiniGameType::FlavorPick, MiniGameType::Arm},
                                   {},
                                   {"Flavor", "Flavor", "Arm"}},
                      SequenceCase{"ListOrderNotSceneOrder",
                                   {MiniGameType::Arm, MiniGameType::PerfumeBottlePick},
                                   {},
                                   {"Arm", "Bottle"}},
                      SequenceCase{"MiniGameOnAnInactiveObjectIsNotCollected",
                                   {MiniGameType::Chest, MiniGameType::Arm},
                                   {},
                                   {"Arm"}},
                      SequenceCase{"OnlyAnInactiveMiniGame", {MiniGameType::Chest}, {}, {}},
                      SequenceCase{"NoKindWithABehaviour", {MiniGameType::None}, {}, {}},
                      SequenceCase{"EmptyList", {}, {}, {}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// Sets up with a kind that has no active mini-game, which shows that collecting fluid renderers
// does not depend on which mini-games are played.
TEST_F(Sequencer, FluidRenderersBelowAreRegisteredWithTheLightAndTheCameraInactiveOnesToo) {
  const engine::List<MiniGameType> kinds{MiniGameType::Chest};
  sequencer->SetupMiniGameList(kinds);
  std::vector<engine::FluidParticleRenderer*> expected = {
      At("Stage/Pour").GetComponent<engine::FluidParticleRenderer>().get(),
      At("Sleeping/SleepingPour").GetComponent<engine::FluidParticleRenderer>().get()};
  for (auto* list : {&light->renderers(), &camera->renderers()}) {
    SCOPED_TRACE(list == &light->renderers() ? "light" : "camera");
    // Both lists must hold exactly two entries before they are indexed; the order expected is
    // Stage before Sleeping.
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].get(), expected[0]);
    EXPECT_EQ((*list)[1].get(), expected[1]);
  }
  EXPECT_TRUE(sequencer->miniGames().Empty()) << "the Chest mini-game is on an inactive object";
  EXPECT_EQ(sequencer->FlavorBottleManager.get(),
            At("Sleeping/Flavors").GetComponent<game::FlavorBottleManager>().get())
      << "the flavour pick is found on inactive objects too";
}

// The Sleeping branch holds both the flavour manager and one of the two fluid renderers. Without
// it the manager reference stays empty and only the renderer under Stage reaches the light and the
// camera.
TEST_F(Sequencer, LevelWithoutAFlavorPickHasNoFlavorBottleManager) {
  world.DestroyImmediate(At("Sleeping"));
  const engine::List<MiniGameType> kinds{MiniGameType::Arm};
  sequencer->SetupMiniGameList(kinds);
  EXPECT_FALSE(sequencer->FlavorBottleManager);
  EXPECT_TRUE(light->renderers().size() == 1 && camera->renderers().size() == 1);
}

}  // namespace
}  // namespace game_test
