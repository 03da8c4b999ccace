#include "render/Figure.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace render {

using engine::Bone;
using engine::Color;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

// Round shapes get enough sides to read smooth (fewer than 13 would be drawn with flat sides).
constexpr int kRound = 14;

Color Hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, 1};
}

Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

MeshShape Shape(const char* name, Vec3 size, int segments = kRound) {
  MeshShape s;
  s.shape = name;
  s.size = size;
  s.segments = segments;
  return s;
}

// The profiles of the parts last built, handed out again for new ones: figures and faces are
// built every frame, and their profile buffers are reused rather than allocated each time.
thread_local std::vector<std::vector<Vec2>> spareProfiles;

std::vector<Vec2> TakeProfile() {
  if (spareProfiles.empty()) {
    std::vector<Vec2> p;
    p.reserve(16);  // room for every profile a figure has, so that a reused one never grows
    return p;
  }
  std::vector<Vec2> p = std::move(spareProfiles.back());
  spareProfiles.pop_back();
  p.clear();
  return p;
}

// Empties `parts`, keeping their profiles' buffers for the next build.
void Recycle(std::vector<Part>& parts) {
  for (Part& p : parts)
    if (p.shape.profile.capacity() > 0) spareProfiles.push_back(std::move(p.shape.profile));
  parts.clear();
}

MeshShape LatheShape(Vec3 size, std::vector<Vec2> profile, int segments = kRound) {
  MeshShape s = Shape("lathe", size, segments);
  s.profile = std::move(profile);
  return s;
}

MeshShape LatheShape(Vec3 size, std::initializer_list<Vec2> points, int segments = kRound) {
  std::vector<Vec2> profile = TakeProfile();
  profile.assign(points);
  return LatheShape(size, std::move(profile), segments);
}

// A copy of a shape, its profile in a reused buffer.
MeshShape CopyOf(const MeshShape& shape) {
  MeshShape s = Shape("", shape.size, shape.segments);
  s.shape = shape.shape;
  s.bevel = shape.bevel;
  s.profile = TakeProfile();
  s.profile.assign(shape.profile.begin(), shape.profile.end());
  return s;
}

// A ring about Y (a collar, a belt, a cuff): a tube of the given outer size, `tube` thick.
MeshShape Band(Vec3 size) {
  return LatheShape(size, {{0.86f, 0}, {1, 0.15f}, {1, 0.85f}, {0.86f, 1}, {0.86f, 0}});
}

// The rotation that turns +Y onto `dir`.
Quat FromUp(Vec3 dir) {
  Vec3 d = dir.Normalized();
  Vec3 up{0, 1, 0};
  float c = Vec3::Dot(up, d);
  if (c > 0.99999f) return Quat::Identity();
  if (c < -0.99999f) return Quat::AngleAxis(180, {1, 0, 0});
  Vec3 axis = Vec3::Cross(up, d).Normalized();
  // Quat::AngleAxis follows the quaternion's own (right-handed) convention of sign: build it
  // directly from the half angle so the sense matches the cross product.
  float half = std::acos(std::clamp(c, -1.0f, 1.0f)) * 0.5f;
  float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// A shape whose height runs from a to b (its size.y is the length).
Mat4 Between(Vec3 a, Vec3 b) { return Mat4::Translate((a + b) * 0.5f) * Mat4::Rotate(FromUp(b - a)); }

// A limb from a (radius ra) to b (radius rb) with rounded ends: the shape and where it goes.
struct Limb {
  MeshShape shape;
  Mat4 local;
};
// The length is kept to whole 5 mm steps (the ends overlap their joints by far more), so that a
// limb whose length follows the pose (an arm bent round the body) reuses a few cached meshes
// instead of building one every frame.
Limb TaperedLimb(Vec3 a, Vec3 b, float ra, float rb) {
  const float len = std::max(std::round((b - a).Length() / 0.005f) * 0.005f, 1e-4f);
  const float r = std::max(ra, rb), h = len + ra + rb;
  std::vector<Vec2> profile = TakeProfile();
  constexpr int kArc = 5;
  for (int i = 0; i <= kArc; ++i) {  // the cap at a, from its pole to its equator
    const float t = -engine::kPi / 2 + engine::kPi / 2 * static_cast<float>(i) / kArc;
    profile.push_back({std::cos(t) * ra / r, (ra + std::sin(t) * ra) / h});
  }
  for (int i = 0; i <= kArc; ++i) {  // the cap at b, from its equator to its pole
    const float t = engine::kPi / 2 * static_cast<float>(i) / kArc;
    profile.push_back({std::cos(t) * rb / r, (ra + len + std::sin(t) * rb) / h});
  }
  // The shape is centred on its height; a and b sit ra and rb inside its ends.
  return {LatheShape({2 * r, h, 2 * r}, std::move(profile), 14),
          Between(a, b) * Mat4::Translate({0, -(ra - rb) * 0.5f, 0})};
}

// The half widths (x, z) of a lathe shape's cross-section at height y of its own centred frame;
// zero above and below it.
Vec2 LatheSection(const MeshShape& s, float y) {
  const float f = y / std::max(s.size.y, 1e-6f) + 0.5f;
  float r = 0;
  for (std::size_t i = 1; i < s.profile.size(); ++i) {
    const Vec2 a = s.profile[i - 1], b = s.profile[i];
    if (a.y == b.y || (f - a.y) * (f - b.y) > 0) continue;
    r = std::max(r, a.x + (b.x - a.x) * (f - a.y) / (b.y - a.y));
  }
  return {r * s.size.x * 0.5f, r * s.size.z * 0.5f};
}

struct Palette {
  Color top, bottom, shoes, accent, hair, trim;
};

Palette PaletteOf(FigureStyle style, unsigned variant, Color outfit) {
  const bool given = outfit.a > 0;
  if (style == FigureStyle::Dress) {
    static const unsigned dresses[] = {0xd2607f, 0x8a63b8, 0x3f9f94};
    Color dress = given ? Color{outfit.r, outfit.g, outfit.b, 1} : Hex(dresses[variant % 3]);
    return {dress, dress, Shade(dress, 0.55f), Hex(0xf4d35e), Hex(0x4a2c2a), Hex(0xfdf3f0)};
  }
  static const unsigned suits[] = {0x2f3b5c, 0x4a4f57, 0x5c3b2f, 0x2e5447};
  static const unsigned ties[] = {0xc0365f, 0xd4af37, 0x3a7bd5, 0xe07a2f};
  Color suit = given ? Color{outfit.r, outfit.g, outfit.b, 1} : Hex(suits[variant % 4]);
  return {suit, Shade(suit, 0.85f), Hex(0x2a1c16), Hex(ties[(variant / 4 + variant) % 4]), Hex(0x2b1d16),
          Hex(0xf4f2ec)};
}

}  // namespace

