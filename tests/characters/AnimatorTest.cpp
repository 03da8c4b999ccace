// The animator against controllers made in code: cross-fade timing on the virtual clock, root
// motion, the blended pose, enabling and disabling, and what loading a controller rejects.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "characters/CharacterTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/ContentError.h"

namespace character_test {
namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorState;
using engine::Bone;
using engine::Quat;
using engine::Vec3;

// Velocity is in metres per second along the object's own axes and turnRate in degrees per second;
// left at their defaults, the state keeps the object where it stands even with root motion on.
AnimatorState State(std::string name, float length, bool loop, Vec3 velocity = {}, float turnRate = 0) {
  AnimatorState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  s.velocity = velocity;
  s.turnRate = turnRate;
  return s;
}

// Each key pairs a time within the state, from 0 to 1, with the bone's Euler angles in degrees.
// The state is taken by value and handed back, so a call to State can be nested directly in the
// argument.
AnimatorState WithTrack(AnimatorState s, Bone bone, std::vector<std::pair<float, Vec3>> keys) {
  engine::BoneTrack t;
  t.bone = bone;
  for (auto& [at, euler] : keys) t.keys.Add({at, euler});
  s.bones.Add(t);
  return s;
}

// The tests depend on these exact numbers and on the order: Idle must stay first, since it is what
// an empty or unknown default state falls back to. The differing lengths show whose length a fade
// is measured by.
std::shared_ptr<AnimatorController> TestController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "TestController";
  c->states.Add(State("Idle", 2, true));
  c->states.Add(State("Walk", 1, true, {0, 0, 1}));
  c->states.Add(State("Turn", 1, true, {}, 90));
  c->states.Add(State("Lunge", 0.5f, false, {0, 0, 2}));  // does not loop: moves 1 m, then stops
  c->states.Add(State("Long", 4, true));
  c->states.Add(WithTrack(State("Raise", 1, false), Bone::RightArm, {{0, {0, 0, 0}}, {1, {-90, 0, 0}}}));
  // There is no key at 1, so from 0.5 on the loop heads back to the first key: -20 at 0.5, 0 at
  // 0.75 and 20 again at the wrap.
  c->states.Add(WithTrack(State("Swing", 1, true), Bone::LeftLeg, {{0, {20, 0, 0}}, {0.5f, {-20, 0, 0}}}));
  return c;
}

class AnimatorFixture : public CharacterWorld {
 protected:
  // An animator on a new object, with its fields set before its creation step runs.
  Animator& Make(const std::string& defaultState, bool rootMotion = false) {
    engine::GameObject& go = world.CreateStaged("Body");
    Animator& a = go.AddComponent<Animator>();
    a.controller = engine::Shared<AnimatorController>(controller);
    a.defaultState = defaultState;
    a.applyRootMotion = rootMotion;
    world.AttachStaged(go);
    return a;
  }
  // Angle of a bone's pose from rest, in degrees.
  static float Bent(const Animator& a, Bone b) { return Quat::Angle(Quat::Identity(), a.BonePose(b)); }

  std::shared_ptr<AnimatorController> controller = TestController();
};

// The fraction applies to the state being left: 0.25 of the 2 s Idle is 0.5 s, or 30 frames.
// Measured by the 1 s Turn being entered, it would be 0.25 s.
TEST_F(AnimatorFixture, CrossFadeLastsItsFractionOfTheStateBeingLeftToTheFrame) {
  struct Case {
    const char* from;
    float normalized;
    double seconds;
    int frames;  // at 60 per second
  } cases[] = {
      {"Idle", 0.25f, 0.5, 30},                            // 2 s state
      {"Idle", 1.0f, 2.0, 120}, {"Long", 0.5f, 2.0, 120},  // 4 s state
      {"Walk", 0.01f, 0.01, 1},                            // practically a cut
      {"Walk", 0.0f, 0.0, 0},                              // a cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.normalized));
    Animator& a = Make(c.from);
    Frames(3);
    a.CrossFade("Turn", c.normalized);
    EXPECT_EQ(a.CurrentStateName(), "Turn");
    EXPECT_NEAR(a.TransitionDuration(), c.seconds, 1e-6);
    // A fade of no length is over as soon as CrossFade returns, with no frame needed.
    if (c.frames == 0) {
      EXPECT_FALSE(a.IsInTransition());
      continue;
    }
    // Stopping one frame short pins the end from both sides. For Walk at 0.01 this runs no frames:
    // the fade is still on right after the call, and the next frame, longer than 0.01 s, ends it.
    Frames(c.frames - 1);
    EXPECT_TRUE(a.IsInTransition()) << "one frame before its end";
    Frames(1);
    EXPECT_FALSE(a.IsInTransition()) << "over in the frame its time is reached";
  }
}

