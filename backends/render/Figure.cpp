#include "render/Figure.h"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Color;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

Color Hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, 1};
}

MeshShape Shape(const char* name, Vec3 size, int segments = 12) {
  MeshShape s;
  s.shape = name;
  s.size = size;
  s.segments = segments;
  return s;
}

MeshShape LatheShape(Vec3 size, std::vector<Vec2> profile, int segments = 12) {
  MeshShape s = Shape("lathe", size, segments);
  s.profile = std::move(profile);
  return s;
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

struct Palette {
  Color top, bottom, shoes, accent, hair;
};

Palette PaletteOf(FigureStyle style, unsigned variant) {
  if (style == FigureStyle::Dress) {
    static const unsigned dresses[] = {0xc2577a, 0x7d5ba6, 0x3f8f8a};
    Color dress = Hex(dresses[variant % 3]);
    return {dress, dress, Hex(0x6b2338), Hex(0xf4d35e), Hex(0x4a2c2a)};
  }
  static const unsigned suits[] = {0x2f3b5c, 0x4a4f57, 0x5c3b2f, 0x2e5447};
  static const unsigned ties[] = {0xb0305a, 0xd4af37, 0x3a7bd5, 0xe07a2f};
  static const unsigned hair[] = {0x2b1d16, 0x6b4a2b, 0x1c1c1c, 0x8a5a3c};
  return {Hex(suits[variant % 4]), Hex(suits[variant % 4]), Hex(0x1d1b1b),
          Hex(ties[(variant / 4 + variant) % 4]), Hex(hair[(variant / 2) % 4])};
}

}  // namespace

