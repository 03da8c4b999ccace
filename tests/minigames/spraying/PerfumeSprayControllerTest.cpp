// The spray controller on the clock: one spray per accepted tap, a move to the next pose 1.5 s
// later and re-arming when the move's time is up; the spray action once after the last spray;
// the press and pump strokes; the mist colour on both materials; the fluid step per spray; and
// what missing content does.

#include <algorithm>

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/fluid/FluidParticleRenderer.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/RenderData.h"
#include "level/records/PerfumeBottleSo.h"
#include "minigames/spraying/SprayingTestSupport.h"
#include "scene/EmitterController.h"

namespace spraying_test {
namespace {

using engine::Color;
using engine::HapticStrength;
using engine::Vec3;
using game::BottleWaypoint;
using game::MiniGameType;
using CapType = game::PerfumeSprayController::CapType;

// A spray lasts 1.5 s (90 frames) before the bottle moves on.
constexpr int kSprayFrames = 90;

// Every test here arms the bottle with Arm(), or enables it directly, and then reads positions,
// counters and frame numbers off the 60 fps virtual clock. Tap() returns the frame that handled
// the tap, with the world already stepped to it, so a check at tap + n sees the state n frames
// into the spray. Edits to poses, colours or the cap type have to come before Arm().
class Spraying : public BottleWorld {
 protected:
  float Radius(const std::string& path) {
    // radiusScale is the value each spray lowers, so its drop from the fixture's start value tells
    // how many sprays an emitter has taken.
    return FindAnywhere(path).GetComponent<engine::FluidParticleRenderer>()->radiusScale;
  }
  // The arm poses of the bottle record, which this test may change.
  engine::List<game::BottleWaypointAndTimeTuple>& ArmPoses() {
    // The entry is bound by reference because the returned list must be the one inside the record;
    // a copy here would leave the caller with a dangling reference.
    for (auto& entry : perfume->PerfumeBottleSo->MiniGameAndBottleWaypointsList)
      if (entry.MiniGameType == MiniGameType::Arm) return entry.BottleWaypointSos;
    throw std::runtime_error("no arm poses");
  }
  Vec3 Position() const { return bottle->transform().position(); }
  // Local coordinates keep the stroke apart from the bottle's own moves between poses.
  Vec3 Nozzle() { return FindAnywhere("PerfumeBottle/Nozzle").transform().localPosition(); }