TEST_F(AnimatorFixture, InterruptedFadeFadesFromWhereItStoodOverTheStateItWasEntering) {
  Animator& a = Make("Raise");
  Frames(60);                 // Raise held at -90
  a.CrossFade("Idle", 0.5f);  // 0.5 s out of the 1 s Raise
  Frames(15);
  // Bent is an unsigned angle, so the arm's -90 reads as 90. After 15 of the fade's 30 frames,
  // half of it is left: 45.
  float reached = Bent(a, Bone::RightArm);
  EXPECT_NEAR(reached, 90.0f * 0.5f, 0.05f) << "halfway from -90 to rest";
  // Idle counts as the state being left although its own fade was only half done, so the new fade
  // lasts 0.5 of 2 s.
  a.CrossFade("Long", 0.5f);  // leaving Idle (2 s): 1 s
  EXPECT_NEAR(Bent(a, Bone::RightArm), reached, 1e-3f) << "no jump where the fade was cut";
  EXPECT_NEAR(a.TransitionDuration(), 1.0, 1e-9);
  Frames(30);
  // Halfway through the second fade, half of the 45 degrees it started from remains: 22.5.
  EXPECT_NEAR(Bent(a, Bone::RightArm), reached * 0.5f, 0.05f);
  Frames(30);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_NEAR(Bent(a, Bone::RightArm), 0.0f, 1e-3f);
}

TEST_F(AnimatorFixture, RootMotionMovesByTheStatesVelocityOnGameTime) {
  struct Case {
    const char* name;
    const char* state;
    bool rootMotion;
    // May be null, in which case the animator simply runs on.
    std::function<void(AnimatorFixture&, Animator&)> during;  // run once, after the first frame
    // Counts the whole run, including the frame before the change.
    int frames;
    float metres;  // along the object's forward
  } cases[] = {
      {"walk, on, 1 s", "Walk", true, nullptr, 60, 1.0f},
      {"walk, on, 2 s", "Walk", true, nullptr, 120, 2.0f},
      {"walk, off", "Walk", false, nullptr, 60, 0.0f},
      {"walk, disabled", "Walk", true, [](AnimatorFixture&, Animator& a) { a.SetEnabled(false); }, 60,
       1 / 60.0f},
      {"walk, object inactive", "Walk", true,
       [](AnimatorFixture&, Animator& a) { a.gameObject().SetActive(false); }, 60, 1 / 60.0f},
      {"walk at half time scale", "Walk", true,
       [](AnimatorFixture& f, Animator&) { f.world.clock().SetTimeScale(0.5); }, 61, 1 / 60.0f + 0.5f},
      {"a clip that does not loop moves only while it plays", "Lunge", true, nullptr, 120, 1.0f},
      {"walk faded into idle over 0.5 s moves a quarter metre more", "Walk", true,
       [](AnimatorFixture&, Animator& a) { a.CrossFade("Idle", 0.5f); }, 120, 1 / 60.0f + 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock is shared by the cases, so the half speed set by one would otherwise slow the
    // next.
    world.clock().SetTimeScale(1);
    Animator& a = Make(c.state, c.rootMotion);
    // With the object turned, a velocity applied along world axes would show up in z instead of x.
    a.transform().SetEulerAngles({0, 90, 0});  // forward is +X
    // One frame of walking comes before the change, which is why the stopped cases still expect
    // 1/60 m. At half time scale the other 60 frames add 0.5 m; in the fade to Idle, Walk's share
    // falls from 1 to 0 over 0.5 s, adding 0.25 m.
    Frames(1);
    if (c.during) c.during(*this, a);
    Frames(c.frames - 1);
    Vec3 p = a.transform().position();
    EXPECT_NEAR(p.x, c.metres, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    world.DestroyImmediate(a.gameObject());
  }
}

TEST_F(AnimatorFixture, DisabledAnimatorHoldsItsPoseAndGoesOnWhereItStoodWhenEnabled) {
  Animator& a = Make("Walk", true);
  Frames(30);
  a.SetEnabled(false);
  Vec3 stood = a.transform().position();
  a.Play("Raise");  // asked for while disabled: shows once enabled
  // Long enough to finish Raise: had this time counted, the arm would end at 90 instead of the 45
  // expected below.
  Frames(60);
  EXPECT_EQ(a.transform().position(), stood);
  EXPECT_NEAR(Bent(a, Bone::RightArm), 0.0f, 1e-4f) << "the walk's pose is held";
  a.SetEnabled(true);
  Frames(30);
  EXPECT_EQ(a.CurrentStateName(), "Raise");
  EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-5f) << "the disabled second was not played";
  EXPECT_NEAR(Bent(a, Bone::RightArm), 45.0f, 0.05f);
}

TEST_F(AnimatorFixture, TurnRateTurnsAboutTheObjectsOwnUpAxis) {
  Animator& a = Make("Turn", true);
  Frames(60);
  EXPECT_NEAR(Yaw(a.transform().rotation()), 90.0f, 1e-3f);
  EXPECT_EQ(a.transform().position(), (Vec3{}));
}

TEST_F(AnimatorFixture, PoseFollowsTheKeysAndBlendsAcrossAFade) {
  Animator& a = Make("Raise");
  Frames(30);
  EXPECT_NEAR(Bent(a, Bone::RightArm), 45.0f, 0.05f);
  EXPECT_NEAR(Bent(a, Bone::Head), 0.0f, 1e-4f) << "a bone without a track stays at rest";
  // This brings Raise to 1.5 s, half a second past its end.
  Frames(60);
  EXPECT_NEAR(Bent(a, Bone::RightArm), 90.0f, 0.05f) << "a clip that does not loop holds its last key";

  // Play switches without a fade and starts Swing from its beginning, so the frames below count
  // from 0.
  a.Play("Swing");
  Frames(45);  // 0.75 of the loop: halfway from -20 back to the first key's 20
  EXPECT_NEAR(Bent(a, Bone::LeftLeg), 0.0f, 0.05f);
  Frames(15);
  EXPECT_NEAR(Bent(a, Bone::LeftLeg), 20.0f, 0.05f) << "wrapped to the first key";
}

TEST_F(AnimatorFixture, UnknownStateIsAWarningAndChangesNothing) {
  Animator& a = Make("Walk");
  Frames(10);
  a.CrossFade("Fly", 0.25f);
  a.Play("Fly");
  EXPECT_EQ(a.CurrentStateName(), "Walk");
  EXPECT_FALSE(a.IsInTransition());
  // One warning from CrossFade and one from Play, each naming both the object and the controller.
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "Animator on 'Body'"), 2);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "'TestController' has no state 'Fly'"), 2);
  EXPECT_EQ(Errors(), 0);
}

