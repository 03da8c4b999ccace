// The posed figures of the shipped characters, in every state of their animators: each part is
// drawn where its bone is, each hand once at the end of its arm with its fingers and thumb, the
// figure standing or kneeling on the floor, and nothing of the legs shows
// at the hips of a dress (where it would read as another pair of hands).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "engine/animation/AnimatorController.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "game/GameTypes.h"
#include "render/Figure.h"

namespace {

using engine::Bone;
using engine::Vec3;

engine::TypeRegistry& Types() {
  static engine::TypeRegistry types = [] {
    engine::TypeRegistry t;
    game::RegisterGameTypes(t);
    return t;
  }();
  return types;
}

// How far from its bone's joint a part may reach (the bone's length and the part's own size).
float Reach(Bone b, const render::FigureOutput& f) {
  switch (b) {
    case Bone::Hips: return 0.45f;
    case Bone::Spine: return 0.7f;
    case Bone::Head: return 0.12f;
    case Bone::LeftArm:
    case Bone::RightArm: return f.armLength + 0.1f;
    default: return f.thighLength * 2 + 0.15f;  // a leg: thigh, shin and shoe
  }
}

bool SameColour(engine::Color a, engine::Color b) {
  return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
}

// Whether a point (in the frame of a lathe part, centred on it) lies inside that part: within its
// height and inside the elliptic section its profile gives there.
bool InsideLathe(const render::MeshShape& shape, Vec3 p) {
  const float f = p.y / shape.size.y + 0.5f;
  if (f <= 0 || f >= 1) return false;
  for (std::size_t i = 1; i < shape.profile.size(); ++i) {
    const engine::Vec2 a = shape.profile[i - 1], b = shape.profile[i];
    if (a.y == b.y || f < std::min(a.y, b.y) || f > std::max(a.y, b.y)) continue;
    const float r = a.x + (b.x - a.x) * (f - a.y) / (b.y - a.y);
    const float rx = r * shape.size.x * 0.5f, rz = r * shape.size.z * 0.5f;
    if (rx > 0 && rz > 0 && (p.x * p.x) / (rx * rx) + (p.z * p.z) / (rz * rz) < 1) return true;
  }
  return false;
}

struct Character {
  const char* controller;
  render::FigureStyle style;
  float neck;
};

TEST(FigureRig, EveryPartHangsFromItsBoneInEveryAnimatorState) {
  engine::ContentLibrary content{SILLAGE_CONTENT_DIR, Types()};
  const Character characters[] = {{"records/characters/WomanAnimator", render::FigureStyle::Dress, 1.43f},
                                  {"records/characters/ManAnimator", render::FigureStyle::Suit, 1.58f}};
  for (const Character& c : characters) {
    auto controller = content.Load<engine::AnimatorController>(c.controller);
    ASSERT_FALSE(controller->states.Empty()) << c.controller;
    for (const engine::AnimatorState& state : controller->states) {
      // The start, a few points through the clip and its end.
      for (double t : {0.0, 0.2, 0.45, 0.7, 1.0}) {
        SCOPED_TRACE(std::string(c.controller) + " " + state.name + " at " + std::to_string(t));
        render::FigureInput in;
        in.style = c.style;
        in.neckHeight = c.neck;
        for (int b = 0; b < engine::kBoneCount; ++b)
          in.pose[static_cast<std::size_t>(b)] = state.Pose(static_cast<Bone>(b), t * state.SafeLength());
        const render::FigureOutput out = render::BuildFigure(in, render::Mat4::Identity());

        // Every part near its bone's joint: nothing is left behind or flies off.
        for (const render::Part& p : out.parts) {
          const Vec3 joint = out.bones[static_cast<std::size_t>(p.bone)].Translation();
          EXPECT_LT((p.world.Translation() - joint).Length(), Reach(p.bone, out))
              << "a " << (*p.role ? p.role : "body") << " part strays from bone " << static_cast<int>(p.bone);
        }

        // One hand, one thumb and four fingers per arm, at the arm's end along the posed arm;
        // the fingers beyond the palm's middle (they grow from the hand, not from the wrist).
        std::map<int, int> hands, thumbs, fingers;
        for (const render::Part& p : out.parts) {
          const std::string role = p.role;
          if (role != "hand" && role != "thumb" && role != "finger") continue;
          const Bone arm = p.side < 0 ? Bone::LeftArm : Bone::RightArm;
          EXPECT_EQ(p.bone, arm) << "a " << role << " moves with its own arm";
          const render::Mat4& frame = out.bones[static_cast<std::size_t>(arm)];
          const Vec3 end = frame.TransformPoint({0, -out.armLength, 0});
          const float reach = role == "hand" ? 0.03f : 0.08f;
          EXPECT_LT((p.world.Translation() - end).Length(), reach) << "a " << role << " at the arm's end";
          if (role == "finger") {
            const Vec3 along = frame.TransformDirection({0, -1, 0}).Normalized();
            EXPECT_GT(Vec3::Dot(p.world.Translation() - end, along), 0.0f) << "a finger beyond the palm";
          }
          (role == "hand" ? hands : role == "thumb" ? thumbs : fingers)[p.side]++;
        }
        EXPECT_EQ(hands, (std::map<int, int>{{-1, 1}, {1, 1}}));
        EXPECT_EQ(thumbs, (std::map<int, int>{{-1, 1}, {1, 1}}));
        EXPECT_EQ(fingers, (std::map<int, int>{{-1, 4}, {1, 4}}));

        // Each upper arm shows: its half towards the elbow lies outside the torso (an arm swung
        // across the body bends at the elbow instead of running through the chest).
        const render::Part* torso = nullptr;
        for (const render::Part& p : out.parts)
          if (p.bone == Bone::Spine && p.shape.shape == "lathe" && (!torso || p.shape.size.y > torso->shape.size.y))
            torso = &p;
        ASSERT_NE(torso, nullptr);
        const render::Mat4& t = torso->world;
        for (int side : {-1, 1}) {
          const auto upper = std::find_if(out.parts.begin(), out.parts.end(), [&](const render::Part& p) {
            return std::string(p.role) == "arm" && p.side == side;
          });
          ASSERT_NE(upper, out.parts.end());
          for (float along : {0.1f, 0.25f, 0.4f}) {
            // Into the torso's own frame (a rigid frame: its inverse is its transpose).
            const Vec3 d = upper->world.TransformPoint({0, along * upper->shape.size.y, 0}) - t.Translation();
            const Vec3 local{d.x * t.at(0, 0) + d.y * t.at(1, 0) + d.z * t.at(2, 0),
                             d.x * t.at(0, 1) + d.y * t.at(1, 1) + d.z * t.at(2, 1),
                             d.x * t.at(0, 2) + d.y * t.at(1, 2) + d.z * t.at(2, 2)};
            EXPECT_FALSE(InsideLathe(torso->shape, local)) << "the upper arm on side " << side << " is inside the torso";
          }
        }

        // A kneel or a stride: some sole or knee is on the ground and nothing is below it.
        float lowest = 1e9f;
        for (const render::Part& p : out.parts)
          if (p.bone == Bone::LeftLeg || p.bone == Bone::RightLeg)
            lowest = std::min(lowest, p.world.Translation().y);
        EXPECT_GT(lowest, -0.01f) << "a leg goes through the floor";
        EXPECT_LT(std::min(out.leftFoot.y, out.rightFoot.y), 0.12f) << "both feet in the air";
        // A leg swung far back kneels on its knee instead of stretching out behind.
        for (Bone leg : {Bone::LeftLeg, Bone::RightLeg}) {
          const Vec3 d = render::Mat4::Rotate(in.pose[static_cast<std::size_t>(leg)].Normalized())
                             .TransformDirection({0, -1, 0});
          if (std::atan2(-d.z, -d.y) < 78 * engine::kDeg2Rad) continue;  // on its way down
          const Vec3 knee = out.bones[static_cast<std::size_t>(leg)].TransformPoint({0, -out.thighLength, 0});
          EXPECT_LT(knee.y, 0.1f) << "a kneeling leg's knee is off the floor";
        }

        // Bare skin below the waist starts well down the thigh: the top of each skin-coloured
        // leg part stays inside the skirt, below the hip joints.
        for (const render::Part& p : out.parts) {
          if ((p.bone != Bone::LeftLeg && p.bone != Bone::RightLeg) || !SameColour(p.color, in.skin)) continue;
          const render::Mat4& leg = out.bones[static_cast<std::size_t>(p.bone)];
          const Vec3 hip = leg.Translation(), down = leg.TransformDirection({0, -1, 0}).Normalized();
          // The part's highest point along its own length, measured down the thigh from the hip.
          const float half = p.shape.size.y * 0.5f;
          for (float end : {-half, half}) {
            const Vec3 point = p.world.TransformPoint({0, end, 0});
            const float downThigh = Vec3::Dot(point - hip, down);
            EXPECT_GT(downThigh, out.thighLength * 0.25f) << "skin shows at the hip (" << p.role << ")";
          }
        }
      }
    }
  }
}

// A kneeling man seen from behind turns his head towards the viewer (so his face reads) by what
// his face is turned beyond 60 degrees from it, at most 50; standing, or seen from the front, he
// looks as posed, and his body and arms never turn with it.
TEST(FigureRig, AKneelingFigureTurnsItsHeadTowardsAViewerBehindIt) {
  engine::ContentLibrary content{SILLAGE_CONTENT_DIR, Types()};
  auto controller = content.Load<engine::AnimatorController>("records/characters/ManAnimator");
  auto build = [&](const char* stateName, std::optional<Vec3> viewer) {
    const engine::AnimatorState* state = nullptr;
    for (const engine::AnimatorState& s : controller->states)
      if (s.name == stateName) state = &s;
    EXPECT_NE(state, nullptr) << stateName;
    render::FigureInput in;
    in.neckHeight = 1.58f;
    in.viewer = viewer;
    if (state)
      for (int b = 0; b < engine::kBoneCount; ++b)
        in.pose[static_cast<std::size_t>(b)] = state->Pose(static_cast<Bone>(b), state->SafeLength());
    return render::BuildFigure(in, render::Mat4::Identity());
  };
  // The head's heading in degrees about Y (0 facing +Z, + towards +X).
  auto heading = [](const render::FigureOutput& f) {
    const Vec3 ahead = f.head.TransformDirection({0, 0, 1});
    return std::atan2(ahead.x, ahead.z) * engine::kRad2Deg;
  };
  struct Case {
    const char* state;
    Vec3 viewer;
    float minTurn, maxTurn;  // towards +X, degrees (the posed head's own tilt shifts it a little)
  } const cases[] = {
      {"kneel_and_give_2", {3, 2, -3}, 46, 54},    // behind on his right: 135 degrees away, turns 50
      {"kneel_and_give_2", {-3, 2, -3}, -54, -46},  // behind on his left
      {"kneel_and_give_2", {1, 2, -0.2f}, 20, 44},  // to his right, a little behind: part of the way
      {"kneel_and_give_2", {0.5f, 2, 4}, -0.01f, 0.01f},  // in front of him
      {"idle", {3, 2, -3}, -0.01f, 0.01f},                 // standing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " seen from " + std::to_string(c.viewer.x) + ", " +
                 std::to_string(c.viewer.z));
    const render::FigureOutput posed = build(c.state, std::nullopt), seen = build(c.state, c.viewer);
    float turn = heading(seen) - heading(posed);
    turn = std::remainder(turn, 360.0f);
    EXPECT_GE(turn, c.minTurn) << turn;
    EXPECT_LE(turn, c.maxTurn) << turn;
    ASSERT_EQ(seen.parts.size(), posed.parts.size());
    for (std::size_t i = 0; i < seen.parts.size(); ++i) {
      if (seen.parts[i].bone == Bone::Head) continue;
      EXPECT_LT((seen.parts[i].world.Translation() - posed.parts[i].world.Translation()).Length(), 1e-5f)
          << "a " << seen.parts[i].role << " part moved with the head";
    }
  }
}

}  // namespace