FigureOutput BuildFigure(const FigureInput& in, const Mat4& rootWorld) {
  using engine::Bone;
  auto pose = [&](Bone b) { return Mat4::Rotate(in.pose[static_cast<std::size_t>(b)].Normalized()); };
  const float neck = std::clamp(std::isfinite(in.neckHeight) ? in.neckHeight : 1.43f, 0.3f, 5.0f);
  const float k = neck / 1.43f;
  const bool dress = in.style == FigureStyle::Dress;
  const Palette pal = PaletteOf(in.style, in.variant);

  const float hipY = 0.62f * neck;
  const float spineBase = 0.05f * k;  // above the hip joint
  const float torso = neck - hipY - spineBase;
  const float shoulderX = (dress ? 0.16f : 0.2f) * k, shoulderY = torso - 0.04f * k;
  const float armLen = 0.56f * k, armR = (dress ? 0.04f : 0.05f) * k;
  // Standing straight, the soles touch the ground and the neck is at its given height.
  const float shoe = 0.035f * k;
  const float hipX = 0.085f * k, thigh = hipY * 0.5f, shin = hipY * 0.5f - shoe,
              legR = (dress ? 0.045f : 0.06f) * k;

  // Bone frames in the figure's own space, before it is set on the ground.
  const Mat4 hips = Mat4::Translate({0, hipY, 0}) * pose(Bone::Hips);
  const Mat4 spine = hips * Mat4::Translate({0, spineBase, 0}) * pose(Bone::Spine);
  const Mat4 head = spine * Mat4::Translate({0, torso, 0}) * pose(Bone::Head);
  const Mat4 armL = spine * Mat4::Translate({-shoulderX, shoulderY, 0}) * pose(Bone::LeftArm);
  const Mat4 armR_ = spine * Mat4::Translate({shoulderX, shoulderY, 0}) * pose(Bone::RightArm);
  const Mat4 legL = hips * Mat4::Translate({-hipX, 0, 0}) * pose(Bone::LeftLeg);
  const Mat4 legR_ = hips * Mat4::Translate({hipX, 0, 0}) * pose(Bone::RightLeg);
  const Vec3 kneeL = legL.TransformPoint({0, -thigh, 0}), kneeR = legR_.TransformPoint({0, -thigh, 0});
  const Vec3 footL = kneeL - Vec3{0, shin, 0}, footR = kneeR - Vec3{0, shin, 0};
  // The lowest foot stands on the ground.
  const float lift = shoe - std::min(footL.y, footR.y);
  const Mat4 base = rootWorld * Mat4::Translate({0, lift, 0});

  FigureOutput out;
  auto add = [&](MeshShape s, const Mat4& frame, const Mat4& local, Color c) {
    out.parts.push_back({std::move(s), base * frame * local, c});
  };
  const Mat4 I = Mat4::Identity();

  // Legs: thighs turn with the bone, shins hang from the knees, shoes point forward.
  const Color legColor = dress ? in.skin : pal.bottom;
  for (int side = 0; side < 2; ++side) {
    const Mat4& leg = side == 0 ? legL : legR_;
    const Vec3 knee = side == 0 ? kneeL : kneeR, foot = side == 0 ? footL : footR;
    add(Shape("capsule", {legR * 2, thigh + legR * 2, legR * 2}, 10), leg,
        Mat4::Translate({0, -thigh * 0.5f, 0}), legColor);
    add(Shape("capsule", {legR * 1.8f, shin + legR * 1.6f, legR * 1.8f}, 10), I, Between(knee, foot),
        legColor);
    add(Shape("box", {legR * 2.2f, shoe * 1.6f, 0.2f * k}), I,
        Mat4::Translate(foot + Vec3{0, -shoe * 0.35f, 0.04f * k}), pal.shoes);
  }
  // Pelvis and torso.
  if (dress) {
    add(LatheShape({0.44f * k, hipY * 0.62f, 0.36f * k}, {{1, 0}, {0.62f, 0.7f}, {0.5f, 1}}, 16), hips,
        Mat4::Translate({0, -hipY * 0.62f * 0.5f + 0.08f * k, 0}), pal.bottom);
    add(LatheShape({0.3f * k, torso + spineBase, 0.2f * k},
                   {{0, 0}, {0.78f, 0}, {0.62f, 0.38f}, {0.92f, 0.72f}, {0.8f, 0.94f}, {0.4f, 1}, {0, 1}},
                   14),
        spine, Mat4::Translate({0, (torso - spineBase) * 0.5f, 0}), pal.top);
  } else {
    add(Shape("box", {0.3f * k, 0.16f * k, 0.19f * k}), hips, Mat4::Translate({0, 0.02f * k, 0}), pal.bottom);
    add(LatheShape({0.4f * k, torso + spineBase, 0.24f * k},
                   {{0, 0}, {0.82f, 0}, {0.86f, 0.55f}, {1, 0.88f}, {0.62f, 1}, {0, 1}}, 8),
        spine, Mat4::Translate({0, (torso - spineBase) * 0.5f, 0}), pal.top);
    // Shirt front and tie.
    add(Shape("box", {0.09f * k, torso * 0.5f, 0.01f * k}), spine,
        Mat4::Translate({0, torso * 0.72f, 0.118f * k}), Hex(0xf2f0ea));
    add(Shape("box", {0.035f * k, torso * 0.42f, 0.012f * k}), spine,
        Mat4::Translate({0, torso * 0.7f, 0.124f * k}), pal.accent);
  }
  // Neck.
  add(Shape("cylinder", {0.075f * k, 0.1f * k, 0.075f * k}, 10), head, Mat4::Translate({0, 0.0f, 0}),
      in.skin);
  // Arms with hands.
  for (int side = 0; side < 2; ++side) {
    const Mat4& arm = side == 0 ? armL : armR_;
    add(Shape("capsule", {armR * 2, armLen * 0.82f, armR * 2}, 10), arm,
        Mat4::Translate({0, -armLen * 0.38f, 0}), pal.top);
    add(Shape("sphere", {armR * 2.1f, armR * 2.4f, armR * 2.1f}, 10), arm,
        Mat4::Translate({0, -armLen * 0.86f, 0}), in.skin);
  }
  if (dress) {
    // A necklace catches the eye.
    add(Shape("box", {0.14f * k, 0.012f * k, 0.01f * k}), spine,
        Mat4::Translate({0, torso * 0.92f, 0.085f * k}), pal.accent);
  }
  out.head = base * head;
  out.leftFoot = (base * Mat4::Translate(footL)).Translation();
  out.rightFoot = (base * Mat4::Translate(footR)).Translation();
  return out;
}

bool IsFace(const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), "EyeBlinkLeft") != names.end();
}

