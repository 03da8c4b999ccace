#pragma once
// The content of a character's animation: its named states, each a clip with a length, a loop
// flag, the root motion it carries and a small keyframed pose for the stylised rig.
//
//   { "type": "AnimatorController",
//     "states": [
//       { "name": "Walk", "length": 1.0, "loop": true,
//         "velocity": [0, 0, 1],          // m/s in the object's local space (Z is forward)
//         "turnRate": 0,                  // degrees/s about the object's own Y axis
//         "bones": [ { "bone": "LeftLeg",
//                      "keys": [ { "at": 0, "euler": [25, 0, 0] }, { "at": 0.5, "euler": [-25, 0, 0] } ] } ]
//                      } ] }
//
// Key times ("at") are fractions of the clip, 0 to 1, in time order; a bone's rotation between
// keys is the component-wise interpolation of its Euler angles (degrees, see Math.h for the
// order). A looping clip wraps from its last key back to its first; a clip that does not loop
// holds its last key. A bone without a track stays at rest (no rotation).
//
// Loading checks what would make a state meaningless (no name, a length that is not positive,
// key times outside 0..1 or out of order, a bone listed twice) and fails with a ContentError
// naming the file and the JSON path. Two states of the same name: the first one is used.

#include <array>
#include <string>
#include <string_view>

#include "engine/content/Enum.h"
#include "engine/content/Field.h"
#include "engine/content/Record.h"
#include "engine/core/List.h"
#include "engine/core/Math.h"

namespace engine {

// The bones of the stylised figure the renderer poses.
enum class Bone : int { Hips, Spine, Head, LeftArm, RightArm, LeftLeg, RightLeg };
inline constexpr int kBoneCount = 7;

constexpr std::string_view EnumTypeName(Bone) { return "Bone"; }
constexpr auto EnumEntries(Bone) {
  using namespace std::string_view_literals;
  return std::array{std::pair{Bone::Hips, "Hips"sv},         std::pair{Bone::Spine, "Spine"sv},
                    std::pair{Bone::Head, "Head"sv},         std::pair{Bone::LeftArm, "LeftArm"sv},
                    std::pair{Bone::RightArm, "RightArm"sv}, std::pair{Bone::LeftLeg, "LeftLeg"sv},
                    std::pair{Bone::RightLeg, "RightLeg"sv}};
}

struct BoneKey {
  float at = 0;  // fraction of the clip, 0..1
  Vec3 euler{};  // local rotation, degrees
  void VisitFields(FieldVisitor& v) {
    v("at", at);
    v("euler", euler);
  }
};

struct BoneTrack {
  Bone bone = Bone::Hips;
  List<BoneKey> keys;
  void VisitFields(FieldVisitor& v) {
    v("bone", bone);
    v("keys", keys);
  }
  // The Euler angles at `phase` (0..1 of the clip).
  Vec3 Sample(float phase, bool loop) const;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  Vec3 velocity{};     // root motion, m/s in local space
  float turnRate = 0;  // root motion, degrees/s about local Y
  List<BoneTrack> bones;

  void VisitFields(FieldVisitor& v) {
    v("name", name);
    v("length", length);
    v("loop", loop);
    v("velocity", velocity);
    v("turnRate", turnRate);
    v("bones", bones);
  }
  // The track of `bone`, or nullptr when the bone stays at rest.
  const BoneTrack* Track(Bone bone) const;
  // The local rotation of `bone` after `seconds` of playing.
  Quat Pose(Bone bone, double seconds) const;
  // The fraction of the clip reached after `seconds` (wrapped when looping, held at 1 otherwise).
  float Phase(double seconds) const;
  // A length safe to divide by, for states made in code that skipped the load checks.
  double SafeLength() const;
};

// Loading an AnimatorState runs the checks described at the top of this file.
template <>
struct FieldCodec<AnimatorState> {
  static void Read(FieldContext& ctx, const Json& j, AnimatorState& v);
  static Json Write(FieldContext& ctx, const AnimatorState& v) {
    return WriteFields(ctx, const_cast<AnimatorState&>(v));
  }
};

class AnimatorController : public Record {
 public:
  List<AnimatorState> states;

  void VisitFields(FieldVisitor& v) override { v("states", states); }
  // The first state of this name, or nullptr.
  const AnimatorState* FindState(std::string_view stateName) const;
  // "records/characters/WomanAnimator", or the record name for one made in code.
  std::string Describe() const;
};

}  // namespace engine
