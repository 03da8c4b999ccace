// The face: expressions with and without reset, the expression records' look-ups, and the
// timing of the idle routines (blink, eye looks, mouth) against a recording random source.

#include <initializer_list>

#include "characters/CharacterTestSupport.h"
#include "characters/FaceAnimationController.h"
#include "characters/FaceAnimationState.h"
#include "characters/FaceAnimationStateContainer.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/tween/TweenSystem.h"

namespace character_test {
namespace {

using engine::Shared;
using engine::SkinnedMeshRenderer;
using game::FaceAnimationController;
using game::FaceAnimationState;
using game::FaceAnimationStateContainer;
using game::MimicState;

// Builds an expression record in code. Targets keep their order and their duplicates, and each is
// named after its index, so index 3 gets the name "Shape3" that the look-up test relies on.
Shared<FaceAnimationState> Expression(const std::string& name,
                                      std::initializer_list<std::pair<int, float>> targets) {
  auto s = std::make_shared<FaceAnimationState>();
  s->StateName = name;
  for (auto [index, value] : targets) s->MimicStates.Add({"Shape" + std::to_string(index), index, value});
  return Shared<FaceAnimationState>(s);
}

// Shapes that no idle routine moves (they move 11, 13 and 16 to 19).
bool Idle(int index) { return index == 11 || index == 13 || (index >= 16 && index <= 19); }

class Faces : public CharacterWorld {
 protected:
  FaceAnimationController& MakeFace(std::vector<Shared<FaceAnimationState>> expressions, int shapes = 20) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "TestFace";
    mesh->blendShapeCount = shapes;
    auto library = std::make_shared<FaceAnimationStateContainer>();
    for (auto& e : expressions) library->FaceAnimationStateList.Add(e);
    // The object is staged so that the mesh and the expression library are in place before the
    // face starts up; a face added to a live object without them logs set-up errors at once.
    engine::GameObject& go = world.CreateStaged("Face");
    renderer = &go.AddComponent<SkinnedMeshRenderer>();
    renderer->mesh = Shared<engine::Mesh>(mesh);
    FaceAnimationController& face = go.AddComponent<FaceAnimationController>();
    face.FaceAnimationStateContainer = Shared<FaceAnimationStateContainer>(library);
    world.AttachStaged(go);
    return face;
  }
  void SetAll(float w) {
    for (int i = 0; i < renderer->blendShapeCount(); ++i) renderer->SetBlendShapeWeight(i, w);
  }
  float Weight(int i) const { return renderer->GetBlendShapeWeight(i); }
  // The weights of the shapes no idle routine touches, each checked against `expected`.
  void ExpectQuietShapes(float expected, const char* when) {
    for (int i = 0; i < renderer->blendShapeCount(); ++i) {
      // Idle is true for the shapes that the idle routines move. SetAll writes those too, but the
      // routines then change them, so no fixed weight can be expected there.
      if (Idle(i)) continue;
      EXPECT_FLOAT_EQ(Weight(i), expected) << "shape " << i << " " << when;
    }
  }

