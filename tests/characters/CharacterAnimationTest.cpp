// The characters' body animation on the test content: the woman's walk-in, the facade's
// operations, every key's state and expression, the men's come-and-kneel and the ring box.
//
// The test expression library gives each expression one shape of its own (Sad 2, Boring 3,
// Amazed 4, Smile 5, Painful 6, Kiss 7, weight 50 + index), so the weights tell which expression
// showed last; shape 9 belongs to none and shows whether the face was reset.

#include <map>
#include <optional>

#include "characters/CharacterAnimationController.h"
#include "characters/CharacterTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/tween/TweenSystem.h"

namespace character_test {
namespace {

using engine::Animator;
using engine::GameObject;
using engine::Ref;
using game::CharacterAnimationController;
using game::ManAnimationController;
using game::RingAnimationController;
using game::WomanAnimationController;
using WomanKey = WomanAnimationController::WomanAnimKey;
using ManKey = ManAnimationController::ManAnimKey;

// Tests preset this shape to 42 before an action. It then reads 0 if the action reset the face and
// still 42 if the face was left alone, since no entry of the table below targets it.
constexpr int kProbe = 9;
// Maps an expression to its shape index and the weight it ends at. Look-ups use at(), so a name
// missing here throws and fails the test instead of passing unnoticed.
const std::map<std::string, std::pair<int, float>> kExpressionShape = {
    {"Sad", {2, 52}},   {"Boring", {3, 53}},  {"Amazed", {4, 54}},
    {"Smile", {5, 55}}, {"Painful", {6, 56}}, {"Kiss", {7, 57}}};

// Reaches a scene's characters through the facade. The accessors look the objects up anew on each
// call and dereference them unchecked, so Load must come first, and woman() follows whichever
// woman the facade holds at that moment.
class Characters : public CharacterWorld {
 protected:
  void Load(const char* scene = "scenes/characters/WomanAndMen") { library.LoadScene(world, scene); }
  CharacterAnimationController& facade() const { return *CharacterAnimationController::Instance; }
  WomanAnimationController& woman() const { return *facade().WomanAnimationController; }
  Animator& body() const { return *woman().animator(); }
  engine::SkinnedMeshRenderer& faceOf(const WomanAnimationController& w) const {
    return *w.faceAnimationController()->skinnedMeshRenderer();
  }
  float Shape(int i) const { return faceOf(woman()).GetBlendShapeWeight(i); }
  void SetShape(int i, float w) const { faceOf(woman()).SetBlendShapeWeight(i, w); }
  // The expression the face shows now (shape at its weight), or "" when the probe shows no reset.
  void ExpectFace(const char* expression, const std::string& context) const {
    // A null expression means the action must not touch the face. The caller must have set the
    // probe to 42 and, for a named expression, let a second of frames run, because the weights are
    // tweened.
    if (!expression) {
      EXPECT_FLOAT_EQ(Shape(kProbe), 42) << context << ": the face was left as it was";
      return;
    }
    auto [index, value] = kExpressionShape.at(expression);
    EXPECT_FLOAT_EQ(Shape(index), value) << context << ": shows " << expression;
    EXPECT_FLOAT_EQ(Shape(kProbe), 0) << context << ": reset first";
  }
  // Gives -1 for a state the controller lacks. An expected fade computed from that is negative,
  // for example 0.25 * -1, so the comparison fails cleanly instead of dereferencing null.
  double LengthOf(const Animator& a, const std::string& state) const {
    auto* s = a.controller->FindState(state);
    return s ? s->length : -1;
  }
  ManAnimationController& Man(int i) const { return *facade().ManAnimationControllers[i]; }
};

// Follows the walk-in at 60 frames a second: walking until frame 75, turning until frame 105,
// callback at frame 135, which is 2.25 s. Checks one frame before a change and on the change
// itself pin the timing to a single frame.
TEST_F(Characters, WalkInCallsBackTwoAndAQuarterSecondsLaterToTheFrame) {
  Load();
  WomanAnimationController& w = woman();
  Animator& a = body();
  ASSERT_NEAR(Yaw(w.transform().rotation()), 90.0f, 1e-3f);  // facing +X
  std::optional<std::int64_t> calledIn;
  std::string stateThen;
  bool rootMotionThen = true;
  // State and root motion are copied inside the callback to capture what a caller sees at that
  // very moment: Idle_2 already playing and root motion already off.
  facade().GirlComeAnimation([&] {
    calledIn = frame();
    stateThen = a.CurrentStateName();
    rootMotionThen = a.applyRootMotion;
  });
  EXPECT_TRUE(a.applyRootMotion) << "on at once";
  EXPECT_EQ(a.CurrentStateName(), "Walk");

  ToFrame(74);
  EXPECT_EQ(a.CurrentStateName(), "Walk");
  ToFrame(75);  // 1.25 s
  EXPECT_EQ(a.CurrentStateName(), "TurnLeft");
  EXPECT_NEAR(Yaw(w.transform().rotation()), 90.0f, 1e-3f) << "the turn begins at its start value";
  // The walk fades in over a quarter of the 3 s idle: 0.375 m while it ramps up, then 0.5 m.
  EXPECT_NEAR(w.transform().position().x, 0.875f, 1e-3f);
  ToFrame(76);
  EXPECT_GT(Yaw(w.transform().rotation()), 90.5f);
  ToFrame(105);  // 1.75 s
  EXPECT_NEAR(Yaw(w.transform().rotation()), 180.0f, 1e-3f);

  ToFrame(134);
  EXPECT_FALSE(calledIn);
  ToFrame(135);
  ASSERT_TRUE(calledIn);
  EXPECT_EQ(*calledIn, 135);
  EXPECT_EQ(stateThen, "Idle_2");
  EXPECT_FALSE(rootMotionThen);
  engine::Vec3 arrived = w.transform().position();
  Frames(60);
  EXPECT_EQ(w.transform().position(), arrived) << "she stays where she arrived";
  EXPECT_EQ(Errors(), 0) << FirstError();
}

// Runs 5 frames past frame 135, where the callback would be due, so calling the null callback
// would show up in the world's failure count.
TEST_F(Characters, WalkInWithoutCallbackEndsQuietly) {
  Load();
  facade().GirlComeAnimation(nullptr);
  Frames(140);
  EXPECT_EQ(body().CurrentStateName(), "Idle_2");
  EXPECT_EQ(world.failureCount(), 0);
}

TEST_F(Characters, FacadeOperationsPlayTheirStateWithTheirFadeRootMotionAndFace) {
  struct Case {
    const char* name;
    void (CharacterAnimationController::*call)();
    std::vector<std::string> states;  // any one of them; empty: the body is left as it was
    float fade;                       // normalised
    std::optional<bool> rootMotion;   // empty: left as it was
    const char* expression;
  } cases[] = {
      {"GirlIdleAnimation",
       &CharacterAnimationController::GirlIdleAnimation,
       {"Idle_2", "Idle_Bored", "Idle_Sweating"},
       0.25f,
       false,
       nullptr},
      {"GirlArmAnimation", &CharacterAnimationController::GirlArmAnimation, {"Arm_1"}, 0.01f, false, nullptr},
      {"GirlSuccessAnimation",
       &CharacterAnimationController::GirlSuccessAnimation,
       {"Woman_Flirt_1", "Woman_Flirt_2"},
       0.25f,
       false,
       "Smile"},
      {"GirlInjuredAnimation",
       &CharacterAnimationController::GirlInjuredAnimation,
       {"ArmInjured"},
       0.25f,
       {},
       "Sad"},
      {"GirlInjuredTween",
       &CharacterAnimationController::GirlInjuredTween,
       {"ArmInjuredTween"},
       0.25f,
       {},
       "Painful"},
      {"GirlChestAnimation",
       &CharacterAnimationController::GirlChestAnimation,
       {"Exited_Clipped"},
       0.01f,
       false,
       "Smile"},
      {"GirlCry", &CharacterAnimationController::GirlCry, {"Cry"}, 0.25f, false, "Sad"},
      {"GirlSadFace", &CharacterAnimationController::GirlSadFace, {}, 0, {}, "Sad"},
  };
  Load();
  Frames(1);
  // The rows share one world, so each operation fades out of the state the row before it left
  // behind, and the expected fade has to be computed from that state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Animator& a = body();
    a.applyRootMotion = true;  // so that "switched off" and "left as it was" differ
    SetShape(kProbe, 42);
    // Read before the call, since the fade is a fraction of the outgoing state's length. Leaving
    // the 3 s idle with 0.25 takes 0.75 s, with 0.01 it takes 0.03 s.
    std::string before = a.CurrentStateName();
    (facade().*c.call)();
    if (c.states.empty()) {
      EXPECT_EQ(a.CurrentStateName(), before);
      EXPECT_FALSE(a.IsInTransition());
    } else {
      EXPECT_NE(std::find(c.states.begin(), c.states.end(), a.CurrentStateName()), c.states.end())
          << a.CurrentStateName();
      EXPECT_NEAR(a.TransitionDuration(), c.fade * LengthOf(a, before), 1e-6) << "a fraction of " << before;
    }
    // An empty expectation becomes true, the value set above, so the check then proves that the
    // operation did not switch the flag off.
    EXPECT_EQ(a.applyRootMotion, c.rootMotion.value_or(true));
    Frames(60);  // the face's 1 s tweens are done, and so is every fade
    ExpectFace(c.expression, c.name);
  }
  EXPECT_EQ(Errors(), 0) << FirstError();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

// The tolerances leave room for chance. Of 600 picks among 3 states each expects 200 with a
// standard deviation of about 11.5, so 50 is over four deviations; of 200 picks between 2, each
// expects 100 with about 7, so 35 is nearly five.
TEST_F(Characters, RandomPicksCoverTheirListsEvenly) {
  Load();
  std::map<std::string, int> idles, flirts;
  for (int i = 0; i < 600; ++i) {
    facade().GirlIdleAnimation();
    ++idles[body().CurrentStateName()];
  }
  for (int i = 0; i < 200; ++i) {
    facade().GirlSuccessAnimation();
    ++flirts[body().CurrentStateName()];
  }
  ASSERT_EQ(idles.size(), 3u);
  for (auto& [state, n] : idles) EXPECT_NEAR(n, 200, 50) << state;
  ASSERT_EQ(flirts.size(), 2u);
  for (auto& [state, n] : flirts) EXPECT_NEAR(n, 100, 35) << state;
}

TEST_F(Characters, EveryWomanKeyPlaysTheStateOfItsNameWithItsExpression) {
  const std::pair<WomanKey, const char*> table[] = {
      {WomanKey::Arm_1, nullptr},
      {WomanKey::Arm_2, nullptr},
      {WomanKey::ArmInjured, "Sad"},
      {WomanKey::ArmInjured_Walk, "Sad"},
      {WomanKey::Bored, "Boring"},
      {WomanKey::Cry, "Sad"},
      {WomanKey::Exited, "Amazed"},
      {WomanKey::Happy_Exited, "Amazed"},
      {WomanKey::Idle_2, nullptr},
      {WomanKey::Idle_Bored, nullptr},
      {WomanKey::Idle_Sweating, nullptr},
      {WomanKey::Insult, nullptr},
      {WomanKey::Pissed, nullptr},
      {WomanKey::Sad, "Sad"},
      {WomanKey::Thoughtful, nullptr},
      {WomanKey::Woman_Flirt_1, "Smile"},
      {WomanKey::Woman_Flirt_2, "Smile"},
      {WomanKey::Walk, nullptr},
      {WomanKey::TurnLeft, nullptr},
      {WomanKey::TurnRight, nullptr},
      {WomanKey::ArmInjuredTween, "Painful"},
      {WomanKey::Exited_Clipped, "Smile"},
  };
  // Fails as soon as the enum gains a key without a row here, so a new key cannot go untested.
  ASSERT_EQ(std::size(table), EnumEntries(WomanKey{}).size());
  Load();
  Frames(1);
  for (auto [key, expression] : table) {
    std::string name = engine::EnumName(key);
    SetShape(kProbe, 42);
    woman().Play(key, 0.25f);
    EXPECT_EQ(body().CurrentStateName(), name);
    Frames(60);
    ExpectFace(expression, name);
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "the animator holds a state for every key";
}

TEST_F(Characters, UndefinedWomanKeyIsRejectedBeforeAnythingChanges) {
  Load();
  Frames(1);
  SetShape(kProbe, 42);
  // Compared with a count taken just before, because the face may already have idle tweens
  // running. No frame is stepped in between, so a difference could come from Play alone.
  std::size_t tweens = world.tweens().ActiveCount();
  try {
    // The enum has 22 keys, so counting from 0 the value 22 is the first past the end. Here the
    // error comes before the cross-fade; a man's Play, tested below, does it in the other order.
    woman().Play(static_cast<WomanKey>(22), 0.25f);
    ADD_FAILURE() << "no error";
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_EQ(e.ParamName(), "animKey");
  }
  EXPECT_EQ(body().CurrentStateName(), "Idle_2");
  EXPECT_FALSE(body().IsInTransition());
  EXPECT_EQ(world.tweens().ActiveCount(), tweens) << "no expression started";
}

TEST_F(Characters, ManKeysCrossFadeThenShowTheirExpression) {
  Load();
  ManAnimationController& m = Man(0);
  m.gameObject().SetActive(true);
  Frames(1);
  Animator& a = *m.animator();
  auto& face = *m.faceAnimationController()->skinnedMeshRenderer();
  const std::pair<ManKey, const char*> table[] = {
      {ManKey::idle, nullptr},
      {ManKey::kiss, "Kiss"},
      {ManKey::kneel, "Amazed"},
      {ManKey::kneel_and_give, "Amazed"},
      {ManKey::kneel_and_give_2, "Amazed"},
      {ManKey::pray, "Smile"},
      {ManKey::run, nullptr},
      {ManKey::walk, nullptr},
  };
  for (auto [key, expression] : table) {
    std::string name = engine::EnumName(key);
    face.SetBlendShapeWeight(kProbe, 42);
    std::string before = a.CurrentStateName();
    m.Play(key);
    EXPECT_EQ(a.CurrentStateName(), name);
    // The fade is not passed in: a man's cross-fade lasts 0.2 of the outgoing state's length, so
    // leaving a 3 s state takes 0.6 s.
    EXPECT_NEAR(a.TransitionDuration(), 0.2 * LengthOf(a, before), 1e-6) << name;
    Frames(60);
    if (expression) {
      auto [index, value] = kExpressionShape.at(expression);
      EXPECT_FLOAT_EQ(face.GetBlendShapeWeight(index), value) << name;
      EXPECT_FLOAT_EQ(face.GetBlendShapeWeight(kProbe), 0) << name;
    } else {
      EXPECT_FLOAT_EQ(face.GetBlendShapeWeight(kProbe), 42) << name << " leaves the face";
    }
  }

  // An undefined key: the cross-fade is asked for (and refused by the animator), then the error.
  EXPECT_THROW(m.Play(static_cast<ManKey>(8)), engine::ArgumentOutOfRangeError);
  // The value 8 lies just past the eight keys and has no name, so the animator is asked for a
  // state called '8'. The warning proves that the cross-fade is tried before the error is thrown.
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "has no state '8'"), 1);
  EXPECT_EQ(Errors(), 0) << FirstError();
}

// The error for an undefined key belongs to the expression step, which needs a face. Without one
// even key 8 passes, and kiss still plays on the body although its expression has nowhere to show.
TEST_F(Characters, AFacelessManPlaysUndefinedKeysWithoutAnError) {
  Load("scenes/characters/TwoFacelessMen");
  ManAnimationController& m = Man(0);
  m.gameObject().SetActive(true);
  EXPECT_FALSE(m.faceAnimationController());
  EXPECT_NO_THROW(m.Play(static_cast<ManKey>(8)));
  EXPECT_NO_THROW(m.Play(ManKey::kiss));
  EXPECT_EQ(m.animator()->CurrentStateName(), "kiss");
}

TEST_F(Characters, TwoMenComeTogetherEachAfterHisOwnWaitAndEachCallsBack) {
  // The script must replace the random source before the men draw. They draw in list order: 0.5 s
  // for the first and 2 s for the second.
  engine::ScriptedRandom& random = Script();
  random.PushFloat(0.5f).PushFloat(2.0f);
  Load("scenes/characters/TwoFacelessMen");
  ManAnimationController& first = Man(0);
  ManAnimationController& second = Man(1);
  EXPECT_FALSE(first.gameObject().activeSelf()) << "hidden until a success";
  EXPECT_FALSE(second.gameObject().activeSelf());
  std::vector<std::int64_t> callbacks;
  facade().ManComeAndKneeAnimation([&] { callbacks.push_back(frame()); });
  EXPECT_TRUE(first.gameObject().activeSelf());
  EXPECT_TRUE(second.gameObject().activeSelf()) << "both in the same frame";
  EXPECT_EQ(random.Draws(), 2) << "each man draws his own wait at once";

  // Rows are in ascending frame order, because ToFrame can only go forward. The first man's 0.5 s
  // wait ends at frame 30 and his 1 s walk at 90; the second's 2 s wait ends at 120 and his walk
  // at 180.
  struct Step {
    std::int64_t frame;
    ManAnimationController* man;
    const char* state;
  } steps[] = {{29, &first, "idle"},
               {30, &first, "walk"},
               {89, &first, "walk"},
               {90, &first, "kneel_and_give_2"},
               {119, &second, "idle"},
               {120, &second, "walk"},
               {180, &second, "kneel_and_give_2"}};
  for (const Step& s : steps) {
    ToFrame(s.frame);
    EXPECT_EQ(s.man->animator()->CurrentStateName(), s.state) << s.man->name() << " at frame " << s.frame;
  }
  EXPECT_TRUE(first.animator()->applyRootMotion);
  ToFrame(269);
  EXPECT_FALSE(first.ringAnimationController()->gameObject().activeSelf());
  ToFrame(270);  // 0.5 + 1 + 1 + 2 s
  EXPECT_TRUE(first.ringAnimationController()->gameObject().activeSelf());
  // Runs 80 frames past the second callback so that a repeated one would be caught. The expected
  // frames are (0.5 + 5) * 60 = 330 and (2 + 5) * 60 = 420.
  ToFrame(500);
  EXPECT_EQ(callbacks, (std::vector<std::int64_t>{330, 420})) << "r + 5 s for each man";
  EXPECT_TRUE(first.animator()->applyRootMotion) << "stays on";
  // Walked up: the walk fades in over 0.2 of the 3 s idle (0.3 m in 0.6 s, then 0.4 m), and
  // fades out into the kneel over 0.2 of the 1 s walk (0.1 m).
  EXPECT_NEAR(first.transform().position().x, 0.8f, 1e-3f);
  EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(Characters, HeartsBurstWhenTheManKneels) {
  engine::ScriptedRandom& random = Script();
  random.PushFloat(0.0f).PushFloat(0.0f);
  Load("scenes/characters/TwoFacelessMen");
  facade().ManComeAndKneeAnimation(nullptr);
  engine::ParticleSystem& hearts = *Man(0).HeartParticleSystem;
  // A zero wait still costs one frame, while a wait of 0.5 s ends on frame 30 exactly. The kneel
  // therefore starts at 1 + 60 = 61, and the hearts appear in that same frame.
  ToFrame(60);  // a wait of 0 s is over in the next frame; then 1 s of walking
  EXPECT_EQ(hearts.particleCount(), 0);
  ToFrame(61);
  EXPECT_EQ(hearts.particleCount(), 5);
}

TEST_F(Characters, RingBoxShowsAfterItsDelayAndOpensItsLidThenCallsBack) {
  struct Case {
    float delay, animation;
    // Counted from the call to PlayAnimation: 2 s gives 120 and 2 + 1 s gives 180. With no delay
    // the box shows one frame later, but the lid's time still runs from the call, so it is open at
    // frame 30, not 31.
    std::int64_t shown, opened;  // frames at 60 fps
  } cases[] = {{2, 1, 120, 180}, {0.5f, 0.25f, 30, 45}, {0, 0.5f, 1, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.delay) + " + " + std::to_string(c.animation));
    std::int64_t start = frame();
    // The box is staged so that the cap, target and times are set before AttachStaged brings it
    // into the world, where it hides itself.
    GameObject& box = world.CreateStaged("RingBox");
    GameObject& cap = world.CreateStaged("Cap", &box.transform());
    auto& ring = box.AddComponent<RingAnimationController>();
    ring.RingBoxCap = Ref<engine::Transform>(&cap.transform());
    ring.TargetRotation = {-90, 0, 0};
    ring.DelayTime = c.delay;
    ring.AnimationTime = c.animation;
    world.AttachStaged(box);
    EXPECT_FALSE(box.activeSelf()) << "hidden on creation";
    std::optional<std::int64_t> calledIn;
    ring.PlayAnimation([&] { calledIn = frame(); });
    ToFrame(start + c.shown - 1);
    EXPECT_FALSE(box.activeSelf());
    ToFrame(start + c.shown);
    EXPECT_TRUE(box.activeSelf());
    // With zero delay the lid has already begun to move by this frame, so its closed position is
    // checked just for the delayed cases.
    if (c.delay > 0) {
      EXPECT_NEAR(engine::Quat::Angle(engine::Quat::Identity(), cap.transform().localRotation()), 0.0f, 1e-3f)
          << "the lid starts now";
    }
    ToFrame(start + c.opened - 1);
    EXPECT_FALSE(calledIn);
    EXPECT_LT(engine::Quat::Angle(engine::Quat::Identity(), cap.transform().localRotation()), 90.0f);
    ToFrame(start + c.opened);
    ASSERT_TRUE(calledIn);
    EXPECT_EQ(*calledIn, start + c.opened);
    // The target is -90 degrees about X, but Angle gives the unsigned angle between two rotations,
    // hence 90.
    EXPECT_NEAR(engine::Quat::Angle(engine::Quat::Identity(), cap.transform().localRotation()), 90.0f, 1e-3f);
    Frames(30);
    EXPECT_NEAR(engine::Quat::Angle(engine::Quat::Identity(), cap.transform().localRotation()), 90.0f, 1e-3f)
        << "stays open";
    world.DestroyImmediate(box);
  }
}

TEST_F(Characters, ASecondFacadeRemovesItselfAndBothListsOfMenAreHidden) {
  Load("scenes/characters/TwoFacades");
  Ref<GameObject> spare = world.FindByName("Spare Characters");
  ASSERT_TRUE(spare);
  // Fetched before the next frame, after which this Ref must read false: the duplicate removes its
  // component alone, and the object that carried it stays.
  Ref<CharacterAnimationController> duplicate = spare->GetComponent<CharacterAnimationController>();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "This Component was destroyed"), 1);
  EXPECT_EQ(&facade().gameObject(), world.FindByName("Characters").get());
  Frames(1);
  EXPECT_FALSE(duplicate);
  EXPECT_TRUE(spare);
  for (const char* man : {"Man1", "Man2"}) {
    // Without this flag a man absent from the scene would pass, since the check inside the loop
    // would not run for him.
    bool found = false;
    for (GameObject* root : world.roots())
      if (root->name() == man) {
        found = true;
        EXPECT_FALSE(root->activeSelf()) << man;
      }
    EXPECT_TRUE(found) << man;
  }
}

