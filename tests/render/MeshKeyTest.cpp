// The mesh cache's keys and the shapes it is asked for: equal shapes share a key (sizes equal to
// six significant digits count as equal, so that a size recomputed each frame shares one mesh),
// different ones do not; a shape filled again from another mesh keeps nothing of the first.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/RenderData.h"
#include "render/MeshBuilder.h"

namespace {

render::MeshShape Lathe(engine::Vec3 size) {
  render::MeshShape s;
  s.shape = "lathe";
  s.size = size;
  s.profile = {{0, 0}, {1, 0.5f}, {0, 1}};
  return s;
}

TEST(MeshKey, EqualShapesShareAKeyAndDifferentOnesDoNot) {
  const render::MeshShape base = Lathe({0.1f, 0.2f, 0.1f});
  struct Case {
    const char* what;
    render::MeshShape shape;
    bool same;
  };
  auto with = [&](auto change) {
    render::MeshShape s = base;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"a copy", base, true},
      {"a size within six digits", with([](auto& s) { s.size.y = 0.2000001f; }), true},
      {"a size at the fifth digit", with([](auto& s) { s.size.y = 0.20001f; }), false},
      {"another shape", with([](auto& s) { s.shape = "cylinder"; }), false},
      {"more sides", with([](auto& s) { s.segments = 6; }), false},
      {"a bevel", with([](auto& s) { s.bevel = 0.25f; }), false},
      {"a profile point moved", with([](auto& s) { s.profile[1].x = 0.9f; }), false},
      {"a profile point fewer", with([](auto& s) { s.profile.pop_back(); }), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shape.Key() == base.Key(), c.same) << c.what << ": " << c.shape.Key();

  // Appending writes the same key after what the string holds.
  std::string appended = "x";
  base.AppendKey(appended);
  EXPECT_EQ(appended, "x" + base.Key());
}

TEST(MeshKey, AShapeFilledAgainIsTheNewMeshOnly) {
  engine::Mesh turned;
  turned.shape = "Lathe";
  turned.size = {0.1f, 0.3f, 0.1f};
  turned.profile.Add({0, 0});
  turned.profile.Add({1, 0.5f});
  turned.profile.Add({0, 1});
  turned.segments = 6;
  turned.bevel = 0.5f;
  engine::Mesh box;
  box.shape = "BOX";
  box.size = {1, 2, 3};

  render::MeshShape s;
  s.Assign(turned);
  EXPECT_EQ(s.Key(), render::MeshShape::Of(turned).Key());
  EXPECT_EQ(s.shape, "lathe");
  s.Assign(box);
  EXPECT_EQ(s.Key(), render::MeshShape::Of(box).Key());
  EXPECT_EQ(s.shape, "box");
  EXPECT_TRUE(s.profile.empty());
  EXPECT_EQ(s.segments, 0);
  EXPECT_EQ(s.bevel, 0);
}

}  // namespace
