// The procedural meshes, the posed figures and the faces, on the CPU (no GL).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "render/Figure.h"
#include "render/MeshBuilder.h"

namespace {

using engine::Vec2;
using engine::Vec3;

render::MeshShape Shape(const std::string& name, Vec3 size, std::vector<Vec2> profile = {},
                        int segments = 0) {
  render::MeshShape s;
  s.shape = name;
  s.size = size;
  s.profile = std::move(profile);
  s.segments = segments;
  return s;
}

// Six times the signed volume, with the winding the renderer uses for front faces (clockwise
// in a right-handed sense, see MeshBuilder.cpp): positive when every face points outwards.
double WindingVolume(const render::MeshData& m) {
  double v = 0;
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
         c = m.vertices[m.indices[t + 2]].position;
    v -= Vec3::Dot(a, Vec3::Cross(b, c));
  }
  return v;
}

TEST(Meshes, ClosedShapesFitTheirSizeAndFaceOutwards) {
  struct Case {
    render::MeshShape shape;
    double volume;  // the solid's volume, roughly
  } cases[] = {
      {Shape("box", {0.2f, 0.4f, 0.6f}), 0.2 * 0.4 * 0.6},
      {Shape("sphere", {0.2f, 0.2f, 0.2f}), 4.0 / 3 * M_PI * 0.001},
      {Shape("cylinder", {0.2f, 0.5f, 0.2f}), M_PI * 0.01 * 0.5},
      {Shape("capsule", {0.2f, 0.6f, 0.2f}), M_PI * 0.01 * 0.4 + 4.0 / 3 * M_PI * 0.001},
      {Shape("cone", {0.2f, 0.3f, 0.2f}), M_PI * 0.01 * 0.3 / 3},
      {Shape("lathe", {0.2f, 0.3f, 0.2f}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}), M_PI * 0.01 * 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape.shape);
    render::MeshData m = render::BuildMesh(c.shape);
    ASSERT_FALSE(m.indices.empty());
    EXPECT_NEAR(m.boundsMax.x - m.boundsMin.x, c.shape.size.x, 1e-3);
    EXPECT_NEAR(m.boundsMax.y - m.boundsMin.y, c.shape.size.y, 1e-3);
    EXPECT_NEAR(m.boundsMax.z - m.boundsMin.z, c.shape.size.z, 1e-3);
    EXPECT_NEAR(m.boundsMax.y + m.boundsMin.y, 0, 1e-4) << "centred on the object";
    EXPECT_NEAR(WindingVolume(m) / 6, c.volume, c.volume * 0.06);
    EXPECT_FALSE(m.doubleSided);
  }
}

// The radius of a lathe mesh across X at a height (fraction of its size).
float RadiusAt(const render::MeshData& m, float y) {
  float r = 0;
  for (const render::Vertex& v : m.vertices)
    if (std::fabs(v.position.y - y) < 0.004f) r = std::max(r, std::fabs(v.position.x));
  return r;
}