  SkinnedMeshRenderer* renderer = nullptr;
};

TEST_F(Faces, UnknownNameWithResetBringsEveryShapeToZeroOverAQuarterSecondAndNothingElse) {
  FaceAnimationController& face = MakeFace({Expression("Smile", {{5, 55}})});
  EXPECT_EQ(face.blendShapeLength(), 20);
  SetAll(80);
  // The 1 s passed in is the expression's time; the reset has its own 0.25 s, which is 15 frames.
  // After 7 frames the shapes are between 80 and 0, after 15 they are at 0.
  face.StartAnimationState("Nope", true, 1.0f);
  Frames(7);
  for (int i : {0, 5, 12, 15}) {
    EXPECT_GT(Weight(i), 0.0f);
    EXPECT_LT(Weight(i), 80.0f);
  }
  Frames(8);
  ExpectQuietShapes(0, "at 0.25 s");
  Frames(45);
  ExpectQuietShapes(0, "at 1 s");
}

TEST_F(Faces, WithoutResetAnUnknownNameChangesNothing) {
  FaceAnimationController& face = MakeFace({Expression("Smile", {{5, 55}})});
  SetAll(80);
  face.StartAnimationState("Nope", false, 1.0f);
  face.StartAnimationState("smile", false, 1.0f);  // names are compared exactly
  Frames(60);
  ExpectQuietShapes(80, "after 1 s");
}

TEST_F(Faces, AnExpressionWithNoTargetsAfterAResetIsANeutralFace) {
  FaceAnimationController& face = MakeFace({Expression("Blank", {})});
  SetAll(40);
  face.StartAnimationState("Blank", true, 1.0f);
  Frames(15);
  ExpectQuietShapes(0, "at 0.25 s");
}

// Shape 2 is pulled to 0 by the reset and to 80 by the expression at the same time. At 0.25 s the
// reset is over, so a weight above the starting 30 shows which of them writes last. Shape 4 is no
// target and falls to 0.
TEST_F(Faces, ExpressionWeightsReachTheirValuesExactlyWhenTheTimeIsUpEvenWithAReset) {
  FaceAnimationController& face =
      MakeFace({Expression("Sad", {{2, 80}, {3, 40}}), Expression("Sad", {{2, 10}})});
  renderer->SetBlendShapeWeight(2, 30);
  renderer->SetBlendShapeWeight(4, 60);
  face.StartAnimationState("Sad", true, 1.0f);
  Frames(15);
  EXPECT_FLOAT_EQ(Weight(4), 0) << "the reset";
  EXPECT_GT(Weight(2), 30.0f) << "the expression's tween writes after the reset's";
  Frames(45);
  EXPECT_FLOAT_EQ(Weight(2), 80) << "the first of the two expressions named Sad";
  EXPECT_FLOAT_EQ(Weight(3), 40);
}

TEST_F(Faces, OnAMeshWithoutBlendShapesTheResetIsANoOp) {
  FaceAnimationController& face = MakeFace({}, 0);
  EXPECT_EQ(face.blendShapeLength(), 0);
  // Counted right around the call with no frame in between, so tweens of the idle routines cannot
  // blur the comparison.
  std::size_t before = world.tweens().ActiveCount();
  face.StartAnimationState("Anything", true, 1.0f);
  EXPECT_EQ(world.tweens().ActiveCount(), before);
}

TEST_F(Faces, PreviewSetsTheWeightsAtOnceAndReportsAnUnknownName) {
  FaceAnimationController& face = MakeFace({Expression("Smile", {{5, 55}, {6, 12}})});
  // No frame is stepped in this test, because a preview writes the weights directly instead of
  // tweening them. An unknown name is reported at Info level and throws nothing.
  face.ShowFaceAnimationState("Smile");
  EXPECT_FLOAT_EQ(Weight(5), 55);
  EXPECT_FLOAT_EQ(Weight(6), 12);
  face.ShowFaceAnimationState("Frown");
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "state is null"), 1);
}

TEST_F(Faces, BlinkPausesAreTheDrawnWholeSeconds) {
  RecordingRandom& random = RecordDraws(1.0f);  // longest eye-look and mouth pauses
  // Pauses of 3, 4 and 5 s are measured; the fourth value is needed because it is drawn at the end
  // of the third gap.
  random.ints.PushInt(3).PushInt(4).PushInt(5).PushInt(3);
  MakeFace({Expression("ClosedEyes", {{0, 100}}), Expression("OpenEyes", {{0, 0}})});
  Frames(19);  // started in frame 1; eyes closed for 0.3 s
  ASSERT_EQ(random.Of(true).size(), 1u) << "the first pause is drawn as the eyes open";
  EXPECT_FLOAT_EQ(Weight(0), 100) << "fully closed when they start to open";
  // The first draw falls in frame 19, and the gaps 198, 258 and 318 lead from there to 793, the
  // frame of the fourth draw. A 3 s pause gives (3 + 0.3) * 60 = 198.
  ToFrame(793);
  auto pauses = random.Of(true);
  ASSERT_EQ(pauses.size(), 4u);
  const int expectedGaps[] = {198, 258, 318};  // (pause + 0.3 s closed) at 60 fps
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(pauses[k].min, 3);
    EXPECT_EQ(pauses[k].max, 6) << "3, 4 or 5: the upper end is excluded";
    EXPECT_EQ(pauses[k + 1].frame - pauses[k].frame, expectedGaps[k]) << "pause " << k;
  }
  EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(Faces, EyeLooksAndMouthDrawInTheirRangesAndWaitWhatTheyDrew) {
  // At the midpoint of each range the mouth goes to 50 and 25 and waits 0.75 s, and the eye looks
  // go to 50 and wait 3.5 s.
  RecordingRandom& random = RecordDraws(0.5f);
  random.ints.PushInt(5);  // the first blink pause
  MakeFace({});
  Frames(1);
  auto at1 = random.Of(false);
  const std::pair<double, double> first[] = {{0, 100}, {0, 100}, {0, 100}, {0, 100}, {2, 5},  // eye looks
                                             {30, 70}, {0, 50},  {0.5, 1}};                   // mouth
  ASSERT_EQ(at1.size(), std::size(first));
  for (std::size_t k = 0; k < std::size(first); ++k) {
    EXPECT_EQ(at1[k].min, first[k].first) << k;
    EXPECT_EQ(at1[k].max, first[k].second) << k;
  }
  Frames(18);  // 0.3 s
  EXPECT_FLOAT_EQ(Weight(FaceAnimationController::M), 50);
  EXPECT_FLOAT_EQ(Weight(FaceAnimationController::U), 25);
  ToFrame(46);  // 0.75 s: the looks are in place and the mouth draws again
  for (int i = FaceAnimationController::LookUp; i <= FaceAnimationController::LookLeft; ++i)
    EXPECT_FLOAT_EQ(Weight(i), 50) << i;
  auto draws = random.Of(false);
  // Eight draws from frame 1 plus three from the second mouth cycle, which starts 45 frames later
  // in frame 46. Index 8 is thus the first of the new three.
  ASSERT_EQ(draws.size(), 11u);
  EXPECT_EQ(draws[8].frame, 46);
  EXPECT_EQ(draws[8].min, 30);
  ToFrame(211);  // the eye looks wait 3.5 s
  draws = random.Of(false);
  int eyeDraws = 0;
  // The mouth draws in frames 1, 46, 91, 136, 181 and 226, so none of its draws falls on frame 211
  // and the five counted there belong to the eye looks.
  for (auto& d : draws)
    if (d.frame == 211) ++eyeDraws;
  EXPECT_EQ(eyeDraws, 5);
  // The blink draw was made in frame 19; with its 5 s pause and 0.3 s of closed eyes the next
  // comes at 19 + 318 = 337.
  EXPECT_EQ(random.Of(true).size(), 1u) << "one blink pause so far";
  EXPECT_EQ(Errors(), 0) << FirstError();
}

