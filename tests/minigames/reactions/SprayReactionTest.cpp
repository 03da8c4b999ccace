// The spray reactions in a running level: the main scene loads the arm or the chest level, the
// woman walks in and the sequencer plays the reaction. What the reaction sets up, the fail and
// success effects to the frame after the last spray, clearing the set, and the one report of the
// outcome to the level manager.

#include "characters/CharacterAnimationController.h"
#include "core/QuorGameManager.h"
#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Ui.h"
#include "level/LevelManager.h"
#include "level/records/PerfumeBottleSo.h"
#include "minigames/reactions/ArmReaction.h"
#include "minigames/reactions/ChestReaction.h"
#include "minigames/reactions/ReactionParticlesController.h"
#include "minigames/spraying/SprayingTestSupport.h"
#include "scene/CameraManager.h"
#include "scene/EnvironmentController.h"

namespace spraying_test {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using game::QuorGameManager;
using game::Waypoint;

// Frames from a tap to the spray's action, 1.5 s at 60 frames a second. The endings below are
// timed from tap + 90.
constexpr int kSprayFrames = 90;

// Counts the level manager's outcome reports for the length of a test. The events are static
// and outlive the world, so the subscriptions are always removed.
class OutcomeCounter {
 public:
  OutcomeCounter() {
    QuorGameManager::OnLevelComplete.Add(onComplete_);
    QuorGameManager::OnLevelFail.Add(onFail_);
  }
  ~OutcomeCounter() {
    QuorGameManager::OnLevelComplete.Remove(onComplete_);
    QuorGameManager::OnLevelFail.Remove(onFail_);
  }
  // The handlers capture this, so a copy would hold callbacks that count into the object it was
  // copied from.
  OutcomeCounter(const OutcomeCounter&) = delete;
  OutcomeCounter& operator=(const OutcomeCounter&) = delete;

  int successes = 0, failures = 0;
  std::int64_t lastFrame = -1;