FigureOutput BuildFigure(const FigureInput& in, const Mat4& rootWorld) {
  FigureOutput out;
  BuildFigure(in, rootWorld, out);
  return out;
}

void BuildFigure(const FigureInput& in, const Mat4& rootWorld, FigureOutput& out) {
  auto pose = [&](Bone b) { return Mat4::Rotate(in.pose[static_cast<std::size_t>(b)].Normalized()); };
  const float neck = std::clamp(std::isfinite(in.neckHeight) ? in.neckHeight : 1.43f, 0.3f, 5.0f);
  const float k = neck / 1.43f;
  const bool dress = in.style == FigureStyle::Dress;
  const Palette pal = PaletteOf(in.style, in.variant, in.outfit);

  const float hipY = 0.62f * neck;
  const float spineBase = 0.05f * k;  // above the hip joint
  const float torso = neck - hipY - spineBase;
  const float shoulderX = (dress ? 0.15f : 0.2f) * k, shoulderY = torso - 0.05f * k;
  const float armLen = 0.56f * k;
  // Standing straight, the soles touch the ground and the neck is at its given height.
  const float shoe = 0.035f * k;
  const float hipX = (dress ? 0.075f : 0.09f) * k, thigh = hipY * 0.5f, shin = hipY * 0.5f - shoe;

  // How far a leg swung back folds into a kneel: 0 for a stride (the shin hanging from the
  // knee) to 1 for kneeling.
  auto foldOf = [&](Bone b) {
    const Vec3 d = pose(b).TransformDirection({0, -1, 0});
    const float back = std::atan2(-d.z, -d.y) * engine::kRad2Deg;  // + behind, - in front
    const float t = std::clamp((back - 45.0f) / 30.0f, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  };
  const float kneel = std::max(foldOf(Bone::LeftLeg), foldOf(Bone::RightLeg));

  // Bone frames in the figure's own space, before it is set on the ground.
  const Mat4 hips = Mat4::Translate({0, hipY, 0}) * pose(Bone::Hips);
  const Mat4 spine = hips * Mat4::Translate({0, spineBase, 0}) * pose(Bone::Spine);
  Mat4 head = spine * Mat4::Translate({0, torso, 0}) * pose(Bone::Head);
  if (in.viewer && kneel > 0) {
    // Kneeling to her with his back half to the viewer, a figure's face would be lost: the head
    // turns towards the viewer by what its face is turned beyond 60 degrees from it, at most 50
    // (the body and the arms, and what they hold, stay as posed).
    const Mat4 at = rootWorld * head;
    const Vec3 to = *in.viewer - at.Translation();
    const Vec3 ax = at.TransformDirection({1, 0, 0}), az = at.TransformDirection({0, 0, 1});
    const float x = Vec3::Dot(to, ax) / std::max(Vec3::Dot(ax, ax), 1e-12f);
    const float z = Vec3::Dot(to, az) / std::max(Vec3::Dot(az, az), 1e-12f);
    const float away = std::atan2(x, z) * engine::kRad2Deg;  // + towards the head's +X
    const float turn = std::copysign(std::clamp(std::fabs(away) - 60.0f, 0.0f, 50.0f), away) * kneel;
    const float half = turn * 0.5f * engine::kDeg2Rad;
    head = head * Mat4::Rotate(Quat{0, std::sin(half), 0, std::cos(half)});
  }
  const Mat4 armL = spine * Mat4::Translate({-shoulderX, shoulderY, 0}) * pose(Bone::LeftArm);
  const Mat4 armR = spine * Mat4::Translate({shoulderX, shoulderY, 0}) * pose(Bone::RightArm);
  // A leg swung far back is a kneel: its thigh drops towards the ground (the knee on the floor)
  // and the shin folds back along it, instead of the thigh stretching out behind like a split.
  // `fold` runs from 0 (a stride, the shin hanging from the knee) to 1 (kneeling).
  const float kneeRadius = (dress ? 0.04f : 0.056f) * k;
  struct Leg {
    Mat4 frame;
    Vec3 knee, foot, toe;
    float fold;
  };
  // The shoe points forward on a standing foot; on a kneeling one it turns toes down behind the
  // shin, the sole towards the viewer behind.
  const float toeLength = (dress ? 0.115f : 0.16f) * k;
  auto shoeFrame = [&](const Leg& l) {
    Vec3 ahead = hips.TransformDirection({0, 0, 1});
    ahead.y = 0;
    const float heading = ahead.Length() > 1e-4f ? std::atan2(ahead.x, ahead.z) * engine::kRad2Deg : 0.0f;
    return Mat4::Translate(l.foot) * Mat4::Rotate(Quat::Euler(l.fold * 58, heading, 0));
  };
  // Where a leg's sole would be with its shin hanging from the knee.
  auto hangingSole = [&](Bone b, float x) {
    return (hips * Mat4::Translate({x, 0, 0}) * pose(b)).TransformPoint({0, -thigh, 0}).y - shin - shoe;
  };
  // `otherSole`: the height of the other leg's sole; a kneeling thigh leans back from straight
  // down just so far that its knee rests at that height, so the kneel stands on both.
  auto legOf = [&](Bone b, float x, float otherSole) {
    const Mat4 joint = hips * Mat4::Translate({x, 0, 0});
    const Mat4 swung = joint * pose(b);
    const float fold = foldOf(b);
    // The thigh's lean from the figure's vertical (the hips may tip it further).
    const Vec3 dw = swung.TransformDirection({0, -1, 0});
    Vec3 ahead = hips.TransformDirection({0, 0, 1});
    ahead.y = 0;
    ahead = ahead.Length() > 1e-4f ? ahead.Normalized() : Vec3{0, 0, 1};
    const float lean = std::atan2(-Vec3::Dot(dw, ahead), -dw.y) * engine::kRad2Deg;
    const float rest =
        std::acos(std::clamp((joint.Translation().y - otherSole - kneeRadius) / thigh, 0.0f, 1.0f)) *
            engine::kRad2Deg +
        1;
    Leg leg{swung * Mat4::Rotate(Quat::Euler(-fold * std::max(lean - rest, 0.0f), 0, 0)), {}, {}, {}, fold};
    leg.knee = leg.frame.TransformPoint({0, -thigh, 0});
    // Back from the knee in the hips' heading, rising just so much that the toes turned down
    // behind it reach the floor too.
    const float rise = std::clamp(
        (toeLength * std::sin(58 * engine::kDeg2Rad) + shoe * std::cos(58 * engine::kDeg2Rad) - kneeRadius) / shin,
        0.0f, 0.9f);
    const Vec3 behind = ahead * -std::sqrt(1 - rise * rise) + Vec3{0, rise, 0};
    const Vec3 shinDir = (Vec3{0, -1, 0} * (1 - fold) + behind * fold).Normalized();
    leg.foot = leg.knee + shinDir * shin;
    leg.toe = shoeFrame(leg).TransformPoint({0, -shoe, toeLength});
    return leg;
  };
  const float soleL = hangingSole(Bone::LeftLeg, -hipX), soleR = hangingSole(Bone::RightLeg, hipX);
  const Leg legLeft = legOf(Bone::LeftLeg, -hipX, soleR), legRight = legOf(Bone::RightLeg, hipX, soleL);
  const Mat4 &legL = legLeft.frame, &legR = legRight.frame;
  const Vec3 kneeL = legLeft.knee, kneeR = legRight.knee, footL = legLeft.foot, footR = legRight.foot;
  // The lowest sole, or a knee on the floor, stands on the ground.
  const float lowest = std::min({footL.y - shoe * (1 - legLeft.fold) - shoe * 0.4f * legLeft.fold,
                                 footR.y - shoe * (1 - legRight.fold) - shoe * 0.4f * legRight.fold,
                                 kneeL.y - kneeRadius, kneeR.y - kneeRadius, legLeft.toe.y, legRight.toe.y});
  const float lift = -lowest;
  const Mat4 base = rootWorld * Mat4::Translate({0, lift, 0});

  Recycle(out.parts);
  const Mat4 I = Mat4::Identity();
  auto add = [&](MeshShape s, const Mat4& frame, const Mat4& local, Color c, Bone bone, const char* role = "",
                 int side = 0) { out.parts.push_back({std::move(s), base * frame * local, c, bone, role, side}); };
  auto addLimb = [&](Limb l, const Mat4& frame, Color c, Bone bone, const char* role, int side) {
    add(std::move(l.shape), frame, l.local, c, bone, role, side);
  };

  // Legs: thighs turn with the bone, shins hang from the knees, shoes point forward. Under a
  // dress the thighs start low, so that nothing of them can show through the skirt at the hips.
  for (int side = 0; side < 2; ++side) {
    const int sx = side == 0 ? -1 : 1;
    const Bone bone = side == 0 ? Bone::LeftLeg : Bone::RightLeg;
    const Mat4& leg = side == 0 ? legL : legR;
    const Leg& l = side == 0 ? legLeft : legRight;
    const Vec3 knee = l.knee, foot = l.foot;
    const Mat4 shoeAt = shoeFrame(l);
    const Vec3 ankle = foot + (knee - foot).Normalized() * (dress ? 0.02f : 0.03f) * k;
    if (dress) {
      addLimb(TaperedLimb({0, -thigh * 0.5f, 0}, {0, -thigh, 0}, 0.05f * k, 0.04f * k), leg, in.skin, bone,
              "thigh", sx);
      addLimb(TaperedLimb(knee, ankle, 0.04f * k, 0.027f * k), I, in.skin, bone, "shin", sx);
      // A pump: a rounded toe and a small heel.
      add(Shape("sphere", {0.075f * k, 0.055f * k, 0.16f * k}), shoeAt,
          Mat4::Translate({0, -shoe * 0.25f, 0.035f * k}), pal.shoes, bone, "shoe", sx);
      add(Shape("cylinder", {0.03f * k, shoe * 1.2f, 0.03f * k}, 12), shoeAt,
          Mat4::Translate({0, -shoe * 0.4f, -0.035f * k}), pal.shoes, bone, "shoe", sx);
    } else {
      addLimb(TaperedLimb({0, 0, 0}, {0, -thigh, 0}, 0.068f * k, kneeRadius), leg, pal.bottom, bone, "thigh", sx);
      addLimb(TaperedLimb(knee, ankle, kneeRadius, 0.05f * k), I, pal.bottom, bone, "shin", sx);
      add(Shape("sphere", {0.1f * k, 0.075f * k, 0.23f * k}), shoeAt, Mat4::Translate({0, -shoe * 0.15f, 0.045f * k}),
          pal.shoes, bone, "shoe", sx);
      add(Shape("box", {0.095f * k, 0.018f * k, 0.22f * k}), shoeAt, Mat4::Translate({0, -shoe * 0.72f, 0.045f * k}),
          Hex(0x17110e), bone, "shoe", sx);
    }
  }

  // Pelvis and torso. The bodice has a waist, a bust and rounded shoulders; the jacket broad
  // shoulders, a slight waist and a hem over the belt.
  const float jacketH = torso + 0.12f * k;
  MeshShape torsoShape =
      dress ? LatheShape({0.3f * k, torso + spineBase, 0.21f * k},
                         {{0, 0}, {0.8f, 0}, {0.78f, 0.22f}, {0.96f, 0.52f}, {0.95f, 0.68f}, {0.88f, 0.86f},
                          {0.55f, 0.97f}, {0.25f, 1}, {0, 1}},
                         24)
            : LatheShape({0.42f * k, jacketH, 0.26f * k},
                         {{0, 0}, {0.8f, 0}, {0.78f, 0.3f}, {0.84f, 0.62f}, {0.96f, 0.84f}, {0.82f, 0.96f},
                          {0.35f, 1}, {0, 1}},
                         24);
  // Its centre's height in the spine's frame.
  const float torsoCentre = dress ? (torso - spineBase) * 0.5f : torso - jacketH * 0.5f;
  if (dress) {
    // An A-line skirt from the waist to the knees, wide enough at the hips to cover the legs'
    // joints, with a hem band and a belt.
    const float skirtH = 0.56f * k, skirtTop = 0.1f * k;
    add(LatheShape({0.4f * k, skirtH, 0.34f * k},
                   {{0, 0}, {1, 0}, {1, 0.05f}, {0.9f, 0.45f}, {0.78f, 0.8f}, {0.64f, 1}, {0, 1}}, 18),
        hips, Mat4::Translate({0, skirtTop - skirtH * 0.5f, 0}), pal.bottom, Bone::Hips, "skirt");
    add(Band({0.412f * k, 0.035f * k, 0.352f * k}), hips,
        Mat4::Translate({0, skirtTop - skirtH + 0.016f * k, 0}), pal.trim, Bone::Hips, "hem");
    add(Band({0.29f * k, 0.04f * k, 0.25f * k}), hips, Mat4::Translate({0, skirtTop - 0.012f * k, 0}),
        pal.accent, Bone::Hips, "belt");
    add(CopyOf(torsoShape), spine, Mat4::Translate({0, torsoCentre, 0}), pal.top, Bone::Spine);
    // A round white collar and a pendant.
    add(Band({0.15f * k, 0.03f * k, 0.13f * k}), spine, Mat4::Translate({0, torso - 0.012f * k, 0.004f * k}),
        pal.trim, Bone::Spine, "collar");
    add(Shape("sphere", {0.026f * k, 0.032f * k, 0.018f * k}, 12), spine,
        Mat4::Translate({0, torso * 0.8f, 0.1f * k}), pal.accent, Bone::Spine);
  } else {
    add(Shape("sphere", {0.26f * k, 0.14f * k, 0.19f * k}), hips, Mat4::Translate({0, 0.04f * k, 0}), pal.bottom,
        Bone::Hips);
    add(CopyOf(torsoShape), spine, Mat4::Translate({0, torsoCentre, 0}), pal.top, Bone::Spine);
    // Shirt front in the jacket's V, the tie with its knot, lapels and buttons.
    const float frontZ = 0.13f * k * 0.86f;
    add(Shape("box", {0.1f * k, torso * 0.34f, 0.01f * k}), spine,
        Mat4::Translate({0, torso * 0.8f, frontZ + 0.004f * k}), pal.trim, Bone::Spine);
    add(Shape("box", {0.036f * k, torso * 0.32f, 0.012f * k}), spine,
        Mat4::Translate({0, torso * 0.76f, frontZ + 0.011f * k}), pal.accent, Bone::Spine, "tie");
    add(Shape("sphere", {0.045f * k, 0.035f * k, 0.025f * k}, 12), spine,
        Mat4::Translate({0, torso * 0.94f, frontZ + 0.012f * k}), Shade(pal.accent, 0.85f), Bone::Spine, "tie");
    for (int sx : {-1, 1}) {
      const Vec3 a{sx * 0.075f * k, torso * 0.98f, frontZ + 0.004f * k},
          b{sx * 0.012f * k, torso * 0.58f, frontZ + 0.012f * k};
      add(Shape("box", {0.032f * k, (b - a).Length(), 0.012f * k}), spine, Between(a, b), Shade(pal.top, 0.78f),
          Bone::Spine, "lapel", sx);
    }
    for (float y : {0.5f, 0.36f})
      add(Shape("sphere", {0.016f * k, 0.016f * k, 0.01f * k}, 12), spine,
          Mat4::Translate({0, torso * y, 0.122f * k}), Hex(0x1a1412), Bone::Spine);
    add(Band({0.14f * k, 0.035f * k, 0.125f * k}), spine, Mat4::Translate({0, torso - 0.008f * k, 0.004f * k}),
        pal.trim, Bone::Spine, "collar");
  }
  // Neck.
  add(Shape("cylinder", {0.08f * k, 0.12f * k, 0.075f * k}, 16), head, Mat4::Translate({0, 0.01f * k, 0}),
      in.skin, Bone::Head, "neck");

  // Arms with hands. The arm hangs along -Y; the palm faces the body, the thumb points forward.
  // Each arm is an upper arm and a forearm meeting at an elbow a little behind the line from
  // shoulder to hand (a relaxed arm is never quite straight), the forearm
  // narrowing to the wrist; the hand a palm with four fingers and a thumb.
  for (int side = 0; side < 2; ++side) {
    const int sx = side == 0 ? -1 : 1;
    const Bone bone = side == 0 ? Bone::LeftArm : Bone::RightArm;
    const Mat4& arm = side == 0 ? armL : armR;
    const float handY = -armLen;
    const float hs = dress ? 0.9f : 1.05f;  // hand size
    const float inner = static_cast<float>(-sx);  // towards the body
    // An arm swung across the body would pass its upper arm through the torso (only the forearm
    // would show, coming out of the chest): the elbow then bends out to the arm's own side,
    // just clear of the torso, and the forearm crosses in front to the hand, which stays where
    // the bone puts it.
    Vec3 elbow{inner * 0.004f * k, -0.29f * k, -0.016f * k};
    {
      const Vec3 shoulder{sx * shoulderX, shoulderY, 0};
      const Quat turn = in.pose[static_cast<std::size_t>(bone)].Normalized();
      Vec3 e = shoulder + Mat4::Rotate(turn).TransformDirection(elbow);  // in the spine's frame
      const float armRadius = (dress ? 0.036f : 0.056f) * k;
      const Vec2 section = LatheSection(torsoShape, e.y - torsoCentre);
      const float rx = section.x + armRadius, rz = section.y + armRadius;
      if (section.x > 0 && (e.x * e.x) / (rx * rx) + (e.z * e.z) / (rz * rz) < 1) {
        e.x = sx * rx * std::sqrt(std::max(0.0f, 1 - (e.z * e.z) / (rz * rz)));
        elbow = Mat4::Rotate(turn.Conjugate()).TransformDirection(e - shoulder);
      }
    }
    const Vec3 wrist{0, handY + 0.05f * k * hs, 0};
    if (dress) {
      // A puffed short sleeve, then the bare arm.
      add(Shape("sphere", {0.1f * k, 0.12f * k, 0.1f * k}), arm, Mat4::Translate({0, -0.04f * k, 0}), pal.top,
          bone, "sleeve", sx);
      // The sleeve's hem rings the upper arm, square to it.
      const Vec3 upper{0, -0.07f * k, 0};
      const Vec3 along = (elbow - upper).Normalized();
      add(Band({0.092f * k, 0.02f * k, 0.092f * k}), arm,
          Mat4::Translate(upper + along * 0.03f * k) * Mat4::Rotate(FromUp(along)), pal.trim, bone, "sleeve", sx);
      addLimb(TaperedLimb({0, -0.07f * k, 0}, elbow, 0.036f * k, 0.026f * k), arm, in.skin, bone, "arm", sx);
      addLimb(TaperedLimb(elbow, wrist, 0.027f * k, 0.018f * k), arm, in.skin, bone, "arm", sx);
    } else {
      add(Shape("sphere", {0.12f * k, 0.12f * k, 0.12f * k}), arm, Mat4::Translate({0, -0.02f * k, 0}), pal.top,
          bone, "sleeve", sx);
      const Vec3 cuff{0, handY + 0.075f * k, 0};
      addLimb(TaperedLimb({0, -0.03f * k, 0}, elbow, 0.056f * k, 0.047f * k), arm, pal.top, bone, "arm", sx);
      addLimb(TaperedLimb(elbow, cuff, 0.048f * k, 0.043f * k), arm, pal.top, bone, "arm", sx);
      add(Band({0.092f * k, 0.03f * k, 0.092f * k}), arm, Mat4::Translate({0, handY + 0.062f * k, 0}), pal.trim,
          bone, "cuff", sx);
      addLimb(TaperedLimb(cuff, wrist, 0.026f * k, 0.024f * k), arm, in.skin, bone, "wrist", sx);
    }
    // The palm, flat across the hand, its back turned out.
    add(Shape("sphere", {0.036f * k * hs, 0.078f * k * hs, 0.074f * k * hs}), arm,
        Mat4::Translate({inner * 0.002f * k, handY + 0.008f * k * hs, 0}), in.skin, bone, "hand", sx);
    // Fingers side by side from the little finger (behind) to the index (in front, by the
    // thumb), each a little curled towards the palm, the middle one the longest.
    const float knuckleY = handY - 0.022f * k * hs;
    const float spread[4] = {-0.025f, -0.0085f, 0.0085f, 0.025f}, length[4] = {0.04f, 0.05f, 0.056f, 0.051f};
    for (int f = 0; f < 4; ++f) {
      const float z = spread[f] * k * hs, len = length[f] * k * hs, r = (f == 0 ? 0.0075f : 0.0085f) * k * hs;
      const Vec3 fa{inner * 0.002f * k, knuckleY + r, z}, fb{inner * 0.012f * k * hs, knuckleY - len, z * 1.08f};
      add(Shape("capsule", {2 * r, (fb - fa).Length() + 2 * r, 2 * r}, 12), arm, Between(fa, fb),
          Shade(in.skin, f % 2 ? 0.99f : 0.96f), bone, "finger", sx);
    }
    const Vec3 ta{inner * 0.01f * k * hs, handY + 0.02f * k * hs, 0.03f * k * hs},
        tb{inner * 0.02f * k * hs, handY - 0.025f * k * hs, 0.058f * k * hs};
    add(Shape("capsule", {0.022f * k * hs, (tb - ta).Length() + 0.022f * k * hs, 0.022f * k * hs}, 12), arm,
        Between(ta, tb), in.skin, bone, "thumb", sx);
  }
  spareProfiles.push_back(std::move(torsoShape.profile));  // drawn as its copy
  out.head = base * head;
  out.leftFoot = (base * Mat4::Translate(footL)).Translation();
  out.rightFoot = (base * Mat4::Translate(footR)).Translation();
  const Mat4 frames[engine::kBoneCount] = {hips, spine, head, armL, armR, legL, legR};
  for (int b = 0; b < engine::kBoneCount; ++b) out.bones[static_cast<std::size_t>(b)] = base * frames[b];
  out.armLength = armLen;
  out.thighLength = thigh;
}

bool IsFace(const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), "EyeBlinkLeft") != names.end();
}