  int actions = 0;
  // -1 stands for "not run yet", as no clock frame is negative.
  std::int64_t actionFrame = -1;
  void Arm() {
    perfume->EnableSpray(
        MiniGameType::Arm,
        [this] {
          ++actions;
          actionFrame = frame();
        },
        false);
  }
};

// The expected frames follow from the pose times: a move starts 90 frames after the tap and the
// next tap is accepted once the target pose's time has passed. For B that is 90 + 15 = 105 frames
// after tap 1, for C 90 + 60 = 150 after tap 2. A's own 0.5 s plays no part, since the bottle
// already stands there.
TEST_F(Spraying, ThreePosesThreeSpraysThenTheActionOnceAndNoMore) {
  // Poses A (0.5 s), B (0.25 s), C (1 s); the bottle already stands at A.
  Arm();
  const Vec3 atA = Position();

  const std::int64_t tap1 = Tap(*bottle);
  ASSERT_NE(tap1, -1);
  EXPECT_FALSE(spray->IsEnable) << "off from the tap";
  // This stops on frame 89, the last one of the spray, so that the single step after it isolates
  // the frame in which the move starts.
  ToFrame(tap1 + kSprayFrames - 1);
  EXPECT_TRUE(Near(Position(), atA)) << "no move during the spray";
  Frames(1);
  EXPECT_EQ(spray->positionIndex(), 2) << "the move to B has started";
  ToFrame(tap1 + kSprayFrames + 14);
  EXPECT_FALSE(spray->IsEnable) << "B's 0.25 s are not over";
  Frames(1);
  EXPECT_TRUE(spray->IsEnable) << "re-armed when B's time is up";
  EXPECT_TRUE(Near(Position(), Vec3{-1, 1.1f, 0.8f})) << "at B";

  const std::int64_t tap2 = Tap(*bottle);
  // One frame short of the 150 that spray and move take together, which pins the re-arming to an
  // exact frame instead of a range.
  ToFrame(tap2 + kSprayFrames + 59);
  EXPECT_FALSE(spray->IsEnable);
  Frames(1);
  EXPECT_TRUE(spray->IsEnable) << "re-armed when C's 1 s is up";
  EXPECT_TRUE(Near(Position(), Vec3{-1, 1.0f, 0.8f})) << "at C";
  EXPECT_EQ(actions, 0);

  const std::int64_t tap3 = Tap(*bottle);
  ToFrame(tap3 + kSprayFrames - 1);
  EXPECT_EQ(actions, 0);
  Frames(1);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(actionFrame, tap3 + kSprayFrames) << "1.5 s after the last tap";
  EXPECT_TRUE(Near(Position(), Vec3{-1, 1.0f, 0.8f})) << "no move after the last spray";

  // The count is taken 90 frames after the third tap, when that spray's own haptic pattern has
  // ended, so a later rise could only come from the extra taps.
  const int pulses = haptics->Count();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(Tap(*bottle), -1) << "the collider stays on";
    // 150 frames cover a full spray plus the longest move, enough for a wrongly accepted tap to
    // show as a second action or as re-arming.
    Frames(kSprayFrames + 60);
  }
  EXPECT_EQ(actions, 1) << "the action runs once";
  EXPECT_EQ(haptics->Count(), pulses) << "later taps give no feedback";
  EXPECT_FALSE(spray->IsEnable);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Spraying, EachAcceptedTapBuzzesOnceAndStepsEveryActiveEmitter) {
  Arm();
  std::vector<std::int64_t> taps;
  // Three passes match the three Arm poses. A fourth would never leave the inner loop, because
  // IsEnable stays false after the last spray.
  for (int spray_ = 0; spray_ < 3; ++spray_) {
    while (!spray->IsEnable) Frames(1);
    const std::int64_t tap = Tap(*bottle);
    taps.push_back(tap);
    // A tap while spraying (after the buzz is over) and one while moving are ignored.
    Frames(70);
    // Tap() steps one frame itself, so this tap lands at tap + 71, inside the 90-frame spray and
    // clear of the pattern's pulses.
    Tap(*bottle);
    // The tap after this lands at tap + 94. The shortest move, to B, runs from tap + 90 to tap +
    // 105, so the bottle is still under way; after the third spray there is no move and the tap
    // simply finds the controller disabled.
    ToFrame(tap + kSprayFrames + 3);
    Tap(*bottle);
  }
  Frames(kSprayFrames);

  // One three-step pattern per spray: it starts heavy in the tap's frame, and nothing comes from
  // the ignored taps once it is over.
  for (std::int64_t tap : taps) {
    SCOPED_TRACE(tap);
    ASSERT_GT(PulsesBetween(tap, tap), 0);
    const auto& pulses = haptics->pulses();
    auto first = std::find_if(pulses.begin(), pulses.end(), [&](const auto& p) { return p.frame == tap; });
    EXPECT_EQ(first->strength, HapticStrength::Heavy);
    EXPECT_EQ(PulsesBetween(tap - 1, tap - 1), 0) << "no pulse before the tap";
    // The window opens after the pattern and covers both ignored taps, at +71 and +94. It closes
    // at +100, before the earliest next accepted tap at +106, whose pulses would otherwise be
    // counted here.
    EXPECT_EQ(PulsesBetween(tap + 62, tap + kSprayFrames + 10), 0) << "the ignored taps gave no pulse";
  }
  EXPECT_NEAR(Radius("Fluids/Fluid1"), 1.0f - 0.6f, 1e-5f) << "0.2 per spray, three sprays";
  // 0.5 - 3 * 0.2 gives -0.1: the scale goes below zero and is not held there.
  EXPECT_NEAR(Radius("Fluids/Fluid2"), 0.5f - 0.6f, 1e-5f) << "no lower bound";
  EXPECT_FLOAT_EQ(Radius("Fluids/SpareFluid"), 1.0f) << "an inactive emitter is left alone";
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Spraying, ASinglePoseEndsTheSprayingWithTheFirstTap) {
  // The higher index goes first; removing index 1 first would move C down to 1 and leave nothing
  // at index 2. Only pose A remains, so there is no next pose and the first spray is also the
  // last.
  ArmPoses().RemoveAt(2);
  ArmPoses().RemoveAt(1);
  Arm();
  const Vec3 start = Position();
  const std::int64_t tap = Tap(*bottle);
  ToFrame(tap + kSprayFrames);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(actionFrame, tap + kSprayFrames);
  EXPECT_FALSE(spray->IsEnable);
  Frames(60);
  EXPECT_TRUE(Near(Position(), start)) << "never moved";
}

// An empty pose list is treated like a finished one: arming warns once but still enables the
// bottle, and the first tap runs the action after the usual 90 frames. Otherwise the mini-game
// could never end.
TEST_F(Spraying, WithoutPosesForTheMiniGameTheFirstTapStillEndsTheSpraying) {
  perfume->PerfumeBottleSo->MiniGameAndBottleWaypointsList.Clear();
  Arm();
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "no poses for mini-game Arm"), 1);
  EXPECT_TRUE(spray->IsEnable);
  const std::int64_t tap = Tap(*bottle);
  ToFrame(tap + kSprayFrames);
  EXPECT_EQ(actions, 1) << "the level can still end";
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Spraying, APoseMissingFromTheContainerIsReportedAndTheSprayingGoesOn) {
  // Only the pose's name changes; B's time of 0.25 s stays in the entry. That is why re-arming is
  // still expected 90 + 15 frames after the tap although there is nowhere to move to.
  ArmPoses()[1].BottleWaypoint = BottleWaypoint::Perfume35ArmPose;  // not in the fixture's poses
  Arm();
  const std::int64_t tap1 = Tap(*bottle);
  ToFrame(tap1 + kSprayFrames + 15);
  EXPECT_EQ(world.failureCount(), 1) << "the missing pose is reported";
  EXPECT_TRUE(spray->IsEnable) << "re-armed after the pose's time all the same";
  const std::int64_t tap2 = Tap(*bottle);
  ToFrame(tap2 + kSprayFrames + 60);
  const std::int64_t tap3 = Tap(*bottle);
  ToFrame(tap3 + kSprayFrames);
  EXPECT_EQ(actions, 1);
}

