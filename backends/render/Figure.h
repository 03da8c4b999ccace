#pragma once
// The stylised characters, built from their animators' rig poses out of smooth rounded shapes
// (tapered limbs, a turned torso, a skirt or a suit with collar, belt and hem, hands with a thumb,
// shoes), and faces whose eyes, brows, mouth and cheeks follow the blend-shape weights of a
// SkinnedMeshRenderer, under long or short hair with volume. CPU only: the result is a list of
// coloured shapes in world space for the scene renderer (and for tests), each part naming the
// bone it hangs from.
//
// Rig. The figure stands on its object's origin facing +Z. Hips is the root bone (the pelvis,
// the legs and everything above turn with it), Spine turns the torso with the head and arms,
// Head turns the head about the neck, each arm about its shoulder and each leg about its hip
// joint. The shins hang straight down from the knees, and the figure is lowered or raised so that
// its lowest foot stands on the ground, which is what makes a kneel read as a kneel.
//
// Size. A face under the figure gives the neck height (its centre less half its height), so a
// taller man and a shorter woman come out of the same rig.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "render/Mat4.h"
#include "render/MeshBuilder.h"

namespace render {

struct Part {
  MeshShape shape;
  Mat4 world;
  engine::Color color;
  // The bone the part moves with, what it is ("hand", "thumb", "shoe", "thigh", "shin",
  // "skirt"...; "" for plain body and face parts) and its side (-1 left, +1 right, 0 middle).
  engine::Bone bone = engine::Bone::Hips;
  const char* role = "";
  int side = 0;
};

enum class FigureStyle { Dress, Suit };

struct FigureInput {
  FigureStyle style = FigureStyle::Suit;
  // A number that varies the outfit between figures of one style (e.g. a hash of the name).
  unsigned variant = 0;
  std::array<engine::Quat, engine::kBoneCount> pose{};
  // Height of the neck above the feet in metres.
  float neckHeight = 1.43f;
  engine::Color skin{0.95f, 0.78f, 0.66f, 1};
  // The outfit's main colour (dress or suit); alpha 0 picks one by `variant`.
  engine::Color outfit{0, 0, 0, 0};
  // Where the figure is seen from (world space), when known. A kneeling figure whose face would
  // be turned far from it turns its head part of the way towards it, so the face still reads.
  std::optional<engine::Vec3> viewer;
};

struct FigureOutput {
  std::vector<Part> parts;
  // Where the head sits: the neck joint with the head bone's turn, in world space. A face drawn
  // as `head * Translate(faceOffsetFromNeck)` turns with the head.
  Mat4 head;
  // World positions of the feet (for the shadow under the figure).
  engine::Vec3 leftFoot, rightFoot;
  // Each bone's joint frame in world space (an arm's frame hangs along its -Y from the shoulder).
  std::array<Mat4, engine::kBoneCount> bones{};
  float armLength = 0;  // shoulder to the middle of the hand
  float thighLength = 0;
};

FigureOutput BuildFigure(const FigureInput& input, const Mat4& rootWorld);
// The same into `out`, whose buffers are reused (for drawing every frame).
void BuildFigure(const FigureInput& input, const Mat4& rootWorld, FigureOutput& out);

// The face of a SkinnedMeshRenderer with these blend shapes (by name, 0..100), drawn on a head
// shaped like `headShape` (a sphere), placed by `world`, front towards +Z.
struct FaceInput {
  MeshShape headShape;
  std::vector<std::string> names;
  std::vector<float> weights;
  engine::Color skin{0.95f, 0.78f, 0.66f, 1};
  // Hair: a cap, and long hair down the back with `longHair`.
  engine::Color hair{0.29f, 0.17f, 0.15f, 1};
  bool longHair = false;
  engine::Color iris{0.36f, 0.24f, 0.16f, 1};
};

std::vector<Part> BuildFace(const FaceInput& input, const Mat4& world);
void BuildFace(const FaceInput& input, const Mat4& world, std::vector<Part>& parts);

// Whether a mesh with these blend-shape names is a face (it has eyes that blink).
bool IsFace(const std::vector<std::string>& blendShapeNames);

}  // namespace render
