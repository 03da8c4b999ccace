// The camera manager: the glide to a named view over 0.8 s, the request for the view already
// asked for, a request that takes over a running glide, its failures, and the fluid renderer's
// array of particle renderers.

#include <vector>

#include "SceneTestSupport.h"
#include "engine/fluid/FluidRenderers.h"
#include "engine/scene/Camera.h"
#include "engine/tween/Ease.h"
#include "scene/CameraManager.h"

namespace scene_test {
namespace {

using engine::Quat;
using engine::Vec3;
using game::CameraManager;
using game::Waypoint;

// Runs a camera manager inside a simulated world and checks what it leaves on the camera's
// transform, field of view, log and fluid renderer. The fixture builds a main camera, its manager
// and three named views; the glide tests request a view, step the clock with Frames(n) and compare
// the pose with the easing curve at that frame. One second is 60 frames, so a glide of 0.8 s ends
// on the 48th frame after its request. A parameterised fixture reuses the same scene, breaks one
// part of it and checks what a failed request leaves behind.
const Vec3 kStart{0, 1.6f, -2.2f};

// The members are public because the lambdas in FailureCase, which are not part of the class,
// change them through a CameraViews reference.
class CameraViews : public SceneWorld {
 public:
  void SetUp() override {
    views = engine::MakeShared<game::WaypointContainerSO>();
    views->name = "TestViews";
    AddView("FlavorPick", {0, 1.6f, -2.2f}, {15, 0, 0}, 60);
    AddView("WomanArm", {-0.6f, 1.5f, -0.6f}, {14, 31, 0}, 50);
    AddView("WomanArmFinal", {-0.2f, 1.35f, 0.1f}, {17, 33, 0}, 40);
    cameraObject = &Object("Main Camera", kStart);
    // The pitch of 10 differs on purpose from the 15 stored in the FlavorPick view, whose position
    // equals kStart. Without that difference a test could not tell whether the starting view had
    // been applied.
    cameraObject->transform().SetEulerAngles({10, 0, 0});
    camera = &cameraObject->AddComponent<engine::Camera>();
    camera->isMain = true;
    // The fluid renderer has to be on the object before the manager is added, because the manager
    // fetches it in its creation step.
    fluid = &cameraObject->AddComponent<engine::CameraFluidRenderer>();
    manager = &cameraObject->AddComponent<CameraManager>();
    // The container is shared, so views that a test adds later through AddView are visible to the
    // manager as well.
    manager->WaypointContainer = views;
  }
  engine::Shared<game::WaypointSO> AddView(const char* name, Vec3 position, Vec3 euler, float fov) {
    auto v = engine::MakeShared<game::WaypointSO>();
    v->name = name;
    v->Position = position;
    v->Rotation = euler;
    v->FieldOfView = fov;
    views->WaypointList.Add(v);
    return v;
  }
  engine::Transform& cam() { return cameraObject->transform(); }
  // Counts the log lines for a requested view, which tells a request that was noted from a glide
  // that was started: a repeated request logs but does not glide.
  int Moves(const char* name) {
    return log.Count(engine::LogLevel::Info, std::string("Moving waypoint: ") + name);
  }