// The stroke is symmetric over the spray: 45 frames down to -0.02 and 45 back up. Frames 22 and 67
// sample about the middle of each half, where only the direction is checked, while the ends at 45
// and 90 are held to 1e-6.
TEST_F(Spraying, PressSlidesTheNozzleToItsPressedPositionAndBack) {
  ASSERT_EQ(spray->PerfumeCapType, CapType::Press);
  ASSERT_TRUE(Near(Nozzle(), Vec3{0, 0, 0}));
  Arm();
  const std::int64_t tap = Tap(*bottle);
  ToFrame(tap + 22);
  EXPECT_LT(Nozzle().y, 0.0f);
  EXPECT_GT(Nozzle().y, -0.02f) << "on its way down";
  ToFrame(tap + 45);
  EXPECT_TRUE(Near(Nozzle(), Vec3{0, -0.02f, 0}, 1e-6f)) << "pressed at 0.75 s";
  ToFrame(tap + 67);
  EXPECT_GT(Nozzle().y, -0.02f) << "on its way back";
  ToFrame(tap + 90);
  EXPECT_TRUE(Near(Nozzle(), Vec3{0, 0, 0}, 1e-6f)) << "back at 1.5 s";
}

TEST_F(Spraying, PumpDrivesBlendShapeZeroToFullAndBack) {
  engine::GameObject& nozzle = FindAnywhere("PerfumeBottle/Nozzle");
  auto& mesh = nozzle.AddComponent<engine::SkinnedMeshRenderer>();
  mesh.mesh = engine::MakeShared<engine::Mesh>();
  // The stroke drives shape index 0, so the mesh must declare at least one blend shape.
  mesh.mesh->blendShapeCount = 1;
  spray->PerfumeCapType = CapType::Pump;
  Arm();
  const std::int64_t tap = Tap(*bottle);
  ToFrame(tap + 45);
  EXPECT_FLOAT_EQ(mesh.GetBlendShapeWeight(0), 100.0f) << "full stroke at 0.75 s";
  // Frame 60 is 15 frames into the 45-frame release, so the weight has to lie strictly between the
  // two ends.
  ToFrame(tap + 60);
  EXPECT_GT(mesh.GetBlendShapeWeight(0), 0.0f);
  EXPECT_LT(mesh.GetBlendShapeWeight(0), 100.0f);
  ToFrame(tap + 90);
  EXPECT_FLOAT_EQ(mesh.GetBlendShapeWeight(0), 0.0f) << "released at 1.5 s";
  EXPECT_TRUE(Near(Nozzle(), Vec3{0, 0, 0})) << "a pump does not slide the nozzle";
}

