// Content the renderer cannot draw as described never stops it: a mesh renderer without a mesh,
// an unknown shape, a sprite renderer without a sprite, a transform that is not a number, no
// camera at all. Each draws a placeholder (or nothing) and is reported once, naming the object.

#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/RenderData.h"
#include "engine/scene/Camera.h"

namespace {

class BadContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { screen_ = new rendertest::Offscreen(160, 240); }
  static void TearDownTestSuite() {
    delete screen_;
    screen_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(screen_->window) << screen_->error; }

  render::Picture Frame(engine::World& world) {
    screen_->renderer->Render(world, screen_->width(), screen_->height());
    return render::ReadFramebuffer(screen_->width(), screen_->height());
  }
  static rendertest::Offscreen* screen_;
};

rendertest::Offscreen* BadContent::screen_ = nullptr;

TEST_F(BadContent, IsDrawnAsAPlaceholderAndReportedOnce) {
  engine::World world;
  engine::LogCapture log(world.log());
  auto& camera = world.CreateObject("Camera");
  camera.AddComponent<engine::Camera>().isMain = true;
  camera.transform().SetLocalPosition({0, 0, -2});

  auto& noMesh = world.CreateObject("NoMesh");
  noMesh.AddComponent<engine::MeshRenderer>();

  auto& teapot = world.CreateObject("Teapot");
  auto teapotMesh = engine::MakeShared<engine::Mesh>();
  teapotMesh->shape = "teapot";
  teapot.AddComponent<engine::MeshFilter>().mesh = teapotMesh;
  teapot.AddComponent<engine::MeshRenderer>();
  teapot.transform().SetLocalPosition({1.5f, 0, 0});

  auto& noSprite = world.CreateObject("NoSprite");
  noSprite.AddComponent<engine::SpriteRenderer>();
  noSprite.transform().SetLocalPosition({-3, 0, 0});

  auto& broken = world.CreateObject("Broken");
  auto box = engine::MakeShared<engine::Mesh>();
  broken.AddComponent<engine::MeshFilter>().mesh = box;
  broken.AddComponent<engine::MeshRenderer>();
  broken.transform().SetLocalPosition({NAN, 0, 0});

  for (int i = 0; i < 3; ++i) Frame(world);
  EXPECT_EQ(screen_->renderer->lastGlError(), "");
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "NoMesh"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "'teapot'"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "NoSprite"), 1);

  // The placeholder is plainly magenta, in the middle of the picture where NoMesh stands.
  const render::Picture p = Frame(world);
  const std::size_t centre = (static_cast<std::size_t>(p.height / 2) * static_cast<std::size_t>(p.width) +
                              static_cast<std::size_t>(p.width / 2)) *
                             4;
  EXPECT_GT(p.rgba[centre], 150);
  EXPECT_LT(p.rgba[centre + 1], 90);
  EXPECT_GT(p.rgba[centre + 2], 150);

  // Without a camera only the background (and the interface) is drawn.
  world.DestroyImmediate(camera);
  Frame(world);
  EXPECT_EQ(screen_->renderer->lastGlError(), "");
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "no active camera"), 1);
}

// A figure is dressed as its FigureLook says; a look the renderer does not know is warned about
// once, naming the object, and drawn as the default suit.
TEST_F(BadContent, AFigureWearsItsLookAndAnUnknownOneIsASuit) {
  auto picture = [](const char* outfit, int frames = 1) {
    engine::World world;
    engine::LogCapture log(world.log());
    auto& camera = world.CreateObject("Camera");
    camera.AddComponent<engine::Camera>().isMain = true;
    camera.transform().SetLocalPosition({0, 0.9f, -2.2f});
    auto& figure = world.CreateObject("Customer");
    figure.AddComponent<engine::Animator>();
    if (outfit) figure.AddComponent<engine::FigureLook>().outfit = outfit;
    render::Picture p;
    for (int i = 0; i < frames; ++i) {
      screen_->renderer->Render(world, screen_->width(), screen_->height());
      p = render::ReadFramebuffer(screen_->width(), screen_->height());
    }
    EXPECT_EQ(screen_->renderer->sceneStats().figures, 1);
    const int warnings = log.CountContaining(engine::LogLevel::Warning, "The FigureLook on Customer");
    EXPECT_EQ(warnings, outfit && std::string(outfit) == "tuxedo" ? 1 : 0) << (outfit ? outfit : "none");
    return p.rgba;
  };
  const auto suit = picture("suit");
  EXPECT_NE(picture("dress"), suit);
  EXPECT_EQ(picture(nullptr), suit) << "no look: a suit";
  EXPECT_EQ(picture("tuxedo", 3), suit) << "warned once over three frames";
}