TEST(Meshes, TheFourPerfumeBottlesHaveTheirOwnSilhouettes) {
  const std::filesystem::path dir =
      std::filesystem::path(SILLAGE_CONTENT_DIR) / "records" / "meshes" / "bottles";
  std::vector<std::vector<float>> silhouettes;
  std::vector<int> sides;
  for (const char* body : {"RoundBody", "SquareBody", "TallBody", "FacetBody"}) {
    SCOPED_TRACE(body);
    std::ifstream in(dir / (std::string(body) + ".json"));
    nlohmann::json j = nlohmann::json::parse(in);
    ASSERT_EQ(j.value("shape", ""), "lathe");
    std::vector<Vec2> profile;
    for (auto& p : j["profile"]) profile.push_back({p[0].get<float>(), p[1].get<float>()});
    render::MeshShape s =
        Shape("lathe", {j["size"][0], j["size"][1], j["size"][2]}, profile, j.value("segments", 0));
    render::MeshData m = render::BuildMesh(s);
    std::vector<float> widths;
    // Widths at five heights, relative to the widest: the shape of the bottle, whatever its size.
    float widest = (m.boundsMax.x - m.boundsMin.x) / 2;
    for (float f : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
      widths.push_back(RadiusAt(m, m.boundsMin.y + f * s.size.y) / widest);
    silhouettes.push_back(widths);
    sides.push_back(s.segments);
  }
  for (std::size_t a = 0; a < silhouettes.size(); ++a)
    for (std::size_t b = a + 1; b < silhouettes.size(); ++b) {
      float diff = 0;
      for (std::size_t i = 0; i < silhouettes[a].size(); ++i)
        diff += std::fabs(silhouettes[a][i] - silhouettes[b][i]);
      EXPECT_TRUE(diff > 0.15f || sides[a] != sides[b]) << "bottles " << a << " and " << b << " look alike";
    }
}

TEST(Meshes, FlatSidedLathesAreSquareAndOpenProfilesShowTheirInside) {
  // Four sides: a box-like section whose flats sit at the half width and depth.
  render::MeshData square =
      render::BuildMesh(Shape("lathe", {0.1f, 0.2f, 0.06f}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4));
  EXPECT_NEAR(square.boundsMax.x, 0.05f, 1e-4);
  EXPECT_NEAR(square.boundsMax.z, 0.03f, 1e-4);
  // Rounded corners (a bevel): the flats stay at the half width and depth, the corners come in,
  // and the normals turn smoothly round them.
  render::MeshShape bevelled = Shape("lathe", {0.1f, 0.2f, 0.06f}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4);
  bevelled.bevel = 0.4f;
  render::MeshData rounded = render::BuildMesh(bevelled);
  EXPECT_NEAR(rounded.boundsMax.x, 0.05f, 1e-4);
  EXPECT_NEAR(rounded.boundsMax.z, 0.03f, 1e-4);
  auto cornerReach = [](const render::MeshData& m) {
    float reach = 0;
    for (const render::Vertex& v : m.vertices)
      reach = std::max(reach, std::fabs(v.position.x) / 0.05f + std::fabs(v.position.z) / 0.03f);
    return reach;
  };
  EXPECT_NEAR(cornerReach(square), 2, 1e-3);
  EXPECT_NEAR(cornerReach(rounded), 2 * (0.6f + 0.4f * std::sqrt(0.5f)), 1e-3);
  for (std::size_t i = 0; i < rounded.vertices.size(); ++i)
    for (std::size_t j = i + 1; j < rounded.vertices.size(); ++j)
      if ((rounded.vertices[i].position - rounded.vertices[j].position).Length() < 1e-6f &&
          std::fabs(rounded.vertices[i].normal.y) < 0.5f && std::fabs(rounded.vertices[j].normal.y) < 0.5f) {
        EXPECT_GT(Vec3::Dot(rounded.vertices[i].normal, rounded.vertices[j].normal), 0.99f) << "a crease on the side";
      }
  // A funnel: open at both ends.
  render::MeshData funnel = render::BuildMesh(Shape("lathe", {0.16f, 0.16f, 0.16f}, {{0.15f, 0}, {1, 1}}));
  EXPECT_TRUE(funnel.doubleSided);
  EXPECT_NEAR(RadiusAt(funnel, -0.08f), 0.012f, 1e-3);
  EXPECT_NEAR(RadiusAt(funnel, 0.08f), 0.08f, 1e-3);
}

TEST(Meshes, BadDescriptionsStillGiveAShape) {
  render::MeshShape unknown = Shape("teapot", {1, 1, 1});
  EXPECT_FALSE(unknown.Known());
  EXPECT_FALSE(render::BuildMesh(unknown).indices.empty()) << "a box stands in";
  // A lathe with a single point turns the default profile; NaN radii become 0.
  EXPECT_FALSE(render::BuildMesh(Shape("lathe", {0.1f, 0.1f, 0.1f}, {{0.5f, 0}})).indices.empty());
  render::MeshData nan = render::BuildMesh(Shape("lathe", {0.1f, 0.1f, 0.1f}, {{NAN, 0}, {1, 0.5f}, {0, 1}}));
  for (const render::Vertex& v : nan.vertices)
    ASSERT_TRUE(std::isfinite(v.position.x + v.position.y + v.position.z));
}

// ------------------------------------------------------------------ figures

render::FigureOutput Pose(std::initializer_list<std::pair<engine::Bone, Vec3>> bones) {
  render::FigureInput in;
  for (auto& [bone, euler] : bones) in.pose[static_cast<std::size_t>(bone)] = engine::Quat::Euler(euler);
  return render::BuildFigure(in, render::Mat4::Identity());
}

float Highest(const render::FigureOutput& f) {
  float y = -1e9f;
  for (const auto& p : f.parts) y = std::max(y, p.world.Translation().y);
  return y;
}

TEST(Figures, TheRigPosesTheBodyAndKeepsItOnTheGround) {
  const render::FigureOutput rest = Pose({});
  const float restHead = rest.head.Translation().y;
  EXPECT_NEAR(restHead, 1.43f, 1e-3) << "the neck at the height the face gives";
  EXPECT_NEAR(std::min(rest.leftFoot.y, rest.rightFoot.y), 0.035f, 1e-3) << "standing on the ground";

  // Raising an arm forward (as the customer shows her wrist) lifts some part above the shoulder.
  const render::FigureOutput raised = Pose({{engine::Bone::RightArm, {-150, 0, 0}}});
  EXPECT_GT(Highest(raised), Highest(rest) - 0.01f);
  bool handUp = false;
  for (const auto& p : raised.parts)
    if (p.shape.shape == "sphere" && p.world.Translation().y > 1.45f && p.world.Translation().x > 0.1f)
      handUp = true;
  EXPECT_TRUE(handUp) << "the right hand goes up";

  // A kneel (one thigh forward, the other back, as the men propose) brings the head down.
  const render::FigureOutput kneel =
      Pose({{engine::Bone::RightLeg, {-90, 0, 0}}, {engine::Bone::LeftLeg, {80, 0, 0}}});
  EXPECT_LT(kneel.head.Translation().y, restHead - 0.2f);
  EXPECT_NEAR(std::min(kneel.leftFoot.y, kneel.rightFoot.y), 0.035f, 1e-3);

  // Turning the head moves the head frame's forward axis, not the neck joint.
  const render::FigureOutput turned = Pose({{engine::Bone::Head, {0, 40, 0}}});
  EXPECT_NEAR((turned.head.Translation() - rest.head.Translation()).Length(), 0, 1e-4);
  EXPECT_GT(turned.head.TransformDirection({0, 0, 1}).x, 0.5f);
}

// ------------------------------------------------------------------ faces

const std::vector<std::string> kFaceShapes = {"EyeBlinkLeft", "EyeBlinkRight", "MouthSmile", "MouthFrown",
                                              "MouthOpen",    "LookRight",     "BrowInnerUp"};

std::vector<render::Part> Face(std::vector<float> weights) {
  render::FaceInput in;
  in.headShape = Shape("sphere", {0.2f, 0.24f, 0.2f});
  in.names = kFaceShapes;
  in.weights = std::move(weights);
  return render::BuildFace(in, render::Mat4::Identity());
}

int CountColour(const std::vector<render::Part>& parts, engine::Color c) {
  return static_cast<int>(std::count_if(parts.begin(), parts.end(), [&](const render::Part& p) {
    return std::fabs(p.color.r - c.r) < 1e-3f && std::fabs(p.color.g - c.g) < 1e-3f &&
           std::fabs(p.color.b - c.b) < 1e-3f;
  }));
}

const engine::Color kEyeWhite{0xfb / 255.0f, 0xfb / 255.0f, 0xf7 / 255.0f, 1};
const engine::Color kMouthInside{0x5b / 255.0f, 0x1f / 255.0f, 0x29 / 255.0f, 1};

TEST(Faces, BlendShapesShowInTheEyesAndTheMouth) {
  EXPECT_TRUE(render::IsFace(kFaceShapes));
  EXPECT_FALSE(render::IsFace({"Pressed"}));

  const auto neutral = Face({0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(CountColour(neutral, kEyeWhite), 2);
  EXPECT_EQ(CountColour(neutral, kMouthInside), 0) << "a closed mouth";

  // Blinking one eye closes only that eye.
  EXPECT_EQ(CountColour(Face({100, 0, 0, 0, 0, 0, 0}), kEyeWhite), 1);
  EXPECT_EQ(CountColour(Face({100, 100, 0, 0, 0, 0, 0}), kEyeWhite), 0);
  // An open mouth shows its inside.
  EXPECT_EQ(CountColour(Face({0, 0, 0, 0, 80, 0, 0}), kMouthInside), 1);

  // A smile lifts the mouth's corners, a frown lowers them: the lip segments' outer ends.
  auto cornerHeight = [](const std::vector<render::Part>& parts) {
    const engine::Color lip{0xb9 / 255.0f, 0x54 / 255.0f, 0x5c / 255.0f, 1};
    float y = 0;
    int n = 0;
    for (const auto& p : parts)
      if (std::fabs(p.color.r - lip.r) < 1e-3f && std::fabs(p.color.g - lip.g) < 1e-3f) {
        y += p.world.TransformPoint({0, p.shape.size.y * 0.5f, 0}).y;
        ++n;
      }
    return n ? y / static_cast<float>(n) : 0.0f;
  };
  const float rest = cornerHeight(neutral);
  EXPECT_GT(cornerHeight(Face({0, 0, 100, 0, 0, 0, 0})), rest + 0.002f);
  EXPECT_LT(cornerHeight(Face({0, 0, 0, 100, 0, 0, 0})), rest - 0.002f);

  // Looking right moves the pupils towards +X.
  auto pupilX = [](const std::vector<render::Part>& parts) {
    float x = 0;
    for (const auto& p : parts)
      if (std::fabs(p.color.r - 0x2b / 255.0f) < 1e-3f && p.shape.shape == "sphere")
        x += p.world.Translation().x;
    return x;
  };
  EXPECT_GT(pupilX(Face({0, 0, 0, 0, 0, 100, 0})), pupilX(neutral) + 0.005f);

  // Weights out of range or not numbers do no harm.
  for (const auto& p : Face({NAN, -50, 400, NAN, 1e9f, -1e9f, NAN}))
    for (float v : p.world.m) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
