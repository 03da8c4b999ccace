// The camera: which one is main, the projection between the screen and the world, and the tween
// of its field of view on the virtual clock.

#include "SceneTestSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraTweens.h"
#include "engine/scene/Screen.h"
#include "engine/tween/Ease.h"

namespace scene_test {
namespace {

using engine::Camera;
using engine::Quat;
using engine::Screen;
using engine::Vec2;
using engine::Vec3;

// Checks the camera without a manager: how the main one is chosen, how points map between world
// and pixels, and how a tween drives the field of view. Projection tests place a camera and
// compare its answers with hand-computed pixels, or send points to the screen and back and expect
// to return to the start. The result also depends on the screen, which belongs to the world and
// sets the aspect ratio. Tween tests step 60 frames per second and check the exact frame on which
// the value lands.
class Cameras : public SceneWorld {
 protected:
  // Puts the camera on an object of its own at the origin. The order of calls matters to the main
  // camera test, since ties between candidates go to the earlier one.
  Camera& MakeCamera(const std::string& name, bool isMain = false, engine::GameObject* parent = nullptr) {
    Camera& c = Object(name, {}, parent).AddComponent<Camera>();
    c.isMain = isMain;
    return c;
  }
};

// Walks the choice through its states. Plain wins once no usable camera is marked, Marked wins
// unmarked when it is the last one active, and HiddenMain takes over as soon as its object is
// active again, because its mark was kept.
TEST_F(Cameras, MainIsTheFirstActiveMarkedCameraElseTheFirstActiveOne) {
  EXPECT_FALSE(Camera::main()) << "no camera at all";
  Camera& plain = MakeCamera("Plain");
  Camera& hidden = MakeCamera("HiddenMain", true);
  Camera& off = MakeCamera("DisabledMain", true);
  Camera& marked = MakeCamera("Marked", true);
  hidden.gameObject().SetActive(false);
  off.SetEnabled(false);
  EXPECT_EQ(Camera::main().get(), &marked)
      << "marked beats earlier unmarked; inactive and disabled are skipped";
  marked.isMain = false;
  EXPECT_EQ(Camera::main().get(), &plain) << "none marked: the first active camera";
  plain.SetEnabled(false);
  EXPECT_EQ(Camera::main().get(), &marked);
  hidden.gameObject().SetActive(true);
  EXPECT_EQ(Camera::main().get(), &hidden);
}

TEST_F(Cameras, KnownPixelsOfAnUprightCamera) {
  Camera& cam = MakeCamera("Cam");
  cam.fieldOfView = 90;  // the top edge at depth d is d metres up
  cam.transform().SetPosition({1, 2, 3});
  // The default portrait screen gives 0.5625. At depth 10 the view reaches 10 m up but only 5.625
  // m to the side, so x = 1 - 5.625 falls on pixel column 0.
  const float aspect = 720.0f / 1280.0f;
  EXPECT_TRUE(Near(cam.WorldToScreenPoint({1, 2, 13}), {360, 640, 10}));
  // Pixel rows count upwards from the bottom, so the top edge is 1280 and not 0.
  EXPECT_TRUE(Near(cam.WorldToScreenPoint({1, 12, 13}), {360, 1280, 10})) << "top edge";
  EXPECT_TRUE(Near(cam.WorldToScreenPoint({1 - 10 * aspect, 2, 13}), {0, 640, 10}, 1e-3f)) << "left edge";
  EXPECT_LT(cam.WorldToScreenPoint({1, 2, -7}).z, 0) << "behind";

  engine::Ray ray = cam.ScreenPointToRay({360, 640});
  EXPECT_TRUE(Near(ray.direction, {0, 0, 1}));
  EXPECT_TRUE(Near(ray.origin, {1, 2, 3 + cam.nearClipPlane})) << "starts on the near plane";
}

struct PoseCase {
  Vec3 position;
  Vec3 euler;
  float fov;
  int width, height;
};

class CameraRoundTrip : public Cameras, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(CameraRoundTrip, WorldToScreenAndBackAndTheRayThroughThePixelMeetThePoint) {
  const PoseCase& c = GetParam();
  // The size has to be set before projecting, because the aspect ratio is taken from the screen.
  Screen::Of(world).SetSize(c.width, c.height);
  Camera& cam = MakeCamera("Cam");
  cam.fieldOfView = c.fov;
  cam.transform().SetPosition(c.position);
  cam.transform().SetEulerAngles(c.euler);
  // Some points land outside the screen: (2, 2, 3) under the 35 degree lens comes out near row
  // 1121 of 720. The round trip must hold there too, so pixels may not be clamped.
  for (Vec3 offset : {Vec3{0, 0, 2}, Vec3{0.4f, -0.3f, 1.5f}, Vec3{-1, 0.7f, 6}, Vec3{2, 2, 3}}) {
    // Building the point from an offset in camera space makes offset.z the expected depth for any
    // pose.
    Vec3 p = c.position + cam.transform().rotation() * offset;
    Vec3 screen = cam.WorldToScreenPoint(p);
    SCOPED_TRACE("point " + Show(p) + " at pixel " + Show(screen));
    EXPECT_NEAR(screen.z, offset.z, 1e-4f) << "depth in front of the camera";
    EXPECT_TRUE(Near(cam.ScreenToWorldPoint(screen), p, 1e-4f));
    engine::Ray ray = cam.ScreenPointToRay({screen.x, screen.y});
    Vec3 toPoint = p - ray.origin;
    // Removing the part of toPoint that runs along the ray leaves the perpendicular distance
    // between the point and the ray.
    Vec3 missed = toPoint - ray.direction * Vec3::Dot(toPoint, ray.direction);
    EXPECT_LT(missed.Length(), 1e-4f) << "the ray through the pixel passes the point";
    // The distance alone would also accept a point behind the origin of the ray.
    EXPECT_GT(Vec3::Dot(toPoint, ray.direction), 0) << "in front";
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraRoundTrip,
                         ::testing::Values(PoseCase{{0, 1.5f, -2}, {15, 0, 0}, 60, 720, 1280},
                                           PoseCase{{3, -1, 4}, {-20, 135, 10}, 35, 1280, 720},
                                           PoseCase{{0, 0, 0}, {89, -45, 0}, 100, 500, 500}));

TEST_F(Cameras, ScreenIsPerWorldWithAPortraitDefaultAndNeverEmpty) {
  EXPECT_EQ(Screen::Of(world).width(), 720);
  EXPECT_EQ(Screen::Of(world).height(), 1280);
  // Sizes below one are raised to one, which keeps the aspect ratio free of a division by zero.
  Screen::Of(world).SetSize(0, -5);
  EXPECT_EQ(Screen::Of(world).width(), 1);
  EXPECT_EQ(Screen::Of(world).height(), 1);
  engine::World other;
  EXPECT_EQ(Screen::Of(other).width(), 720) << "another world has its own screen";
}

TEST_F(Cameras, DegenerateFieldOfViewStillGivesFiniteRays) {
  Camera& cam = MakeCamera("Cam");
  // Zero and 180 degrees are where the tangent of the half angle vanishes or grows without bound,
  // and NaN would spread through the arithmetic. Only finite results are required, not particular
  // ones.
  for (float fov : {0.0f, 180.0f, -30.0f, std::numeric_limits<float>::quiet_NaN()}) {
    cam.fieldOfView = fov;
    engine::Ray ray = cam.ScreenPointToRay({100, 1200});
    EXPECT_TRUE(std::isfinite(ray.direction.x) && std::isfinite(ray.direction.y) &&
                std::isfinite(ray.direction.z))
        << "fov " << fov;
    Vec3 s = cam.WorldToScreenPoint({0.5f, 0.5f, 2});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << "fov " << fov;
  }
}

TEST_F(Cameras, FieldOfViewTweenFollowsTheClockAndEndsExactlyOnItsFrame) {
  Camera& cam = MakeCamera("Cam");
  cam.fieldOfView = 60;
  // Starting the tween a few frames in shows that its time runs from its creation and not from the
  // start of the world.
  Frames(3);
  engine::Tween t = engine::CameraTweens::FieldOfView(cam, 40, 0.8f);
  EXPECT_FLOAT_EQ(t.Duration(), 0.8f);
  Frames(24);
  EXPECT_NEAR(cam.fieldOfView, 60 - 20 * engine::Evaluate(engine::Ease::OutQuad, 0.5f), 1e-3f)
      << "default ease, half way";
  Frames(23);
  // After 47 frames the value is still about 0.009 above 40, hence the exact comparison.
  EXPECT_NE(cam.fieldOfView, 40) << "frame 47 of 48";
  EXPECT_TRUE(t.IsActive());
  Frames(1);
  EXPECT_EQ(cam.fieldOfView, 40);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(Cameras, FieldOfViewTweenIsKilledThroughItsCameraAndEndsWithIt) {
  Camera& cam = MakeCamera("Cam");
  engine::CameraTweens::FieldOfView(cam, 30, 1);
  Frames(6);
  float at = cam.fieldOfView;
  EXPECT_EQ(engine::Tweens::Kill(&cam), 1) << "the camera is the tween's target";
  Frames(6);
  EXPECT_EQ(cam.fieldOfView, at);

  Camera& gone = MakeCamera("Gone");
  engine::Tween t = engine::CameraTweens::FieldOfView(gone, 30, 1);
  world.Destroy(&gone.gameObject());
  // The destroyed object goes at the end of a frame, and the tween then has to stop without
  // touching it or reporting a failure.
  Frames(2);
  EXPECT_FALSE(t.IsActive()) << "a dead camera's tween ends silently";
  EXPECT_EQ(world.failureCount(), 0);
}

}  // namespace
}  // namespace scene_test