 private:
  // Each handler passes its own counter to Note, and both share lastFrame. They are initialised
  // before the constructor body subscribes them, and the same members are handed to Remove.
  QuorGameManager::GameEvents onComplete_{[this] { Note(successes); }};
  QuorGameManager::GameEvents onFail_{[this] { Note(failures); }};
  void Note(int& counter) {
    ++counter;
    // If no world is current when a static event is raised, the report is still counted and
    // lastFrame keeps its value.
    if (auto* w = engine::World::TryCurrent()) lastFrame = w->clock().frame();
  }
};

// The fixture drives a level in three steps: StartLevel brings it to the armed bottle, SprayAll
// taps through the poses, and ToFrame moves to exact frames counted from playFrame or from the
// last spray's action.
class Reactions : public SprayWorld {
 protected:
  // Loads the main scene with `levelIndex` stored, puts the bottle in the data store as the bottle
  // pick would, and runs until the sequencer has played the reaction (the bottle is armed).
  void StartLevel(int levelIndex, bool isFail,
                  engine::List<Color> colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}}) {
    // Must be stored before the scene loads, since the level manager picks the level from this
    // value when it is set up.
    storage->saved[game::LevelManager::LevelPrefName] = levelIndex;
    Load("scenes/Spray");
    bottle = &Find("PerfumeBottle");
    perfume = bottle->GetComponent<game::Perfume>().get();
    spray = bottle->GetComponent<game::PerfumeSprayController>().get();
    auto& data = game::DataStore::Instance->PerfumeData;
    data.Perfume = perfume;
    data.Colors = std::move(colors);
    Frames(1);  // the level is set up; its set-up clears the fail flag
    data.IsFail = isFail;
    level = game::LevelManager::Instance->liveLevel().get();
    // A fatal check leaves StartLevel only, not the test that called it.
    ASSERT_NE(level, nullptr);
    while (!spray->IsEnable && frame() < 400) Frames(1);
    // The wait gives up at frame 400, so a reaction that never starts ends in this message instead
    // of an endless loop.
    ASSERT_TRUE(spray->IsEnable) << "the reaction never armed the bottle: " << FirstError();
    playFrame = frame();
  }

  // Sprays at every pose as soon as the bottle takes taps; returns the frame of the last tap.
  std::int64_t SprayAll() {
    std::int64_t last = -1;
    // Read once before the taps. A bottle with no poses for the reaction counts 0, and the loop
    // below still taps once.
    const int poses = spray->bottleWaypoints().Count();
    for (int i = 0; i < std::max(poses, 1); ++i) {
      while (!spray->IsEnable && frame() < 5000) Frames(1);
      // A spray turns IsEnable off, so the wait above holds each further tap back until the bottle
      // is armed again.
      last = Tap(*bottle);
    }
    return last;
  }

  // Paths are relative to the level's root. A missing object throws, and the test fails with the
  // path named instead of reading through null.
  GameObject& InLevel(const std::string& path) {
    engine::Transform* t = level->Find(path);
    if (!t) throw std::runtime_error("no " + path + " in the level");
    return t->gameObject();
  }
  engine::ParticleSystem& Particles(const std::string& path) {
    return *InLevel(path).GetComponent<engine::ParticleSystem>();
  }
  // Reads x alone and relies on the scale being uniform; tests that need the whole vector compare
  // localScale themselves.
  float Uniform(const std::string& path) { return InLevel(path).transform().localScale().x; }
  engine::Animator& WomanAnimator() { return *Find("Woman").GetComponent<engine::Animator>(); }
  float SadWeight() {
    return FindAnywhere("Woman/Face").GetComponent<engine::SkinnedMeshRenderer>()->GetBlendShapeWeight(2);
  }
  Waypoint Camera() const { return game::CameraManager::Instance->lastWaypoint(); }
  QuietFlavorPick& FlavorPick() { return *InLevel("FlavorPick").GetComponent<QuietFlavorPick>(); }

  // Built after the SprayWorld base and destroyed before it, so the handlers are gone from the
  // static events before the base is torn down.
  OutcomeCounter outcomes;
  GameObject* bottle = nullptr;
  game::Perfume* perfume = nullptr;
  game::PerfumeSprayController* spray = nullptr;
  engine::Transform* level = nullptr;
  std::int64_t playFrame = -1;
};

TEST_F(Reactions, PlaySetsTheSceneForSprayingAndArmsTheBottleAtOnce) {
  StartLevel(0, false);
  EXPECT_FALSE(game::EnvironmentController::Instance->Table->activeSelf()) << "the table is hidden";
  EXPECT_EQ(Camera(), Waypoint::WomanArm);
  EXPECT_TRUE(Near(spray->Color, Color{0, 0, 1, 1})) << "the last flavour's colour";
  Frames(5);
  EXPECT_EQ(WomanAnimator().CurrentStateName(), "Arm_1");
  EXPECT_FALSE(WomanAnimator().applyRootMotion);

  // The fog fades to the reaction's FogValue over 1 s.
  ToFrame(playFrame + 60);
  EXPECT_FLOAT_EQ(Find("Fog").GetComponent<engine::SpriteRenderer>()->color.a, 0.6f);

  // The bottle moves to its first arm pose over 4.5 s, whatever that pose's own time.
  ToFrame(playFrame + 269);
  // 4.5 s is 270 frames: at 269 the bottle is still short of the pose, and one frame later it is
  // on it exactly.
  EXPECT_NE(bottle->transform().position(), (Vec3{-1, 1.2f, 0.8f}));
  Frames(1);
  EXPECT_EQ(bottle->transform().position(), (Vec3{-1, 1.2f, 0.8f}));
  EXPECT_TRUE(Near(bottle->transform().localScale(), Vec3{0.8f, 0.8f, 0.8f}));
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Reactions, ATapDuringTheFirstMoveAlreadySprays) {
  StartLevel(0, false);
  Frames(30);
  const std::int64_t tap = Tap(*bottle);
  ASSERT_NE(tap, -1);
  EXPECT_GT(PulsesBetween(tap, tap), 0);
  EXPECT_FALSE(spray->IsEnable);
  EXPECT_TRUE(spray->ParticleSystem->isPlaying());
}