  engine::Shared<game::WaypointContainerSO> views;
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  engine::CameraFluidRenderer* fluid = nullptr;
  CameraManager* manager = nullptr;
};

TEST_F(CameraViews, FirstRequestForTheStartingViewIsLoggedAndOnlyResetsTheScale) {
  // A scale other than one is needed here, since resetting it is the one visible effect this
  // request has.
  cam().SetLocalScale({2, 2, 2});
  EXPECT_EQ(manager->lastWaypoint(), Waypoint::FlavorPick) << "the starting view";
  Quat rotation = cam().rotation();
  engine::Tween t = manager->GoToWaypoint(Waypoint::FlavorPick);
  EXPECT_EQ(Moves("FlavorPick"), 1);
  EXPECT_EQ(t.Duration(), 0);
  Frames(1);
  EXPECT_FALSE(t.IsActive()) << "a zero-length tween, over in its first frame";
  EXPECT_EQ(cam().localScale(), Vec3::One());
  Frames(60);
  EXPECT_EQ(cam().position(), kStart) << "the view record is not even looked at";
  EXPECT_EQ(cam().rotation(), rotation);
  EXPECT_EQ(camera->fieldOfView, 60);
  EXPECT_EQ(world.failureCount(), 0);
}

TEST_F(CameraViews, GlideTakesEightTenthsOfASecondWithTheDefaultEaseAndReturnsTheFieldOfViewTween) {
  Frames(2);
  const Quat startRotation = cam().rotation();
  engine::Tween fov = manager->GoToWaypoint(Waypoint::WomanArm);
  EXPECT_EQ(Moves("WomanArm"), 1);
  EXPECT_EQ(manager->lastWaypoint(), Waypoint::WomanArm);
  EXPECT_FLOAT_EQ(fov.Duration(), CameraManager::AnimationTime);
  EXPECT_FLOAT_EQ(CameraManager::AnimationTime, 0.8f);

  Frames(24);
  // 24 of 48 frames is t = 0.5, and OutQuad gives 1 - 0.5 * 0.5 = 0.75. The camera should be at
  // (-0.45, 1.525, -1.0) with a field of view of 52.5.
  const float e = engine::Evaluate(engine::Ease::OutQuad, 0.5f);
  EXPECT_TRUE(Near(cam().position(), Vec3::Lerp(kStart, {-0.6f, 1.5f, -0.6f}, e), 1e-4f))
      << Show(cam().position());
  EXPECT_TRUE(SameRotation(cam().rotation(), Quat::Slerp(startRotation, Quat::Euler(14, 31, 0), e)));
  EXPECT_NEAR(camera->fieldOfView, 60 - 10 * e, 1e-4f);

  Frames(23);
  // One frame before the end the glide is short by (1/48) squared of its 1.71 m, less than a
  // millimetre, so this compares exactly instead of using a tolerance.
  EXPECT_NE(cam().position(), (Vec3{-0.6f, 1.5f, -0.6f})) << "frame 47";
  Frames(1);
  EXPECT_EQ(cam().position(), (Vec3{-0.6f, 1.5f, -0.6f})) << "frame 48: 0.8 s";
  EXPECT_TRUE(SameRotation(cam().rotation(), Quat::Euler(14, 31, 0), 1e-3f));
  EXPECT_EQ(camera->fieldOfView, 50);
  EXPECT_FALSE(fov.IsActive());
  // Kill returns how many tweens it stopped for a target; zero means that nothing else is still
  // driving the camera component.
  EXPECT_EQ(engine::Tweens::Kill(camera), 0) << "the returned tween was the camera's";
}

TEST_F(CameraViews, TheReturnedTweenIsTheMainCamerasFieldOfView) {
  engine::Tween fov = manager->GoToWaypoint(Waypoint::WomanArm);
  Frames(6);
  fov.Kill();
  float at = camera->fieldOfView;
  // 60 more frames outlast the 42 that the position and rotation tweens still have to run.
  Frames(60);
  EXPECT_EQ(camera->fieldOfView, at) << "killing the handle stopped the field of view";
  EXPECT_EQ(cam().position(), (Vec3{-0.6f, 1.5f, -0.6f})) << "and nothing else";
}

TEST_F(CameraViews, SameViewTwiceInARowLogsBothAndTheSecondIsAZeroLengthTween) {
  manager->GoToWaypoint(Waypoint::WomanArm);
  engine::Tween second = manager->GoToWaypoint(Waypoint::WomanArm);
  EXPECT_EQ(Moves("WomanArm"), 2);
  EXPECT_EQ(second.Duration(), 0);
  Frames(1);
  EXPECT_FALSE(second.IsActive());
  // With the single frame above this makes 48, so the end is timed from the first request and not
  // from the second.
  Frames(47);
  EXPECT_EQ(cam().position(), (Vec3{-0.6f, 1.5f, -0.6f})) << "the first glide was not disturbed";
  EXPECT_EQ(camera->fieldOfView, 50);
}

TEST_F(CameraViews, ANewViewHalfWayTakesOverFromWhereTheCameraIs) {
  manager->GoToWaypoint(Waypoint::WomanArm);
  Frames(18);  // 0.3 s
  const Vec3 there = cam().position();
  manager->GoToWaypoint(Waypoint::WomanArmFinal);
  Vec3 previous = there;
  float longestStep = 0;
  // Frames are numbered from the first request. The second came after frame 18, so its glide ends
  // on frame 18 + 48 = 66, while the first would have ended on frame 48.
  for (int frame = 19; frame <= 18 + 48; ++frame) {
    Frames(1);
    // Tracks the largest move within a single frame, which exposes a jump that the end position
    // alone would hide.
    longestStep = std::max(longestStep, (cam().position() - previous).Length());
    previous = cam().position();
    if (frame == 48) {
      EXPECT_NE(cam().position(), (Vec3{-0.6f, 1.5f, -0.6f})) << "the first glide's end does not win";
    }
    if (frame == 18 + 47) {
      EXPECT_NE(cam().position(), (Vec3{-0.2f, 1.35f, 0.1f}));
    }
  }
  EXPECT_EQ(cam().position(), (Vec3{-0.2f, 1.35f, 0.1f})) << "0.8 s after the second request";
  EXPECT_EQ(camera->fieldOfView, 40);
  EXPECT_TRUE(SameRotation(cam().rotation(), Quat::Euler(17, 33, 0), 1e-3f));
  // The glide from `there` is 1.35 m, and OutQuad's fastest frame covers 2/48 of it (the first
  // frame also carries the first glide's last step): about 0.1 m. A jump back to the first view
  // would be over half a metre.
  EXPECT_LT(longestStep, 0.15f) << "no jump back to the first view or to its start";
  EXPECT_EQ(manager->lastWaypoint(), Waypoint::WomanArmFinal);
}

TEST_F(CameraViews, RotationTakesTheShortWayRoundWithoutFullTurns) {
  // The view sits at the camera's own position so that only the rotation changes. 370 degrees is
  // the same heading as 10, which is 20 degrees on from 350; half way the eased angle is 350 + 15
  // = 365, or 5.
  AddView("WomanChest", kStart, {0, 370, 0}, 60);
  cam().SetEulerAngles({0, 350, 0});
  manager->GoToWaypoint(Waypoint::WomanChest);
  Frames(24);
  const float e = engine::Evaluate(engine::Ease::OutQuad, 0.5f);
  EXPECT_TRUE(SameRotation(cam().rotation(), Quat::Euler(0, 350 + 20 * e, 0), 0.01f)) << "through 0, not 180";
  Frames(24);
  EXPECT_TRUE(SameRotation(cam().rotation(), Quat::Euler(0, 10, 0), 1e-3f));
}

// One way to make a request fail. The function damages the fixture after SetUp has run, and
// message is a fragment that the exception text must contain.
struct FailureCase {
  const char* name;
  std::function<void(CameraViews&)> breakIt;
  Waypoint view;
  const char* message;
  bool stillMoves;  // the position and rotation tweens were made before the failure
};
// Lets GoogleTest print the case by name when a test fails, instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class CameraViewFailures : public CameraViews, public ::testing::WithParamInterface<FailureCase> {};

// Pins the order of work inside a request: log, note the view, look it up, start the position and
// rotation tweens, then find the main camera for the field of view. How far a request got decides
// whether the camera still moves after the exception.
TEST_P(CameraViewFailures, NullReferenceAfterTheRequestWasNoted) {
  const FailureCase& c = GetParam();
  c.breakIt(*this);
  try {
    manager->GoToWaypoint(c.view);
    ADD_FAILURE() << "no failure";
  } catch (const engine::NullReferenceError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Info), 1) << "logged first";
  EXPECT_EQ(manager->lastWaypoint(), c.view) << "the request is noted before the lookup";
  Frames(48);
  // Compares two booleans: whether the camera left its start, and whether this case expects it to.
  EXPECT_EQ(cam().position() != kStart, c.stillMoves);