std::vector<Part> BuildFace(const FaceInput& in, const Mat4& world) {
  std::vector<Part> parts;
  BuildFace(in, world, parts);
  return parts;
}

void BuildFace(const FaceInput& in, const Mat4& world, std::vector<Part>& parts) {
  Recycle(parts);
  auto w = [&](const char* name) {
    for (std::size_t i = 0; i < in.names.size() && i < in.weights.size(); ++i)
      if (in.names[i] == name)
        return std::clamp(std::isfinite(in.weights[i]) ? in.weights[i] / 100.0f : 0.0f, 0.f, 1.f);
    return 0.0f;
  };
  const Vec3 size = in.headShape.size;
  const float rx = std::max(size.x * 0.5f, 1e-3f), ry = std::max(size.y * 0.5f, 1e-3f),
              rz = std::max(size.z * 0.5f, 1e-3f);
  // A point on the front of the head at (x, y), pushed out by `out`.
  auto surface = [&](float x, float y, float out) {
    float t = 1 - (x / rx) * (x / rx) - (y / ry) * (y / ry);
    return Vec3{x, y, rz * std::sqrt(std::max(t, 0.0f)) + out};
  };
  auto add = [&](MeshShape s, const Mat4& local, Color c, const char* role = "") {
    parts.push_back({std::move(s), world * local, c, Bone::Head, role, 0});
  };
  // Parts tilt with the head's surface so they do not float off its sides.
  auto onSurface = [&](float x, float y, float out) {
    Vec3 p = surface(x, y, out);
    Vec3 n = Vec3{p.x / (rx * rx), p.y / (ry * ry), p.z / (rz * rz)}.Normalized();
    float yaw = std::atan2(n.x, n.z) * engine::kRad2Deg,
          pitch = -std::asin(std::clamp(n.y, -1.f, 1.f)) * engine::kRad2Deg;
    return Mat4::Translate(p) * Mat4::Rotate(Quat::Euler(pitch, yaw, 0));
  };
  const Color dark = Hex(0x2b1d16);
  const Color hairLight = Shade(in.hair, 1.25f);

  // Head and ears (under long hair, none).
  add(Shape("sphere", size, 20), Mat4::Identity(), in.skin, "head");
  for (float sx : {-1.0f, 1.0f})
    if (!in.longHair)
      add(Shape("sphere", {rx * 0.22f, ry * 0.3f, rz * 0.18f}, 12), Mat4::Translate({sx * rx * 0.96f, -ry * 0.05f, 0}),
        in.skin);

  // The crown of the hair: a shell just outside the head, cut off by a plane tipped forward, so
  // that its edge is the hairline (over the forehead, down the temples, behind the jaw) and
  // nothing of it cuts into the face (two nearly equal round surfaces crossing leave a ragged
  // edge on the skin). `scale` is the shell's size to the head's, `cut` how far in front of the
  // head's centre the plane is, in head radii along its axis, and `tip` how far that axis
  // is tipped down from straight ahead (degrees).
  auto hood = [&](float scale, float cut, float tip) {
    std::vector<Vec2> profile = TakeProfile();
    const float end = std::acos(-cut);
    constexpr int kSteps = 10;
    for (int i = 0; i <= kSteps; ++i) {
      const float phi = end * static_cast<float>(i) / kSteps;
      profile.push_back({std::sin(phi), (1 - std::cos(phi)) / (1 + cut)});
    }
    const Vec3 axis{0, -std::sin(tip * engine::kDeg2Rad), std::cos(tip * engine::kDeg2Rad)};
    add(LatheShape({2, 1 + cut, 2}, std::move(profile), 20),
        Mat4::Translate({0, ry * 0.06f, -rz * 0.05f}) * Mat4::Scale({rx * scale, ry * scale, rz * scale}) *
            Mat4::Rotate(FromUp(axis)) * Mat4::Translate({0, (cut - 1) * 0.5f, 0}),
        in.hair, "hair");
  };

  // Hair with volume: a crown over the top and back of the head, a swept fringe, and for long
  // hair a fall down the back with locks framing the face.
  if (in.longHair) {
    hood(1.12f, 0.16f, 50);
    add(Shape("sphere", {rx * 1.3f, ry * 0.5f, rz * 0.9f}, 16),
        Mat4::Translate({rx * 0.22f, ry * 0.74f, rz * 0.3f}) * Mat4::Rotate(Quat::Euler(-22, 0, -16)), hairLight,
        "hair");
    add(Shape("sphere", {rx * 0.8f, ry * 0.42f, rz * 0.8f}, 16),
        Mat4::Translate({-rx * 0.5f, ry * 0.7f, rz * 0.28f}) * Mat4::Rotate(Quat::Euler(-22, 0, 24)), in.hair,
        "hair");
    add(LatheShape({size.x * 1.12f, ry * 2.3f, rz * 1.2f},
                   {{0, 0}, {0.7f, 0.02f}, {0.95f, 0.15f}, {0.92f, 0.6f}, {0.98f, 0.82f}, {0.7f, 0.96f}, {0, 1}}, 16),
        Mat4::Translate({0, -ry * 0.62f, -rz * 0.42f}), in.hair, "hair");
    for (float sx : {-1.0f, 1.0f})
      // Set out from the cheeks, so that where a lock meets the face it crosses it at a clear
      // angle (a lock lying along the cheek leaves a ragged, flickering edge on the skin).
      add(Shape("capsule", {rx * 0.38f, ry * 1.7f, rz * 0.5f}, 16),
          Mat4::Translate({sx * rx * 0.95f, -ry * 0.5f, -rz * 0.14f}) * Mat4::Rotate(Quat::Euler(0, 0, sx * 6)),
          sx < 0 ? in.hair : hairLight, "hair");
  } else {
    hood(1.05f, 0.06f, 55);
    // A quiff over the forehead and short sideburns.
    add(Shape("sphere", {rx * 1.5f, ry * 0.5f, rz * 0.9f}, 16),
        Mat4::Translate({rx * 0.1f, ry * 0.78f, rz * 0.3f}) * Mat4::Rotate(Quat::Euler(-10, 0, -8)), hairLight,
        "hair");
    for (float sx : {-1.0f, 1.0f})
      add(Shape("box", {rx * 0.14f, ry * 0.34f, rz * 0.3f}),
          Mat4::Translate({sx * rx * 0.93f, ry * 0.22f, rz * 0.12f}) * Mat4::Rotate(Quat::Euler(0, sx * 12, 0)),
          in.hair, "hair");
  }

  // Eyes: large, with an iris, a pupil and a highlight; they close with the blink, open wide,
  // narrow with a squint, and look about.
  const float lookX = (w("LookRight") - w("LookLeft")) * rx * 0.1f;
  const float lookY = (w("LookUp") - w("LookDown")) * ry * 0.08f;
  const float wide = w("EyeWide"), squint = w("CheekSquint");
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const float blink = w(side == 0 ? "EyeBlinkLeft" : "EyeBlinkRight");
    const float open = std::clamp((1 - blink) * (1 + 0.35f * wide) * (1 - 0.35f * squint), 0.0f, 1.4f);
    const float ex = sx * rx * 0.38f, ey = ry * 0.06f;
    const float eh = ry * 0.36f * std::max(open, 0.06f);
    const Mat4 at = onSurface(ex, ey, -rz * 0.05f);
    if (open > 0.08f) {
      add(Shape("sphere", {rx * 0.34f, eh, rz * 0.18f}, 16), at, Hex(0xfbfbf7), "eye");
      const float ih = std::min(eh * 0.9f, ry * 0.24f);
      const Mat4 iris = at * Mat4::Translate({lookX, lookY * open, rz * 0.06f});
      add(Shape("sphere", {rx * 0.24f, ih, rz * 0.12f}, 16), iris, in.iris, "iris");
      add(Shape("sphere", {rx * 0.13f, std::min(ih * 0.6f, ry * 0.13f), rz * 0.1f}, 12),
          iris * Mat4::Translate({0, 0, rz * 0.03f}), dark, "pupil");
      add(Shape("sphere", {rx * 0.07f, std::min(ih * 0.3f, ry * 0.07f), rz * 0.05f}, 10),
          iris * Mat4::Translate({rx * 0.05f, ih * 0.22f, rz * 0.075f}), Color{1, 1, 1, 1}, "glint");
    }
    // The lid line: a dark rim hugging the top of the open eye (an outline a little larger than
    // the eye, set just behind it and raised, so it shows as a curved lash line that follows the
    // eye as it narrows or widens), a line across the closed one; lashes at the outer corner on
    // long hair.
    if (open > 0.08f) {
      add(Shape("sphere", {rx * 0.38f, eh + ry * 0.05f, rz * 0.15f}, 16),
          at * Mat4::Translate({0, ry * 0.03f, -rz * 0.02f}), dark, "lid");
    } else {
      add(Shape("capsule", {ry * 0.045f, rx * 0.36f, rz * 0.06f}, 12),
          at * Mat4::Translate({0, 0, rz * 0.05f}) * Mat4::Rotate(Quat::Euler(0, 0, 90)), dark, "lid");
    }
    if (in.longHair)
      add(Shape("box", {rx * 0.1f, ry * 0.035f, rz * 0.05f}),
          at * Mat4::Translate({sx * rx * 0.19f, eh * 0.42f + ry * 0.03f, rz * 0.03f}) *
              Mat4::Rotate(Quat::Euler(0, 0, sx * 28)),
          dark, "lid");

    // Brows: down (a frown), inner end up (worry), whole brow up (surprise).
    const float down = w(side == 0 ? "BrowDownLeft" : "BrowDownRight");
    const float inner = w("BrowInnerUp"), outer = w("BrowOuterUp");
    const float by = ry * 0.36f + (outer * 0.09f + wide * 0.05f - down * 0.07f) * ry;
    const float innerY = by + (inner * 0.12f - down * 0.08f) * ry, outerY = by + outer * 0.04f * ry;
    const Vec3 a = surface(sx * rx * 0.16f, innerY, rz * 0.02f),
               b = surface(sx * rx * 0.56f, outerY, rz * 0.02f);
    const Vec3 d = b - a;
    add(Shape("capsule", {ry * 0.055f, d.Length() + ry * 0.05f, rz * 0.06f}, 12), Between(a, b), Shade(in.hair, 0.8f),
        "brow");
  }

  // Nose, a little raised by a sneer.
  add(Shape("sphere", {rx * 0.16f, ry * 0.12f, rz * 0.14f}, 14),
      Mat4::Translate(surface(0, -ry * 0.13f + w("NoseSneer") * ry * 0.04f, -rz * 0.02f)),
      Color{in.skin.r * 0.98f, in.skin.g * 0.9f, in.skin.b * 0.87f, 1}, "nose");

  // Cheeks: puffed out, raised by a squint.
  const float puff = w("CheekPuff");
  for (float sx : {-1.0f, 1.0f}) {
    const float s = 0.2f + 0.22f * puff;
    add(Shape("sphere", {rx * s, ry * s * 0.6f, rz * 0.1f}, 12),
        onSurface(sx * rx * 0.56f, -ry * 0.24f + squint * ry * 0.08f, -rz * 0.04f + puff * rz * 0.05f),
        Color{0.98f, 0.64f, 0.64f, 1}, "cheek");
  }

  // Mouth: corners up for a smile and down for a frown, narrower for M, U and a pucker, and an
  // opening for open mouth and jaw.
  const float smile = w("MouthSmile"), frown = w("MouthFrown");
  const float pucker = std::max(w("MouthPucker"), w("MouthU"));
  const float closed = std::max(w("MouthM"), w("MouthPress"));
  // A smile parts the lips a little (a closed smile is a thin line that hardly reads small).
  const float open =
      std::clamp(std::max(w("MouthOpen"), w("JawOpen")) + 0.5f * w("MouthU") + 0.38f * smile, 0.0f, 1.0f) *
      (1 - 0.8f * closed);
  const float mw = rx * 0.6f * (1 + 0.1f * smile - 0.5f * pucker - 0.15f * closed);
  const float my = -ry * 0.44f, corner = (smile - frown) * ry * 0.1f;
  const Color lip = Hex(0xb9545c);
  // The lips: a curve through the middle and the corners (a parabola), drawn as short rounded
  // segments from the middle outwards on each side.
  auto lipPoint = [&](float t) {  // t: -1 left corner, 0 middle, 1 right corner
    return surface(t * mw * 0.5f, my - corner * 0.3f + corner * 1.3f * t * t, rz * 0.01f);
  };
  const float thick = ry * 0.075f * (1 + closed * 0.4f + pucker * 0.5f);
  for (float sx : {-1.0f, 1.0f})
    for (int i = 0; i < 3; ++i) {
      const Vec3 a = lipPoint(sx * static_cast<float>(i) / 3), b = lipPoint(sx * static_cast<float>(i + 1) / 3);
      add(Shape("capsule", {thick, (b - a).Length() + thick, rz * 0.06f}, 12), Between(a, b), lip, "lip");
    }
  if (open > 0.05f) {
    const float ow = mw * (0.7f - 0.2f * pucker), oh = ry * 0.28f * open;
    const Mat4 at = onSurface(0, my - std::max(corner, 0.0f) * 0.3f - oh * 0.35f, -rz * 0.03f);
    add(Shape("sphere", {ow, oh, rz * 0.1f}, 16), at, Hex(0x5b1f29), "mouth");
    if (open > 0.3f)
      add(Shape("box", {ow * 0.7f, oh * 0.2f, rz * 0.04f}), at * Mat4::Translate({0, oh * 0.32f, rz * 0.03f}),
          Hex(0xfaf6f0), "teeth");
  }
}

}  // namespace render
