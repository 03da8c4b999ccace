#pragma once
// What is drawn, as plain data a renderer backend reads. Materials, sprites and meshes are
// content records of our own; the renderer components point at them.

#include <string>

#include "engine/content/Field.h"
#include "engine/content/Record.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Shared.h"

namespace engine {

class Material : public Record {
 public:
  Color color = Color::White();
  // Name of a generated texture ("" for none).
  std::string texture;
  bool transparent = false;
  void VisitFields(FieldVisitor& v) override {
    v("color", color);
    v("texture", texture);
    v("transparent", transparent);
  }
};

class Sprite : public Record {
 public:
  // Name of a generated image.
  std::string image;
  Color tint = Color::White();
  void VisitFields(FieldVisitor& v) override {
    v("image", image);
    v("tint", tint);
  }
};

// A procedural mesh: a shape and its size, centred on its object (a box of `size`, a sphere,
// cylinder, capsule or cone whose diameter is size.x by size.z and height size.y). A lathe turns
// `profile` about the Y axis: each point is [radius, height], the radius a fraction of the half
// width (size.x / 2 across X, size.z / 2 across Z) and the height a fraction of size.y from the
// bottom (0) to the top (1), in order from bottom to top. `segments` is how many sides a round
// shape has around Y (0: smooth; 4 gives a square section, 8 a faceted one); `bevel` rounds the
// corners of such a flat-sided section, the corner's radius a fraction of the half width (0:
// sharp corners).
// A face mesh also says how many blend shapes it has (a SkinnedMeshRenderer holds their
// weights), optionally with a name for each.
class Mesh : public Record {
 public:
  std::string shape = "box";  // box, sphere, cylinder, capsule, cone, lathe
  Vec3 size = Vec3::One();
  List<Vec2> profile;
  int segments = 0;
  float bevel = 0;
  int blendShapeCount = 0;
  List<std::string> blendShapeNames;
  void VisitFields(FieldVisitor& v) override {
    v("shape", shape);
    v("size", size);
    v("profile", profile);
    v("segments", segments);
    v("bevel", bevel);
    v("blendShapeCount", blendShapeCount);
    v("blendShapeNames", blendShapeNames);
  }
};

class MeshFilter : public Component {
 public:
  Shared<Mesh> mesh;
  void VisitFields(FieldVisitor& v) override { v("mesh", mesh); }
};

class MeshRenderer : public Component {
 public:
  Shared<Material> material;
  bool enabled = true;
  void VisitFields(FieldVisitor& v) override {
    v("material", material);
    v("enabled", enabled);
  }
};

class LineRenderer : public Component {
 public:
  Shared<Material> material;
  void VisitFields(FieldVisitor& v) override { v("material", material); }
};

class SpriteRenderer : public Component {
 public:
  Shared<Sprite> sprite;
  Color color = Color::White();
  void VisitFields(FieldVisitor& v) override {
    v("sprite", sprite);
    v("color", color);
  }
};

// How a posed character is dressed. The renderer builds a figure from its animator's bones;
// this says which: a suit or a dress, short or long hair, and optionally its colours (a colour
// with alpha 0 leaves the figure's own). A look whose `figure` names another object gives that
// figure its colours while it is active: a level's content chooses the customer's look this way.
class FigureLook : public Component {
 public:
  std::string outfit = "suit";  // suit, dress
  std::string hair = "short";   // short, long
  std::string figure;           // the figure this look dresses ("" for its own object)
  Color skin{0, 0, 0, 0};
  Color hairColor{0, 0, 0, 0};
  Color outfitColor{0, 0, 0, 0};
  Color eyeColor{0, 0, 0, 0};
  void VisitFields(FieldVisitor& v) override {
    v("outfit", outfit);
    v("hair", hair);
    v("figure", figure);
    v("skin", skin);
    v("hairColor", hairColor);
    v("outfitColor", outfitColor);
    v("eyeColor", eyeColor);
  }
};

}  // namespace engine