// One ending of a reaction. endFrames is 180 (3 s) for a fail and 150 (2.5 s) for a success, and
// mist is the colour sprayed: the fail colour, or the last flavour's.
struct OutcomeCase {
  const char* name;
  int levelIndex;  // 0: arm, 1: chest
  bool isFail;
  int endFrames;  // after the last spray's action
  Waypoint endCamera;
  Color mist;
};
std::ostream& operator<<(std::ostream& os, const OutcomeCase& c) { return os << c.name; }

class Outcome : public Reactions, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, TheReactionEndsOnTimeClearsTheSetAndReportsOnce) {
  const OutcomeCase& c = GetParam();
  StartLevel(c.levelIndex, c.isFail);
  EXPECT_TRUE(Near(spray->Color, c.mist));
  // Held still until the ending, so that enabling it shows.
  WomanAnimator().SetEnabled(false);

  const std::int64_t lastTap = SprayAll();
  const std::int64_t action = lastTap + kSprayFrames;
  // Stops one frame before the ending; the changes checked below must then appear in the single
  // frame after it.
  ToFrame(action + c.endFrames - 1);
  EXPECT_EQ(outcomes.successes + outcomes.failures, 0) << "not before its time";
  EXPECT_TRUE(InLevel("FlavorPick").activeSelf());
  EXPECT_TRUE(bottle->activeSelf());
  EXPECT_FALSE(WomanAnimator().enabled());

  Frames(1);
  EXPECT_EQ(outcomes.lastFrame, action + c.endFrames);
  EXPECT_EQ(outcomes.failures, c.isFail ? 1 : 0);
  EXPECT_EQ(outcomes.successes, c.isFail ? 0 : 1);
  EXPECT_EQ(Camera(), c.endCamera);
  EXPECT_FALSE(InLevel("FlavorPick").activeSelf()) << "the flavour pick and its fluid are hidden";
  EXPECT_FALSE(bottle->activeSelf());
  EXPECT_TRUE(WomanAnimator().enabled());
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
  // A success stores the next level's index, for example 0 becomes 1 after the arm level; a fail
  // leaves the stored index as it was.
  EXPECT_EQ(storage->saved[game::LevelManager::LevelPrefName], c.isFail ? c.levelIndex : c.levelIndex + 1);

  Frames(5 * 60);
  EXPECT_EQ(outcomes.successes + outcomes.failures, 1) << "reported once";
  EXPECT_EQ(FlavorPick().plays, 0) << "the sequencer's finish callback is never called";
}