std::vector<Part> BuildFace(const FaceInput& in, const Mat4& world) {
  std::vector<Part> parts;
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
  auto add = [&](MeshShape s, const Mat4& local, Color c) {
    parts.push_back({std::move(s), world * local, c});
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

  // Head and hair.
  add(Shape("sphere", size, 16), Mat4::Identity(), in.skin);
  add(Shape("sphere", {size.x * 1.06f, size.y * 1.0f, size.z * 1.02f}, 16),
      Mat4::Translate({0, ry * 0.16f, -rz * 0.22f}), in.hair);
  if (in.longHair)
    add(Shape("capsule", {size.x * 0.95f, ry * 2.1f, rz * 0.8f}, 12),
        Mat4::Translate({0, -ry * 0.45f, -rz * 0.5f}), in.hair);
  // Ears.
  for (float sx : {-1.0f, 1.0f})
    add(Shape("sphere", {rx * 0.22f, ry * 0.3f, rz * 0.18f}, 8),
        Mat4::Translate({sx * rx * 0.97f, -ry * 0.02f, 0}), in.skin);

  // Eyes: they close with the blink, open wide, narrow with a squint, and look about.
  const float lookX = (w("LookRight") - w("LookLeft")) * rx * 0.09f;
  const float lookY = (w("LookUp") - w("LookDown")) * ry * 0.07f;
  const float wide = w("EyeWide"), squint = w("CheekSquint");
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const float blink = w(side == 0 ? "EyeBlinkLeft" : "EyeBlinkRight");
    const float open = std::clamp((1 - blink) * (1 + 0.35f * wide) * (1 - 0.35f * squint), 0.0f, 1.4f);
    const float ex = sx * rx * 0.38f, ey = ry * 0.1f;
    const float eh = ry * 0.3f * std::max(open, 0.06f);
    const Mat4 at = onSurface(ex, ey, -rz * 0.04f);
    if (open > 0.08f) {
      add(Shape("sphere", {rx * 0.3f, eh, rz * 0.16f}, 10), at, Hex(0xfbfbf7));
      add(Shape("sphere", {rx * 0.17f, std::min(eh * 0.85f, ry * 0.17f), rz * 0.12f}, 10),
          at * Mat4::Translate({lookX, lookY * open, rz * 0.05f}), dark);
    }
    // The lid line: at the top of the open eye, across the closed one.
    add(Shape("box", {rx * 0.34f, ry * 0.03f, rz * 0.06f}), at * Mat4::Translate({0, eh * 0.5f, rz * 0.04f}),
        dark);

    // Brows: down (a frown), inner end up (worry), whole brow up (surprise).
    const float down = w(side == 0 ? "BrowDownLeft" : "BrowDownRight");
    const float inner = w("BrowInnerUp"), outer = w("BrowOuterUp");
    const float by = ry * 0.36f + (outer * 0.09f + wide * 0.05f - down * 0.07f) * ry;
    const float innerY = by + (inner * 0.12f - down * 0.08f) * ry, outerY = by + outer * 0.04f * ry;
    const Vec3 a = surface(sx * rx * 0.16f, innerY, rz * 0.02f),
               b = surface(sx * rx * 0.56f, outerY, rz * 0.02f);
    const Vec3 d = b - a;
    add(Shape("box", {ry * 0.045f, d.Length(), rz * 0.06f}), Between(a, b), in.hair);
  }

  // Nose, a little raised by a sneer.
  add(Shape("sphere", {rx * 0.16f, ry * 0.14f, rz * 0.16f}, 8),
      Mat4::Translate(surface(0, -ry * 0.08f + w("NoseSneer") * ry * 0.04f, 0)),
      Color{in.skin.r * 0.93f, in.skin.g * 0.82f, in.skin.b * 0.78f, 1});

  // Cheeks: puffed out, raised by a squint.
  const float puff = w("CheekPuff");
  for (float sx : {-1.0f, 1.0f}) {
    const float s = 0.2f + 0.22f * puff;
    add(Shape("sphere", {rx * s, ry * s * 0.7f, rz * 0.12f}, 8),
        onSurface(sx * rx * 0.55f, -ry * 0.22f + squint * ry * 0.08f, -rz * 0.03f + puff * rz * 0.05f),
        Color{0.96f, 0.6f, 0.6f, 1});
  }

  // Mouth: corners up for a smile and down for a frown, narrower for M, U and a pucker, and an
  // opening for open mouth and jaw.
  const float smile = w("MouthSmile"), frown = w("MouthFrown");
  const float pucker = std::max(w("MouthPucker"), w("MouthU"));
  const float closed = std::max(w("MouthM"), w("MouthPress"));
  const float open = std::clamp(std::max(w("MouthOpen"), w("JawOpen")) + 0.5f * w("MouthU"), 0.0f, 1.0f) *
                     (1 - 0.8f * closed);
  const float mw = rx * 0.5f * (1 + 0.28f * smile - 0.5f * pucker - 0.15f * closed);
  const float my = -ry * 0.42f, corner = (smile - frown) * ry * 0.1f;
  const Color lip = Hex(0xb9545c);
  const Vec3 centre = surface(0, my - corner * 0.3f, rz * 0.01f);
  for (float sx : {-1.0f, 1.0f}) {
    const Vec3 c = surface(sx * mw * 0.5f, my + corner, rz * 0.01f);
    add(Shape("box", {ry * 0.045f * (1 + closed * 0.5f), (c - centre).Length() + ry * 0.03f, rz * 0.06f}),
        Between(centre, c), lip);
  }
  if (open > 0.05f) {
    const float ow = mw * (0.7f - 0.2f * pucker), oh = ry * 0.26f * open;
    add(Shape("sphere", {ow, oh, rz * 0.1f}, 10), onSurface(0, my - oh * 0.35f, -rz * 0.03f), Hex(0x5b1f29));
  }
  return parts;
}

}  // namespace render