// The bottle's nozzle has no skinned mesh unless a test adds one. The pump stroke is then left
// out, but mist, haptics, the move and re-arming keep their usual timing.
TEST_F(Spraying, PumpWithoutASkinnedMeshSpraysAndBuzzesAndGoesOn) {
  spray->PerfumeCapType = CapType::Pump;
  Arm();
  const std::int64_t tap = Tap(*bottle);
  EXPECT_TRUE(spray->ParticleSystem->isPlaying()) << "the mist";
  EXPECT_GT(PulsesBetween(tap, tap), 0) << "the buzz";
  ToFrame(tap + kSprayFrames + 15);
  EXPECT_TRUE(spray->IsEnable) << "moved on to the next pose and re-armed";
  EXPECT_EQ(spray->positionIndex(), 2);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

struct MistCase {
  const char* name;
  Color perfume;
  float mistAlpha;
};
// GoogleTest prints parameters through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const MistCase& c) { return os << c.name; }

class MistColour : public Spraying, public ::testing::WithParamInterface<MistCase> {};

TEST_P(MistColour, AlphaIsClampedOnBothMaterialsAndTheColourKept) {
  const MistCase& c = GetParam();
  Data().Colors = {c.perfume};
  Arm();
  Tap(*bottle);
  // Only alpha is replaced, by a value held to 0.2 to 0.5: Opaque goes from 1.0 down to 0.5, Faint
  // from 0.1 up to 0.2, and 0.35 passes unchanged.
  const Color want{c.perfume.r, c.perfume.g, c.perfume.b, c.mistAlpha};
  ASSERT_TRUE(spray->sprayMaterial() && spray->sprayLineMaterial());
  EXPECT_TRUE(Near(spray->sprayMaterial()->color, want)) << "mist";
  EXPECT_TRUE(Near(spray->sprayLineMaterial()->color, want)) << "spray line";
  EXPECT_TRUE(spray->ParticleSystem->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Spraying, MistColour,
                         ::testing::Values(MistCase{"Opaque", {0.2f, 0.4f, 0.6f, 1.0f}, 0.5f},
                                           MistCase{"Faint", {1, 0, 0, 0.1f}, 0.2f},
                                           MistCase{"Invisible", {0, 1, 0, 0}, 0.2f},
                                           MistCase{"InRange", {0, 0, 1, 0.35f}, 0.35f},
                                           MistCase{"AtTheTop", {1, 1, 0, 0.5f}, 0.5f},
                                           MistCase{"AtTheBottom", {0, 1, 1, 0.2f}, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fail colour goes through the same alpha clamp as a flavour: green with alpha 1 reaches both
// materials with 0.5, and the red flavour set above it is ignored.
TEST_F(Spraying, TheFailColourSpraysAtHalfAlpha) {
  Data().Colors = {Color{1, 0, 0, 1}};
  perfume->EnableSpray(MiniGameType::Arm, {}, true);
  Tap(*bottle);
  EXPECT_TRUE(Near(spray->sprayMaterial()->color, Color{0, 0.5f, 0, 0.5f}));
  EXPECT_TRUE(Near(spray->sprayLineMaterial()->color, Color{0, 0.5f, 0, 0.5f}));
}

TEST_F(Spraying, RecolouringTouchesThisBottlesOwnMaterialsNotTheSharedRecords) {
  auto sharedMist = library.Load<engine::Material>("records/materials/Mist");
  auto sharedLine = library.Load<engine::Material>("records/materials/SprayLine");
  // The colours are copied by value before the spray; holding on to the materials alone would
  // compare them with themselves.
  const Color mistBefore = sharedMist->color, lineBefore = sharedLine->color;
  auto renderer = spray->ParticleSystem->GetComponent<engine::ParticleSystemRenderer>();
  ASSERT_EQ(renderer->materials.Count(), 2);
  EXPECT_NE(renderer->materials[0], sharedMist) << "the renderer draws its own copy";
  EXPECT_EQ(renderer->materials[0], spray->sprayMaterial());
  EXPECT_EQ(renderer->materials[1], spray->sprayLineMaterial());
  EXPECT_EQ(spray->sprayMaterial()->transparent, sharedMist->transparent)
      << "a copy of the designed material";

  Data().Colors = {Color{1, 0, 0, 1}};
  Arm();
  Tap(*bottle);
  EXPECT_EQ(renderer->materials[0]->color, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(sharedMist->color, mistBefore);
  EXPECT_EQ(sharedLine->color, lineBefore);

  // A second bottle of the same template starts from the designed colours.
  auto other = library.Instantiate(*library.LoadTemplate("prefabs/SprayBottle"));
  auto otherSpray = other->GetComponent<game::PerfumeSprayController>();
  // Nothing has armed or stepped this second bottle, so its material copy already exists on
  // creation and carries none of the first bottle's red.
  EXPECT_EQ(otherSpray->sprayMaterial()->color, mistBefore);
}

TEST_F(Spraying, AMistWithoutItsMaterialsWarnsAndStillSprays) {
  auto& go = world.CreateObject("Bare");
  go.AddComponent<engine::BoxCollider>();
  auto& bare = go.AddComponent<game::PerfumeSprayController>();
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "SprayObject is not set"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "mist needs a ParticleSystemRenderer"), 1);
  bool done = false;
  // Play is called directly, without Perfume or EnableSpray, so the callback's timing depends on
  // the controller alone: it is due 90 frames later even with no mist to show.
  bare.Play([&] { done = true; });
  Frames(kSprayFrames);
  EXPECT_TRUE(done) << "the spray's end still comes";
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

// One emitter's failure is counted by the world and confined to that emitter. Both active fluids
// still lose 0.2 in the tap's frame, from 1.0 to 0.8 and from 0.5 to 0.3.
TEST_F(Spraying, AnEmitterThatCannotShrinkDoesNotStopTheSpray) {
  auto& broken = world.CreateObject("BrokenEmitter");
  broken.AddComponent<game::EmitterController>();  // no particle renderer
  Arm();
  const std::int64_t tap = Tap(*bottle);
  EXPECT_EQ(world.failureCount(), 1) << "the broken emitter is reported";
  EXPECT_NEAR(Radius("Fluids/Fluid1"), 0.8f, 1e-5f) << "the others still step";
  EXPECT_NEAR(Radius("Fluids/Fluid2"), 0.3f, 1e-5f);
  ToFrame(tap + kSprayFrames + 15);
  EXPECT_TRUE(spray->IsEnable) << "the spray went on";
}

// Comparisons with NaN are false, so a clamp that merely asks "below 0.2?" and "above 0.5?" would
// hand NaN on to the material. The lower bound is the required result, with the colour channels
// left as they are.
TEST(SprayMistColour, NotANumberAlphaTakesTheLowerBound) {
  Color c = game::PerfumeSprayController::MistColor({0.1f, 0.2f, 0.3f, std::nanf("")});
  EXPECT_FLOAT_EQ(c.a, 0.2f);
  EXPECT_FLOAT_EQ(c.r, 0.1f);
}

}  // namespace
}  // namespace spraying_test