// The state is chosen while Make attaches the object, so it can be read before any frame runs. The
// single warning belongs to "Nope"; an empty name takes the first state silently.
TEST_F(AnimatorFixture, DefaultStateIsTheNamedOneOrTheFirst) {
  EXPECT_EQ(Make("").CurrentStateName(), "Idle");
  EXPECT_EQ(Make("Long").CurrentStateName(), "Long");
  EXPECT_EQ(Make("Nope").CurrentStateName(), "Idle");
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "field 'defaultState'"), 1);
}

TEST_F(AnimatorFixture, NormalizedTimeCountsLoopsAndIntegersDefaultToZero) {
  Animator& a = Make("Walk");
  Frames(90);
  // The whole part counts finished loops and the fraction is the place in the current one: 1.5 s
  // of a 1 s state is one loop and a half.
  EXPECT_NEAR(a.normalizedTime(), 1.5f, 1e-5f);
  EXPECT_EQ(a.GetInteger("pose"), 0);
  a.SetInteger("pose", 3);
  EXPECT_EQ(a.GetInteger("pose"), 3);
}

TEST_F(AnimatorFixture, WithoutAControllerItWarnsAndDoesNothing) {
  engine::GameObject& go = world.CreateObject("Empty");
  Animator& a = go.AddComponent<Animator>();
  a.Play("Walk");
  Frames(5);
  EXPECT_EQ(a.CurrentStateName(), "");
  EXPECT_EQ(a.BonePose(Bone::Hips), Quat::Identity());
  // The total stays at two after five frames, so the missing controller is not reported anew on
  // each frame.
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "has no controller"), 2);
  EXPECT_EQ(world.failureCount(), 0);
}

// Loading rejects states that could not play, naming the file and the JSON path.
TEST_F(AnimatorFixture, LoadingRejectsMeaninglessStatesNamingFileAndPath) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("sillage-animator-" + std::to_string(::getpid()));
  fs::create_directories(root / "records");
  engine::ContentLibrary content(root, Types());
  struct Case {
    const char* states;
    // Indices count from zero, so /states/1/length is the length of the second state.
    const char* pointer;
    const char* message;
  } cases[] = {
      {R"([{"name": "A"}, {"name": "B", "length": 0}])", "/states/1/length", "length must be a positive"},
      {R"([{"length": 1}])", "/states/0/name", "needs a name"},
      {R"([{"name": "A", "bones": [{"bone": "Head", "keys": [{"at": 0.5}, {"at": 0.25}]}]}])",
       "/states/0/bones/0/keys/1/at", "in order"},
      {R"([{"name": "A", "bones": [{"bone": "Head", "keys": [{"at": 1.5}]}]}])",
       "/states/0/bones/0/keys/0/at", "0..1"},
      {R"([{"name": "A", "bones": [{"bone": "Head"}, {"bone": "Head"}]}])", "/states/0/bones/1/bone",
       "two tracks"},
      {R"([{"name": "A", "bones": [{"bone": "Tail"}]}])", "/states/0/bones/0/bone", "unknown Bone 'Tail'"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states);
    std::string name = "records/Bad" + std::to_string(n++);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before LoadRecord reads it.
    std::ofstream(root / (name + ".json"))
        << R"({"type": "AnimatorController", "states": )" << c.states << "}";
    try {
      content.LoadRecord(name);
      // Reached only if the bad record was accepted; the failure is noted and the remaining cases
      // still run.
      ADD_FAILURE() << "loaded";
    } catch (const engine::ContentError& e) {
      EXPECT_NE(e.file().find(name + ".json"), std::string::npos) << e.what();
      EXPECT_EQ(e.jsonPath(), c.pointer) << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace character_test
