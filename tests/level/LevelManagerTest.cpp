// The level manager against a small main scene and a list of three small levels: which level
// is loaded, what the end of a level stores and shows, and loading a level while one is live.

#include <limits>
#include <optional>

#include "interface/CustomerUIController.h"
#include "interface/LevelCompleteCanvasController.h"
#include "level/DataStore.h"
#include "level/GameTestSupport.h"
#include "level/LevelManager.h"
#include "scene/CameraManager.h"
#include "scene/EnvironmentController.h"
#include "scene/LightController.h"

namespace game_test {
namespace {

using engine::GameObject;
using engine::Ref;
using game::LevelManager;
using game::QuorGameManager;

// The woman walks in for 2.25 s (135 frames) before the first mini-game starts.
constexpr int kWalkInFrames = 135;
// On a success the men wait up to 2 s, then take 5 s until a ring box has opened.
constexpr int kMenArriveFrames = 7 * 60;

// One run of the main scene, with "LevelIndex" stored beforehand or not.
struct MainScene {
  // The order matters: the index is put in the storage, the storage is given to the world, and
  // only then is the scene loaded, so the level manager finds the stored value when it sets up.
  // Passing no index leaves the key out altogether, which differs from storing 0.
  explicit MainScene(std::optional<int> storedIndex, const char* scene = "scenes/LevelFlow") {
    if (storedIndex) storage->saved[LevelManager::LevelPrefName] = *storedIndex;
    world.settings().UseStorage(storage);
    library.LoadScene(world, scene);
  }
  // Goes through the static instance, so it can be used only once the scene has been loaded.
  LevelManager& manager() const { return *LevelManager::Instance; }
  // Gives an empty string while no level is live, so tests can compare names without checking for
  // null first.
  std::string LiveLevel() const {
    auto live = manager().liveLevel();
    return live ? live->gameObject().name() : "";
  }
  game::LevelCompleteCanvasController& screen() const {
    return *game::LevelCompleteCanvasController::Instance;
  }
  // The level-complete screen is on screen (its canvas enabled), takes input, and says this.
  bool ScreenOn() const { return screen().canvas()->enabled(); }
  // Differs from ScreenOn while the screen fades out: input is cut off at once, but the canvas
  // stays enabled until the fade has ended.
  bool ScreenTakesInput() const { return screen().canvasGroup()->interactable; }
  std::string ScreenText() const { return screen().InfoText->text; }
  bool IsFail() const { return game::DataStore::Instance->PerfumeData.IsFail; }
  // Steps a fixed 1/60 s each time, so 60 calls make one second and waits can be written as exact
  // frame counts.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }

  engine::World world;
  engine::LogCapture log{world.log()};
  // Shared with the world's settings, so a test can read what was saved and how many times without
  // going through the level manager.
  std::shared_ptr<engine::MemorySettingsStorage> storage = std::make_shared<engine::MemorySettingsStorage>();
  engine::ContentLibrary library{TestContentDir(), GameTestTypes()};
};

// Used as a failure message: the first captured entry often hints at the cause, and an empty log
// must not be indexed.
std::string FirstText(const MainScene& scene) {
  return scene.log.Entries().empty() ? "" : scene.log.Entries()[0].text;
}

class LevelFlow : public ::testing::Test {
 protected:
  void SetUp() override { PlayJournal().clear(); }
  // The main scene after its first frame, in which the level manager sets up the level, and
  // after the woman's walk-in, at whose end the first mini-game starts.
  std::unique_ptr<MainScene> Started(std::optional<int> storedIndex) {
    auto scene = std::make_unique<MainScene>(storedIndex);
    // One frame sets up the level and 135 more cover the walk-in, 136 in all, so a test starts
    // with the first mini-game already played.
    scene->Frames(1 + kWalkInFrames);
    return scene;
  }
};

TEST_F(LevelFlow, FreshInstallLoadsTheFirstRecordBeforeTheFirstFrameEnds) {
  int starts = 0;
  // Subscribed before any frame runs, because the event is raised during the first one. The
  // counter is declared earlier, so it outlives the subscription whose handler refers to it.
  Subscription onStart(QuorGameManager::OnLevelStart, [&] { ++starts; });
  MainScene scene(std::nullopt);
  EXPECT_EQ(scene.LiveLevel(), "") << "the level is set up in the start step, after every creation step";
  scene.Frames(1);

  EXPECT_EQ(scene.LiveLevel(), "Level0");
  // Compares the record itself, beyond the name of the object made from it.
  EXPECT_EQ(scene.manager().liveSo(), scene.manager().LevelListSo->LevelSos[0]);
  EXPECT_EQ(scene.manager().GetLevel(), 0);
  EXPECT_EQ(scene.manager().GetLevelString(), "0");
  // An index of 0 is only the default here; nothing may be written until a level ends or the
  // player moves to another one.
  EXPECT_FALSE(scene.world.settings().HasKey("LevelIndex")) << "setting up stores nothing";
  EXPECT_EQ(scene.storage->saves, 0);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(scene.manager().liveLevel()->localPosition(), (engine::Vec3{0, 0, 2}))
      << "the template's own pose";
  EXPECT_EQ(scene.manager().liveLevel()->parent(), nullptr) << "at the scene root";

  // The sequencer got the record's list; the camera went to its base view; the walk-in
  // started the first mini-game when it ended.
  EXPECT_EQ(game::CameraManager::Instance->lastWaypoint(), game::Waypoint::WomanArm);
  EXPECT_TRUE(PlayJournal().empty()) << "not before the woman has walked in";
  // With the frame above this makes 136 frames, the same count that Started uses.
  scene.Frames(kWalkInFrames);
  EXPECT_EQ(PlayJournal(), (std::vector<std::string>{"Pick"}));
  EXPECT_EQ(game::LightController::Instance->renderers().size(), 1u);
  EXPECT_EQ(game::CameraManager::Instance->renderers().size(), 1u);
  EXPECT_EQ(scene.world.failureCount(), 0)
      << (scene.log.Entries().empty() ? "" : scene.log.Entries()[0].text);
}

TEST_F(LevelFlow, DuplicateManagerIsDiscardedAndSetsUpNoLevel) {
  int starts = 0;
  Subscription onStart(QuorGameManager::OnLevelStart, [&] { ++starts; });
  MainScene scene(std::nullopt, "scenes/TwoLevelManagers");
  // Counted after loading but before the first frame, so neither level set-up nor the duplicate's
  // removal has happened yet.
  std::size_t sceneObjects = scene.world.roots().size();
  Ref<GameObject> spare = scene.world.FindByName("Spare Managers");
  ASSERT_TRUE(spare);
  // The reference turns false once the component is destroyed, which the check after the first
  // frame relies on.
  Ref<LevelManager> duplicate = spare->GetComponent<LevelManager>();
  EXPECT_EQ(scene.log.Count(
                engine::LogLevel::Warning,
                "Spare Managers (LevelManager) is already in the scene and previous one has destroyed."),
            1);
  // The instance must be the manager on the Managers object, whichever of the two was created
  // first.
  EXPECT_EQ(&LevelManager::Instance->gameObject(), scene.world.FindByName("Managers").get());

  scene.Frames(1);
  EXPECT_FALSE(duplicate) << "the duplicate component is gone at the end of the frame";
  EXPECT_TRUE(spare) << "its object stays";
  EXPECT_EQ(starts, 1) << "only the published manager sets up a level";
  // The duplicate's object stays at the root, so the only growth allowed is the single new level.
  EXPECT_EQ(scene.world.roots().size(), sceneObjects + 1) << "one level";
  scene.Frames(kWalkInFrames);
  EXPECT_EQ(PlayJournal().size(), 1u);
}

// The list has three records. For 7 the remainder is 1, giving Level1. In C++ the remainder of a
// negative number is zero or negative, so -1 gives -1 and -5 gives -2; adding 3 turns these into 2
// and 1. For -3 it is 0, which already names Level0.
TEST_F(LevelFlow, StoredIndexPicksTheRecordByItsRemainderKeptInsideTheList) {
  const std::pair<int, const char*> cases[] = {{7, "Level1"},  {2, "Level2"},  {3, "Level0"},
                                               {-1, "Level2"}, {-3, "Level0"}, {-5, "Level1"}};
  for (const auto& [stored, level] : cases) {
    SCOPED_TRACE("LevelIndex " + std::to_string(stored));
    // The journal is shared by the passes of this loop, while the scene is built anew in each one.
    PlayJournal().clear();
    auto scene = Started(stored);
    EXPECT_EQ(scene->LiveLevel(), level);
    // Reducing the index before storing it would lose how far the player has come, so only the
    // choice of record uses the remainder.
    EXPECT_EQ(scene->manager().GetLevel(), stored) << "the stored index itself, not reduced";
    EXPECT_EQ(scene->manager().GetLevelString(), std::to_string(stored));
    auto sequencer = scene->manager().GetGamesStatesManager();
    ASSERT_TRUE(sequencer);
    EXPECT_TRUE(sequencer->transform().IsChildOf(*scene->manager().liveLevel()))
        << "the live level's sequencer";
    EXPECT_EQ(PlayJournal().size(), 1u);
    EXPECT_EQ(scene->world.failureCount(), 0);
  }
}

// Stored index 1 picks Level1, whose sequencer sits on a child object named Game, so looking only
// at the level's root would not find it.
TEST_F(LevelFlow, SequencerBelowTheLevelRootIsFound) {
  auto scene = Started(1);
  ASSERT_EQ(scene->LiveLevel(), "Level1");
  EXPECT_EQ(scene->manager().GetGamesStatesManager()->name(), "Game");
  EXPECT_EQ(game::CameraManager::Instance->lastWaypoint(), game::Waypoint::WomanChest);
  EXPECT_EQ(PlayJournal(), (std::vector<std::string>{"Spray"}));
}

TEST_F(LevelFlow, SuccessSavesTheNextIndexBeforeTheCompleteListenersRunAndSavesOnce) {
  // Index 4 has remainder 1 and so plays Level1; after the success, 5 has remainder 2 and leads to
  // Level2.
  auto scene = Started(4);
  ASSERT_EQ(scene->LiveLevel(), "Level1");
  int savesBefore = scene->storage->saves;
  // Left empty until the listener runs, so the comparisons below also fail if the event is never
  // raised.
  std::optional<int> indexSeen, savesSeen, storedSeen;
  int fails = 0;
  // Reads the state from inside the event. Checking only after LevelCompleted returned could not
  // tell whether the save came before or after the listeners.
  Subscription onComplete(QuorGameManager::OnLevelComplete, [&] {
    indexSeen = scene->manager().GetLevel();
    savesSeen = scene->storage->saves;
    storedSeen = scene->storage->saved["LevelIndex"];
  });
  Subscription onFail(QuorGameManager::OnLevelFail, [&] { ++fails; });

  scene->manager().LevelCompleted(true);
  EXPECT_EQ(indexSeen, 5) << "the listeners read the advanced index";
  EXPECT_EQ(savesSeen, savesBefore + 1) << "saved before the listeners report the level (a kill then loses nothing)";
  EXPECT_EQ(storedSeen, 5);
  // The same count as the listener saw, so nothing is saved a second time after the event.
  EXPECT_EQ(scene->storage->saves, savesBefore + 1);
  EXPECT_EQ(scene->storage->saved["LevelIndex"], 5);
  EXPECT_EQ(fails, 0);
  EXPECT_FALSE(scene->ScreenOn()) << "not before a ring box has opened";
  // These 420 frames cover the longest wait of 2 s and the 5 s until a ring box has opened.
  scene->Frames(kMenArriveFrames);
  EXPECT_TRUE(scene->ScreenOn());
  EXPECT_EQ(scene->ScreenText(), "LEVEL SUCCESS!");

  // The screen's button loads the record that 5 names.
  scene->manager().RestartLevel();
  EXPECT_EQ(scene->LiveLevel(), "Level2");
  EXPECT_EQ(scene->manager().GetLevel(), 5);
  EXPECT_FALSE(scene->ScreenTakesInput()) << "hidden by the level load";
  // At 60 frames a second, 18 frames make exactly 0.3 s.
  scene->Frames(18);
  EXPECT_FALSE(scene->ScreenOn()) << "gone when its 0.3 s fade-out has ended";
}

TEST_F(LevelFlow, FailureShowsTheFailScreenThreeSecondsOfRealTimeLaterAndKeepsTheIndex) {
  auto scene = Started(4);
  ASSERT_EQ(scene->LiveLevel(), "Level1");
  int fails = 0, completes = 0;
  std::optional<int> savesSeen;
  Subscription onFail(QuorGameManager::OnLevelFail, [&] {
    ++fails;
    // Taken inside the event, so the save must already have happened when the failure is reported.
    savesSeen = scene->storage->saves;
  });
  Subscription onComplete(QuorGameManager::OnLevelComplete, [&] { ++completes; });
  int savesBefore = scene->storage->saves;
  // LevelCompleted does not set this flag for the test; it is set here so that the reload further
  // down has something to clear.
  game::DataStore::Instance->PerfumeData.IsFail = true;
  // Stops the game time while real time goes on with each step. A wait measured in game time would
  // never end, so the screen can only appear through a real-time wait.
  scene->world.clock().SetTimeScale(0);
  double gameTime = scene->world.clock().time();

  scene->manager().LevelCompleted(false);
  EXPECT_EQ(fails, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(scene->storage->saves, savesBefore + 1) << "flushed at once";
  EXPECT_EQ(savesSeen, savesBefore + 1) << "before the listeners report it";
  EXPECT_EQ(scene->manager().GetLevel(), 4);
  EXPECT_FALSE(scene->ScreenOn());

  // 179 frames are about 2.983 s and the next one reaches 3 s, which fixes the delay to a single
  // frame.
  scene->Frames(179);
  EXPECT_FALSE(scene->ScreenOn()) << "2.98 s later";
  scene->Frames(1);
  EXPECT_TRUE(scene->ScreenOn()) << "3 s of real time later, with the game time standing still";
  EXPECT_EQ(scene->ScreenText(), "LEVEL FAIL!");
  // Confirms that the game time really stood still through the 180 frames, without which the delay
  // check would prove less.
  EXPECT_EQ(scene->world.clock().time(), gameTime);
  EXPECT_EQ(scene->manager().GetLevel(), 4);

  // The button reloads the same record, and its set-up clears the fail flag.
  scene->manager().RestartLevel();
  EXPECT_EQ(scene->LiveLevel(), "Level1");
  EXPECT_FALSE(scene->IsFail());
  // The time scale is still 0, so the canvas itself cannot be expected to have gone; only the loss
  // of input is immediate.
  EXPECT_FALSE(scene->ScreenTakesInput()) << "hidden by the level load (its fade waits for the game time)";
  EXPECT_EQ(scene->world.failureCount(), 0);
}

// Puts every shared part of the scene into a used state, then jumps and checks what is reset at
// once and what changes only after frames have run. The scene objects outlive a level, so anything
// not reset would carry over into the next one.
TEST_F(LevelFlow, JumpToLevelWhileALevelIsLiveClearsItAndSetsUpTheNewOne) {
  auto scene = Started(std::nullopt);
  ASSERT_EQ(scene->LiveLevel(), "Level0");
  // Keeps hold of the old level's object, since liveLevel refers to the new one after the jump.
  Ref<GameObject> old(&scene->manager().liveLevel()->gameObject());
  auto& light = *game::LightController::Instance;
  auto& camera = *game::CameraManager::Instance;
  // Without a renderer registered now, the checks for empty lists after the jump would pass for
  // nothing.
  ASSERT_EQ(light.renderers().size(), 1u) << "the first level's fluid renderer";
  ASSERT_EQ(camera.renderers().size(), 1u);
  // The screen, the hidden table and the fail flag are each set to the opposite of what a new
  // level needs.
  scene->screen().Show(true);
  Ref<GameObject> table = game::EnvironmentController::Instance->Table;
  table->SetActive(false);
  game::DataStore::Instance->PerfumeData.IsFail = true;
  // The customer panel shows a request, as during a flavour pick.
  auto& panel = *game::CustomerUIController::Instance;
  panel.Show({game::FlavorType::Rose}, {game::FlavorType::Cactus});
  // One wanted and one unwanted flavour make two icons.
  ASSERT_EQ(panel.flavorUIElements().Count(), 2);
  int savesBefore = scene->storage->saves;
  int starts = 0;
  Subscription onStart(QuorGameManager::OnLevelStart, [&] { ++starts; });
  // The first level has already played its Pick, so the journal is emptied to leave only what the
  // new level plays.
  PlayJournal().clear();
  // Counted with the old level still at the root. Swapping one level for another must bring the
  // count back to this number once the old one is destroyed.
  std::size_t rootsBefore = scene->world.roots().size();

  scene->manager().JumpToLevel(2);
  EXPECT_EQ(scene->storage->saved["LevelIndex"], 2);
  EXPECT_EQ(scene->storage->saves, savesBefore + 1);
  // The checks from here to the next step run in the same frame as the jump, so the old level
  // still exists beside the new one.
  EXPECT_TRUE(old) << "destroyed at the end of the frame";
  EXPECT_FALSE(scene->ScreenTakesInput());
  EXPECT_TRUE(table->activeSelf());
  // The old level's objects are not destroyed yet, so the lists must have been emptied by the load
  // itself and not by the renderers going away.
  EXPECT_TRUE(light.renderers().empty()) << "the new level has no fluid renderer";
  EXPECT_TRUE(camera.renderers().empty());
  EXPECT_TRUE(panel.flavorUIElements().Empty()) << "the customer panel is reset";
  EXPECT_TRUE(panel.successFlavors().Empty());
  EXPECT_TRUE(panel.failFlavors().Empty());
  EXPECT_FALSE(scene->IsFail());
  EXPECT_EQ(starts, 1) << "the start event is raised at once";
  EXPECT_EQ(scene->LiveLevel(), "Level2");
  EXPECT_EQ(scene->manager().GetLevel(), 2);
  scene->Frames(kWalkInFrames);
  EXPECT_EQ(PlayJournal(), (std::vector<std::string>{"Flavor"}));
  EXPECT_FALSE(scene->ScreenOn()) << "the screen shown just before the load is hidden";

  // Held across another frame to show that the delayed destruction takes the old level and leaves
  // the new one in place.
  Ref<GameObject> fresh(&scene->manager().liveLevel()->gameObject());
  scene->Frames(1);
  EXPECT_FALSE(old);
  // The child count is checked only after frames have run, whereas the panel's own lists were
  // already empty right after the jump.
  EXPECT_EQ(panel.FlavorsParent->childCount(), 0) << "the request's icons went with the reset";
  EXPECT_TRUE(fresh);
  EXPECT_EQ(scene->LiveLevel(), "Level2");
  EXPECT_EQ(scene->world.roots().size(), rootsBefore) << "the new level in place of the old one";
  EXPECT_EQ(scene->world.failureCount(), 0);
}

// Going back from 0 stores -1, whose remainder of -1 becomes 2 after adding 3, so the last of the
// three records is loaded. Skipping forward from there returns to 0 and Level0.
TEST_F(LevelFlow, PreviousLevelAtZeroStoresMinusOneAndLoadsTheLastRecord) {
  auto scene = Started(std::nullopt);
  scene->manager().PreviousLevel();
  EXPECT_EQ(scene->storage->saved["LevelIndex"], -1);
  EXPECT_EQ(scene->manager().GetLevel(), -1);
  EXPECT_EQ(scene->manager().GetLevelString(), "-1");
  EXPECT_EQ(scene->LiveLevel(), "Level2");
  EXPECT_EQ(scene->manager().liveSo(), scene->manager().LevelListSo->LevelSos[2]);

  scene->manager().SkipLevel();
  EXPECT_EQ(scene->manager().GetLevel(), 0);
  EXPECT_EQ(scene->LiveLevel(), "Level0");
  EXPECT_EQ(scene->world.failureCount(), 0);
}

// Content that names no playable level: the manager reports it once per set-up, raises no level
// start and leaves no sequencer, and the game runs on; loading again reports it again.
TEST_F(LevelFlow, AnEmptyLevelListOrATemplateWithoutASequencerIsReportedAndStartsNoLevel) {
  struct Case {
    const char* name;
    bool withRecord;  // one record whose template holds no GameStatesManager
    const char* error;
  } cases[] = {
      {"an empty list", false, "The level list NoLevels holds no level"},
      {"a template without a sequencer", true, "The level template prefabs/Plain has no GameStatesManager"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainScene scene(std::nullopt);
    // Both cases share this list; the first leaves it empty and the second adds a record whose
    // template exists but has no sequencer.
    auto list = std::make_shared<game::LevelListSo>();
    list->name = "NoLevels";
    if (c.withRecord) {
      auto record = std::make_shared<game::LevelSo>();
      record->MiniGameTypes.Add(game::MiniGameType::Arm);
      record->Prefab = scene.library.LoadTemplate("prefabs/Plain");
      list->LevelSos.Add(engine::Shared<game::LevelSo>(record));
    }
    // Swapped in before any frame runs, because the manager reads the list when it sets up the
    // level in the first frame.
    scene.manager().LevelListSo = engine::Shared<game::LevelListSo>(list);
    int starts = 0;
    Subscription onStart(QuorGameManager::OnLevelStart, [&] { ++starts; });

    // Runs past the walk-in as well, so a level started by mistake would have time to show itself.
    scene.Frames(1 + kWalkInFrames);
    EXPECT_EQ(scene.log.Count(engine::LogLevel::Error, c.error), 1) << FirstText(scene);
    EXPECT_EQ(starts, 0) << "no level-start event for a level that cannot be played";
    EXPECT_FALSE(scene.manager().GetGamesStatesManager());
    // Taken after the first failed set-up, so in the template case it includes any copy that
    // set-up left at the root. The count must not grow when the load is repeated.
    std::size_t roots = scene.world.roots().size();

    scene.manager().RestartLevel();
    scene.Frames(kWalkInFrames);
    EXPECT_EQ(scene.log.Count(engine::LogLevel::Error, c.error), 2);
    // Counts errors of any text, so together with the line above it shows that both entries are
    // the expected message.
    EXPECT_EQ(scene.log.Count(engine::LogLevel::Error), 2) << "nothing else went wrong";
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(scene.world.roots().size(), roots) << "a copy made of the template goes with the next load";
    EXPECT_EQ(scene.world.failureCount(), 0) << "no handler aborted";
  }
}

// The index counts levels reached; at the ends of the stored int's range it stays put instead
// of overflowing (a wrap would send a player from the last level to the most negative one).
TEST_F(LevelFlow, TheStoredIndexStaysAtTheEndsOfItsRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  enum class Move { Success, Skip, Previous };
  struct Case {
    const char* name;
    int stored;
    Move move;
    int expected;
  } cases[] = {{"success at the top", kMax, Move::Success, kMax},
               {"success just below it", kMax - 1, Move::Success, kMax},
               {"skip at the top", kMax, Move::Skip, kMax},
               {"previous at the bottom", kMin, Move::Previous, kMin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayJournal().clear();
    // The limits are valid indexes for loading too: 2147483647 has remainder 1, and -2147483648
    // has remainder -2, which becomes 1, so both play Level1.
    auto scene = Started(c.stored);
    // Only the success cases raise the complete event, so this is compared in that branch alone.
    std::optional<int> indexSeen;
    Subscription onComplete(QuorGameManager::OnLevelComplete,
                            [&] { indexSeen = scene->manager().GetLevel(); });
    switch (c.move) {
      case Move::Success:
        scene->manager().LevelCompleted(true);
        EXPECT_EQ(indexSeen, c.expected) << "what the level-complete listeners read";
        break;
      case Move::Skip:
        scene->manager().SkipLevel();
        break;
      case Move::Previous:
        scene->manager().PreviousLevel();
        break;
    }
    EXPECT_EQ(scene->storage->saved["LevelIndex"], c.expected);
    EXPECT_EQ(scene->manager().GetLevelString(), std::to_string(c.expected));
    // Loads once more from the index now stored, to show that a value at the limit still leads to
    // a record inside the list.
    scene->manager().RestartLevel();
    // The expected record comes from the manager's own RecordIndexOf, so this checks that loading
    // agrees with that lookup; the remainders themselves are covered by the stored-index test.
    EXPECT_EQ(scene->manager().liveSo(),
              scene->manager().LevelListSo->LevelSos[scene->manager().RecordIndexOf(c.expected)]);
    EXPECT_EQ(scene->world.failureCount(), 0);
  }
}

}  // namespace
}  // namespace game_test