// A man is hidden between two successes; his face must come to life again when he is shown,
// with one set of routines, however it was hidden.
TEST_F(Faces, AFaceShownAgainRunsItsIdleRoutinesOnceMore) {
  enum class Hide { Parent, Object, Behaviour };
  struct Case {
    const char* name;
    Hide hide;
  } cases[] = {{"its man deactivated", Hide::Parent},
               {"its own object deactivated", Hide::Object},
               {"the behaviour disabled", Hide::Behaviour}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingRandom& random = RecordDraws(1.0f);  // a mouth cycle lasts exactly 1 s
    for (int i = 0; i < 8; ++i) random.ints.PushInt(5);
    FaceAnimationController& face = MakeFace({});
    engine::GameObject& man = world.CreateObject("Man");
    face.transform().SetParent(&man.transform());
    // Among the recorded draws the range 30 to 70 marks the start of a mouth cycle, so counting it
    // counts the cycles.
    auto mouthDraws = [&](std::int64_t from) {
      int n = 0;
      for (const auto& d : random.Of(false))
        if (d.min == 30 && d.max == 70 && d.frame >= from) ++n;
      return n;
    };
    auto show = [&](bool on) {
      switch (c.hide) {
        case Hide::Parent:
          man.SetActive(on);
          break;
        case Hide::Object:
          face.gameObject().SetActive(on);
          break;
        case Hide::Behaviour:
          face.SetEnabled(on);
          break;
      }
    };
    Frames(120);
    ASSERT_EQ(mouthDraws(0), 2) << "one mouth cycle a second while shown";
    show(false);
    Frames(120);
    show(true);
    const std::int64_t shown = frame();  // the first cycle starts as it is shown
    Frames(150);
    // Cycles begin 0, 60 and 120 frames after showing, which makes 3 within 150 frames. A second
    // set of routines left running would raise the count.
    EXPECT_EQ(mouthDraws(shown), 3) << "one set of routines, one cycle a second, once shown again";
    EXPECT_EQ(Errors(), 0) << FirstError();
    world.Destroy(&man);
    Frames(1);
  }
}

TEST_F(Faces, SetUpErrorsAreNamedWhenTheFaceIsCreated) {
  engine::GameObject& go = world.CreateObject("Bare Face");
  // Added to a live object, the component checks its set-up at once: both problems are logged, one
  // entry each, and no exception reaches the caller.
  go.AddComponent<FaceAnimationController>();
  EXPECT_EQ(log.CountContaining(
                engine::LogLevel::Error,
                "FaceAnimationController on 'Bare Face': field 'FaceAnimationStateContainer' is not set"),
            1);
  EXPECT_EQ(
      log.CountContaining(engine::LogLevel::Error, "'Bare Face': its object has no SkinnedMeshRenderer"), 1);
}

TEST(FaceRecords, LookUpsMatchExactlyAndTakeTheFirst) {
  auto sad = Expression("Sad", {{2, 10}, {3, 20}, {2, 30}});
  // Index 2 occurs twice, with 10 and 30, and the first entry wins. An index or name that is not
  // found gives null, and upper and lower case differ.
  EXPECT_EQ(sad->GetMimicState(2)->Value, 10);
  EXPECT_EQ(sad->GetMimicState(9), nullptr);
  EXPECT_EQ(sad->GetMimicState("Shape3")->Index, 3);
  EXPECT_EQ(sad->GetMimicState("shape3"), nullptr);

  FaceAnimationStateContainer library;
  library.FaceAnimationStateList.Add({});  // an empty entry is passed over
  library.FaceAnimationStateList.Add(sad);
  library.FaceAnimationStateList.Add(Expression("Sad", {}));
  EXPECT_EQ(library.GetFaceAnimationState("Sad"), sad);
  EXPECT_FALSE(library.GetFaceAnimationState("sad"));
}

}  // namespace
}  // namespace character_test