  // Asking again for it now counts as the view already requested: no failure, nothing moves.
  Vec3 at = cam().position();
  EXPECT_NO_THROW(manager->GoToWaypoint(c.view).Duration());
  Frames(48);
  EXPECT_EQ(cam().position(), at);
}

// WomanChestFail needs no damage, since SetUp adds no view of that name, and the "womanchest" case
// shows that names are matched with regard to case. With the camera disabled, the transform tweens
// exist before the exception and run to their end. The last lambda supplies the test name suffix,
// which GoogleTest requires to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraViewFailures,
    ::testing::Values(
        FailureCase{"NoContainer", [](CameraViews& f) { f.manager->WaypointContainer = {}; },
                    Waypoint::WomanArm, "Main Camera (CameraManager) has no WaypointContainer", false},
        FailureCase{"ViewMissingFromTheContainer", [](CameraViews&) {}, Waypoint::WomanChestFail,
                    "No camera view named WomanChestFail in TestViews", false},
        FailureCase{"ViewNamedInAnotherCase", [](CameraViews& f) { f.AddView("womanchest", kStart, {}, 60); },
                    Waypoint::WomanChest, "No camera view named WomanChest", false},
        FailureCase{"NoActiveCamera", [](CameraViews& f) { f.camera->SetEnabled(false); }, Waypoint::WomanArm,
                    "engine::Camera", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraViews, FirstViewWithTheNameWins) {
  // Appended after the view from SetUp, far away, so that picking the later entry would show at
  // once in the position.
  AddView("WomanArm", {9, 9, 9}, {}, 10);
  manager->GoToWaypoint(Waypoint::WomanArm);
  Frames(48);
  EXPECT_EQ(cam().position(), (Vec3{-0.6f, 1.5f, -0.6f}));
}

// The manager copies its whole list into the fluid renderer on each subscription, while a reset
// clears only the manager's side. The old array therefore stays in use until the next subscription
// replaces it: three entries, still three after the reset, then one.
TEST_F(CameraViews, ThreeSubscriptionsThenAResetLeaveTheFluidRendererItsArrayUntilTheNextOne) {
  std::vector<engine::FluidParticleRenderer*> made;
  for (const char* n : {"Pour0", "Pour1", "Pour2", "Pour3"})
    made.push_back(&Object(n).AddComponent<engine::FluidParticleRenderer>());
  for (int i = 0; i < 3; ++i) {
    manager->SubscribeFluidRenderer(made[i]);
    ASSERT_EQ(fluid->particleRenderers.size(), static_cast<std::size_t>(i + 1)) << "the whole list each time";
  }
  EXPECT_EQ(fluid->particleRenderers[0].get(), made[0]);
  EXPECT_EQ(fluid->particleRenderers[2].get(), made[2]);

  manager->ResetRendererList();
  EXPECT_TRUE(manager->renderers().empty());
  EXPECT_EQ(fluid->particleRenderers.size(), 3u) << "untouched by the reset";

  manager->SubscribeFluidRenderer(made[3]);
  ASSERT_EQ(fluid->particleRenderers.size(), 1u);
  EXPECT_EQ(fluid->particleRenderers[0].get(), made[3]);
  EXPECT_EQ(manager->renderers().size(), 1u);
}

TEST_F(CameraViews, WithoutAFluidRendererASubscriptionIsKeptAndThenFails) {
  engine::GameObject& bare = Object("Bare Camera");
  auto& other = bare.AddComponent<CameraManager>();  // a duplicate, but usable until the frame ends
  auto& pour = Object("Pour").AddComponent<engine::FluidParticleRenderer>();
  // The renderer joins the manager's own list first and the missing fluid renderer is noticed
  // afterwards, so the exception does not undo the append.
  EXPECT_THROW(other.SubscribeFluidRenderer(&pour), engine::NullReferenceError);
  EXPECT_EQ(other.renderers().size(), 1u) << "appended before the hand-over";
}

TEST_F(CameraViews, DuplicateIsDiscardedWithAWarningButStillFetchesItsFluidRenderer) {
  engine::GameObject& second = Object("Second Camera");
  auto& secondFluid = second.AddComponent<engine::CameraFluidRenderer>();
  // Held through a Ref, which turns false once the component is destroyed; a plain reference would
  // dangle after the next frame.
  engine::Ref<CameraManager> duplicate(&second.AddComponent<CameraManager>());
  EXPECT_EQ(
      log.Count(engine::LogLevel::Warning,
                "Second Camera (CameraManager) is already in the scene and previous one has destroyed."),
      1);
  EXPECT_EQ(CameraManager::Instance.get(), manager);
  auto& pour = Object("Pour").AddComponent<engine::FluidParticleRenderer>();
  duplicate->SubscribeFluidRenderer(&pour);
  EXPECT_EQ(secondFluid.particleRenderers.size(), 1u) << "its renderer was fetched in its creation step";
  Frames(1);
  EXPECT_FALSE(duplicate) << "gone at the end of the frame";
  EXPECT_EQ(CameraManager::Instance.get(), manager);
}

}  // namespace
}  // namespace scene_test