// The generator makes each case's name part of the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Reactions, Outcome,
    ::testing::Values(OutcomeCase{"ArmFail", 0, true, 180, Waypoint::WomanArmFail, {0, 0.5f, 0, 1}},
                      OutcomeCase{"ArmSuccess", 0, false, 150, Waypoint::WomanArmFinal, {0, 0, 1, 1}},
                      OutcomeCase{"ChestFail", 1, true, 180, Waypoint::WomanChestFail, {0, 0.5f, 0, 1}},
                      OutcomeCase{"ChestSuccess", 1, false, 150, Waypoint::WomanChestFinal, {0, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reactions, TheOutcomeIsTheFailFlagReadWhenTheReactionStarts) {
  StartLevel(0, true);
  game::DataStore::Instance->PerfumeData.IsFail = false;  // too late to change the outcome
  const std::int64_t action = SprayAll() + kSprayFrames;
  ToFrame(action + 180);
  EXPECT_EQ(outcomes.failures, 1);
  EXPECT_EQ(outcomes.successes, 0);
  EXPECT_TRUE(Near(spray->sprayMaterial()->color, Color{0, 0.5f, 0, 0.5f})) << "sprayed in the fail colour";
}

TEST_F(Reactions, ArmFailTurnsTheFaceSadBlushesAndStartsTheFailParticlesOnTime) {
  StartLevel(0, true);
  const std::int64_t action = SprayAll() + kSprayFrames;
  ToFrame(action);
  EXPECT_FLOAT_EQ(Uniform("Reaction/BlushOutside"), 0.2f);
  EXPECT_FLOAT_EQ(Uniform("Reaction/BlushInside"), 0.0f);
  Frames(1);
  EXPECT_GT(SadWeight(), 0.0f) << "the face turns sad at once";

  ToFrame(action + 30);
  // A 0.5 s delay is 30 frames. Frame 30 still shows the start value and frame 31 the first
  // growth, so the outer blush takes 2 s to end at frame 150.
  EXPECT_FLOAT_EQ(Uniform("Reaction/BlushOutside"), 0.2f) << "the outer blush waits 0.5 s";
  Frames(1);
  EXPECT_GT(Uniform("Reaction/BlushOutside"), 0.2f);

  ToFrame(action + 59);
  EXPECT_FALSE(Particles("Reaction/Effects/Tears").isPlaying());
  EXPECT_FALSE(Particles("Reaction/Effects/Sparks").isPlaying());
  Frames(1);
  EXPECT_TRUE(Particles("Reaction/Effects/Tears").isPlaying()) << "fail particles at 1 s";
  EXPECT_TRUE(Particles("Reaction/Effects/Sparks").isPlaying());
  EXPECT_FALSE(Particles("Reaction/Effects/Hearts").isPlaying()) << "no success particles";
  EXPECT_FLOAT_EQ(SadWeight(), 60.0f) << "the sad expression is complete after 1 s";

  ToFrame(action + 90);
  // Delayed by 90 frames, the inner blush grows for 1 s against the outer one's 2 s, and both end
  // on frame 150.
  EXPECT_FLOAT_EQ(Uniform("Reaction/BlushInside"), 0.0f) << "the inner blush waits 1.5 s";
  Frames(1);
  EXPECT_GT(Uniform("Reaction/BlushInside"), 0.0f);

  ToFrame(action + 149);
  EXPECT_LT(Uniform("Reaction/BlushOutside"), 1.0f);
  EXPECT_LT(Uniform("Reaction/BlushInside"), 1.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(Uniform("Reaction/BlushOutside"), 1.0f) << "both blushes end at 2.5 s";
  EXPECT_FLOAT_EQ(Uniform("Reaction/BlushInside"), 1.0f);
  EXPECT_EQ(InLevel("Reaction/BlushInside").transform().localScale(), (Vec3{1, 1, 1}));
}

TEST_F(Reactions, ChestFailGrowsAndFadesInTheBlushImage) {
  StartLevel(1, true);
  const std::int64_t action = SprayAll() + kSprayFrames;
  // Scale and alpha run together: both hold their start values through frame 30 and reach 1 by
  // frame 150.
  auto& image = *InLevel("Reaction/Canvas/Blush").GetComponent<engine::Image>();
  ToFrame(action + 30);
  EXPECT_FLOAT_EQ(Uniform("Reaction/Canvas/Blush"), 0.1f);
  EXPECT_FLOAT_EQ(image.color.a, 0.0f);
  Frames(1);
  EXPECT_GT(Uniform("Reaction/Canvas/Blush"), 0.1f);
  EXPECT_GT(image.color.a, 0.0f);
  ToFrame(action + 150);
  EXPECT_FLOAT_EQ(Uniform("Reaction/Canvas/Blush"), 1.0f);
  EXPECT_FLOAT_EQ(image.color.a, 1.0f);
  EXPECT_FLOAT_EQ(image.color.r, 1.0f) << "only the alpha is faded";
  EXPECT_FLOAT_EQ(image.color.g, 0.3f);
}

TEST_F(Reactions, SuccessPlaysItsParticlesAfterHalfASecondAndNoBlush) {
  StartLevel(0, false);
  const std::int64_t action = SprayAll() + kSprayFrames;
  ToFrame(action + 29);
  EXPECT_FALSE(Particles("Reaction/Effects/Hearts").isPlaying());
  Frames(1);
  EXPECT_TRUE(Particles("Reaction/Effects/Hearts").isPlaying());
  // Past the end of the level at frame 150, so a fail effect that started late would show too.
  ToFrame(action + 200);
  EXPECT_FALSE(Particles("Reaction/Effects/Tears").isPlaying());
  EXPECT_FLOAT_EQ(Uniform("Reaction/BlushOutside"), 0.2f);
  EXPECT_FLOAT_EQ(SadWeight(), 0.0f);
  EXPECT_FLOAT_EQ(Uniform("Reaction/Effects/Bubble1"), 0.0f) << "fail objects stay down";
}

TEST_F(Reactions, FailObjectsGrowToTheirDrawnScaleAfterTheirDrawnDelayPastTheEnd) {
  StartLevel(0, true);
  // Per fail object a target scale from FailTargetScale, then a start delay from [1, 2].
  auto& random = ScriptRandom();
  // Values are queued by range. The first object draws scale 0.5 and delay 1, the second scale 2
  // and delay 2, so both ends of both ranges are used.
  random.Queue(0.5f, 2.0f, {0.5f, 2.0f});
  random.Queue(1.0f, 2.0f, {1.0f, 2.0f});
  const std::int64_t action = SprayAll() + kSprayFrames;
  ToFrame(action);
  ASSERT_EQ(random.draws.size(), 4u);
  // Draws alternate scale, delay, scale, delay, so i is an object's scale draw and i + 1 its
  // delay.
  for (int i : {0, 2}) {
    EXPECT_FLOAT_EQ(random.draws[i].min, 0.5f);
    EXPECT_FLOAT_EQ(random.draws[i].max, 2.0f);
    EXPECT_FLOAT_EQ(random.draws[i + 1].min, 1.0f);
    EXPECT_FLOAT_EQ(random.draws[i + 1].max, 2.0f);
  }

  ToFrame(action + 59);
  EXPECT_EQ(Uniform("Reaction/Effects/Bubble1"), 0.0f);
  ToFrame(action + 61);
  EXPECT_GT(Uniform("Reaction/Effects/Bubble1"), 0.0f) << "the first grows from 1 s";
  ToFrame(action + 119);
  EXPECT_EQ(Uniform("Reaction/Effects/Bubble2"), 0.0f) << "the second waits 2 s";
  ToFrame(action + 121);
  EXPECT_GT(Uniform("Reaction/Effects/Bubble2"), 0.0f);
  // The first object starts at 60 and has its full scale by 180, when the second, which started at
  // 120, is still growing.
  ToFrame(action + 180);
  EXPECT_EQ(InLevel("Reaction/Effects/Bubble1").transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(outcomes.failures, 1) << "the level ends at 3 s";
  EXPECT_LT(Uniform("Reaction/Effects/Bubble2"), 2.0f) << "still growing when the level ends";
  ToFrame(action + 240);
  // The reported end does not stop the growth: the second object reaches scale 2 by frame 240, 2 s
  // after its delay of 2 s.
  EXPECT_EQ(InLevel("Reaction/Effects/Bubble2").transform().localScale(), (Vec3{2, 2, 2}));
}

TEST_F(Reactions, FailObjectsDrawTheirScalesIndependentlyWithinTheRange) {
  struct Case {
    engine::Vec2 range;
  };
  // The range 1..1 leaves no choice, so all eight scales must be equal; 0.5..2 must give at least
  // two different ones.
  for (Case c : {Case{{1, 1}}, Case{{0.5f, 2}}}) {
    SCOPED_TRACE(testing::Message() << "range " << c.range.x << ".." << c.range.y);
    auto& effects = world.CreateObject("Effects").AddComponent<game::ReactionParticlesController>();
    std::vector<engine::Transform*> objects;
    for (int i = 0; i < 8; ++i) {
      auto& go = world.CreateObject("Bubble");
      go.transform().SetLocalScale({0, 0, 0});
      effects.FailObjects.Add(engine::Ref<engine::Transform>(go.transform()));
      objects.push_back(&go.transform());
    }
    effects.FailTargetScale = c.range;
    effects.PlayFail();
    // The longest delay and the growth take up to 2 s each, which makes 240 frames, plus one so
    // that the last growth has ended.
    Frames(4 * 60 + 1);
    std::set<float> seen;
    for (auto* t : objects) {
      const Vec3 s = t->localScale();
      EXPECT_EQ(s.x, s.y);
      EXPECT_EQ(s.x, s.z) << "uniform";
      EXPECT_GE(s.x, c.range.x);
      EXPECT_LE(s.x, c.range.y);
      seen.insert(s.x);
    }
    if (c.range.x == c.range.y)
      EXPECT_EQ(seen.size(), 1u);
    else
      EXPECT_GT(seen.size(), 1u) << "each object draws its own scale";
  }
}

TEST_F(Reactions, FailParticlesFollowRealTimeWhileTheEndFollowsGameTime) {
  StartLevel(0, true);
  const std::int64_t lastTap = SprayAll();
  const std::int64_t action = lastTap + kSprayFrames;
  ToFrame(action);
  world.clock().SetTimeScale(0.5);
  // Real time ignores the scale, so the particles start after 60 frames. On game time at half
  // speed they would take 120.
  ToFrame(action + 59);
  EXPECT_FALSE(Particles("Reaction/Effects/Tears").isPlaying());
  Frames(1);
  EXPECT_TRUE(Particles("Reaction/Effects/Tears").isPlaying()) << "1 s of real time";
  // 3 s of game time at scale 0.5 last 6 s, or 360 frames.
  ToFrame(action + 359);
  EXPECT_EQ(outcomes.failures, 0);
  Frames(1);
  EXPECT_EQ(outcomes.failures, 1) << "3 s of game time at half speed";
}

TEST_F(Reactions, ALevelWithoutItsFlavourPickStillEnds) {
  StartLevel(0, false);
  // Removed before the sprays; the ending normally hides this object and must cope when it is
  // gone.
  world.Destroy(engine::Ref<GameObject>(&InLevel("FlavorPick")));
  const std::int64_t action = SprayAll() + kSprayFrames;
  ToFrame(action + 150);
  EXPECT_EQ(outcomes.successes, 1);
  EXPECT_FALSE(bottle->activeSelf());
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Reactions, ABottleWithoutPosesForTheReactionStaysPutAndTheLevelStillEnds) {
  // The record is changed before the level starts, so the bottle finds no chest pose when it looks
  // for one.
  auto record = library.Load<game::PerfumeBottleSo>("records/bottles/SprayBottle");
  auto& list = record->MiniGameAndBottleWaypointsList;
  // Goes backwards because RemoveAt shifts the entries after it; going forwards would skip the one
  // following a removed entry.
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list[i].MiniGameType == game::MiniGameType::Chest) list.RemoveAt(i);
  StartLevel(1, true);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "no pose for mini-game Chest"), 1);
  const Vec3 start = bottle->transform().position();
  const std::int64_t tap = Tap(*bottle);
  // One tap is enough with no poses to visit, so the end comes 90 + 180 = 270 frames after it.
  ToFrame(tap + kSprayFrames + 180);
  EXPECT_EQ(outcomes.failures, 1);
  EXPECT_TRUE(Near(bottle->transform().position(), start));
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

}  // namespace
}  // namespace spraying_test