TEST_F(Characters, TheMostRecentlyEnabledWomanIsTheOneDriven) {
  Load();
  Ref<WomanAnimationController> first = facade().WomanAnimationController;
  ASSERT_TRUE(first);
  Ref<GameObject> other = library.Instantiate(*library.LoadTemplate("prefabs/characters/TestWoman"));
  Ref<WomanAnimationController> second = other->GetComponent<WomanAnimationController>();
  EXPECT_EQ(facade().WomanAnimationController, second);
  // Switching her off and on makes her the latest to be enabled, which counts for more than being
  // created first.
  first->gameObject().SetActive(false);
  first->gameObject().SetActive(true);
  EXPECT_EQ(facade().WomanAnimationController, first);
}

TEST_F(Characters, WithoutAWomanTheFacadeFailsNamingWhatIsMissing) {
  Load("scenes/characters/TwoFacelessMen");
  try {
    facade().GirlComeAnimation(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const engine::NullReferenceError& e) {
    EXPECT_NE(std::string(e.what()).find("no woman has been enabled"), std::string::npos) << e.what();
  }
}

TEST_F(Characters, AnEmptyEntryInTheMenListIsSkipped) {
  engine::ScriptedRandom& random = Script();
  random.PushFloat(0.0f).PushFloat(0.0f);
  Load("scenes/characters/TwoFacelessMen");
  // The empty entry goes in front of the two men, so the facade has to get past it to reach them.
  facade().ManAnimationControllers.Insert(0, {});
  int callbacks = 0;
  facade().ManComeAndKneeAnimation([&] { ++callbacks; });
  // The callbacks are due at frame 1 + 60 + 60 + 180 = 301, so 320 leaves 19 frames to spare.
  ToFrame(320);  // frame 1 + 1 s + 1 s + 3 s
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(world.failureCount(), 0);
}

}  // namespace
}  // namespace character_test