// A particle renderer's second material draws a trail behind each moving particle: three fainter
// copies along its velocity, in that material's colour; particles at rest leave none.
TEST_F(BadContent, ASecondParticleMaterialDrawsTrailsBehindMovingParticles) {
  struct Case {
    const char* name;
    int materials;
    float speed;
    int perParticle;
  } cases[] = {{"OneMaterial", 1, 2, 1}, {"Trail", 2, 2, 4}, {"TrailAtRest", 2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World world;
    auto& camera = world.CreateObject("Camera");
    camera.AddComponent<engine::Camera>().isMain = true;
    camera.transform().SetLocalPosition({0, 0, -3});
    auto& spray = world.CreateObject("Spray");
    auto& ps = spray.AddComponent<engine::ParticleSystem>();
    ps.rateOverTime = 0;
    ps.bursts.Add({0, 20});
    ps.startSpeed = c.speed;
    ps.startSize = 0.05f;
    auto& pr = spray.AddComponent<engine::ParticleSystemRenderer>();
    for (int m = 0; m < c.materials; ++m) pr.materials.Add(engine::MakeShared<engine::Material>());
    for (int i = 0; i < 3; ++i) world.Step(1.0 / 60);
    ASSERT_EQ(ps.particleCount(), 20);
    screen_->renderer->Render(world, screen_->width(), screen_->height());
    EXPECT_EQ(screen_->renderer->sceneStats().particles, 20 * c.perParticle);
    EXPECT_EQ(screen_->renderer->lastGlError(), "");
  }
}

// A face whose expression changes every frame draws from the same few meshes: the mesh cache
// stops growing once every kind of part has been seen (it would grow by a mesh or more a frame
// if each lip and brow size were a mesh of its own).
TEST_F(BadContent, ChangingExpressionsDoNotGrowTheMeshCache) {
  engine::World world;
  auto& camera = world.CreateObject("Camera");
  camera.AddComponent<engine::Camera>().isMain = true;
  camera.transform().SetLocalPosition({0, 1.5f, -1.2f});
  auto& figure = world.CreateObject("Customer");
  figure.AddComponent<engine::Animator>();
  figure.AddComponent<engine::FigureLook>().outfit = "dress";
  auto& face = world.CreateObject("Face");
  face.transform().SetParent(&figure.transform(), false);
  face.transform().SetLocalPosition({0, 1.55f, 0.08f});
  auto mesh = engine::MakeShared<engine::Mesh>();
  mesh->shape = "sphere";
  mesh->size = {0.2f, 0.24f, 0.2f};
  for (const char* name : {"EyeBlinkLeft", "EyeBlinkRight", "MouthSmile", "MouthFrown", "MouthOpen", "MouthPucker",
                           "BrowInnerUp", "BrowDownLeft", "CheekPuff"})
    mesh->blendShapeNames.Add(name);
  mesh->blendShapeCount = mesh->blendShapeNames.Count();
  auto& smr = face.AddComponent<engine::SkinnedMeshRenderer>();
  smr.mesh = mesh;
  auto frame = [&](int i) {
    for (int s = 0; s < mesh->blendShapeCount; ++s)
      smr.SetBlendShapeWeight(s, static_cast<float>((i * 7 + s * 13) % 101));
    Frame(world);
    return screen_->renderer->sceneStats().meshesCached;
  };
  for (int i = 0; i < 10; ++i) frame(i);
  const int settled = frame(10);
  for (int i = 11; i < 60; ++i) frame(i);
  EXPECT_EQ(screen_->renderer->sceneStats().faces, 1);
  EXPECT_LE(frame(60), settled + 4) << "meshes made for one expression after another";
}

}  // namespace
