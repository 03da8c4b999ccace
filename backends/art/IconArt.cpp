// Flavour icons in a sticker style (bold dark outline, flat colours with a little shading, a
// soft shadow) so that they read at a glance at 96 points, and the small marks around them.

#include "art/Catalog.h"
#include "art/Paint.h"

namespace art::draw {

namespace {

constexpr int kIcon = 256;
constexpr float kOutline = 7;

// The shape in `ink` grown by the outline width, then the shape itself in `paint`.
template <class Shape, class Paint>
void Sticker(Canvas& c, Shape&& shape, Paint&& paint, Rgba ink) {
  c.Fill([&](V2 p) { return shape(p) - kOutline; }, ink);
  c.Fill(shape, paint);
}

Image Finish(Canvas& c) {
  c.DropShadow({0, 6}, 10, Rgba{0.2f, 0.1f, 0.1f, 0.35f});
  return c.ToImage();
}

}  // namespace

Image FlavorCactus() {
  Canvas c(kIcon, kIcon);
  const Rgba ink = Hex(0x23402a);
  // A saguaro with two arms in a terracotta pot, a pink flower on top.
  auto body = [](V2 p) {
    float d = SdSegment(p, {128, 62}, {128, 178}, 30);
    d = SmoothUnion(d, SdSegment(p, {128, 146}, {80, 146}, 15), 8);
    d = SmoothUnion(d, SdSegment(p, {80, 146}, {80, 104}, 15), 4);
    d = SmoothUnion(d, SdSegment(p, {128, 122}, {176, 122}, 15), 8);
    d = SmoothUnion(d, SdSegment(p, {176, 122}, {176, 82}, 15), 4);
    return d;
  };
  Sticker(
      c, body,
      [](V2 p) {
        // Lighter on the left, ribs as darker vertical bands.
        Rgba g = Mix(Hex(0x7fd46a), Hex(0x2f8f46), (p.x - 60) / 140);
        const float centre = p.x < 104 ? 80.0f : p.x > 152 ? 176.0f : 128.0f;
        const float rib = std::fabs(std::fmod(std::fabs(p.x - centre) + 100.0f, 12.0f) - 6.0f);
        return Shade(g, rib < 1.6f ? -0.18f : 0.0f);
      },
      ink);
  // Spines: short pale strokes in pairs.
  const V2 spines[] = {{112, 80}, {142, 96}, {116, 128}, {140, 154}, {84, 118}, {172, 96}, {114, 168}};
  for (V2 s : spines) {
    c.Fill([&](V2 p) { return SdSegment(p, s, s + V2{-6, -4}, 1.6f); }, Hex(0xf4f7d8));
    c.Fill([&](V2 p) { return SdSegment(p, s, s + V2{6, -4}, 1.6f); }, Hex(0xf4f7d8));
  }
  // The flower.
  for (int i = 0; i < 5; ++i) {
    const V2 petal = Rotate({128, 40}, {128, 52}, static_cast<float>(i) * 72.0f);
    c.Fill([&](V2 p) { return SdCircle(p, petal, 10) - 3; }, ink);
  }
  for (int i = 0; i < 5; ++i) {
    const V2 petal = Rotate({128, 40}, {128, 52}, static_cast<float>(i) * 72.0f);
    c.Fill([&](V2 p) { return SdCircle(p, petal, 10); }, Hex(0xff7eb6));
  }
  c.Fill([](V2 p) { return SdCircle(p, {128, 52}, 6); }, Hex(0xffd54a));
  // The pot: a rim over a tapering body.
  auto pot = [](V2 p) {
    const float body = SdPolygon(p, {{82, 186}, {174, 186}, {162, 240}, {94, 240}});
    return Union(body, SdBox(p, {128, 186}, {56, 13}, 6));
  };
  Sticker(
      c, pot, [](V2 p) { return Mix(Hex(0xe8875a), Hex(0xc3603a), (p.x - 70) / 120); }, Hex(0x5a2e1c));
  c.Fill(
      [](V2 p) {
        return SdBox(p, {128, 186}, {56, 13}, 6);
      },
      [](V2 p) { return Mix(Hex(0xf19a6c), Hex(0xd46f45), (p.x - 70) / 120); });
  c.Fill([](V2 p) { return SdBox(p, {110, 182}, {30, 3}, 3); }, Rgba{1, 1, 1, 0.35f});
  return Finish(c);
}

Image FlavorCitrus() {
  Canvas c(kIcon, kIcon);
  const V2 o{128, 128};
  const Rgba ink = Hex(0x7a3f06);
  Sticker(
      c, [&](V2 p) { return SdCircle(p, o, 106); },
      [&](V2 p) { return Mix(Hex(0xffb52e), Hex(0xf07b0e), (p.y - 30) / 200); }, ink);
  c.Fill([&](V2 p) { return SdCircle(p, o, 93); }, Hex(0xfff4d9));
  // Ten segments around the centre, pale membranes between them.
  constexpr int kSegments = 10;
  const float sector = 2 * kPi / kSegments;
  auto segment = [&](V2 p) {
    const V2 d = p - o;
    const float r = Len(d);
    float a = std::atan2(d.y, d.x) + kPi;
    a = std::fmod(a, sector) - sector * 0.5f;
    const float toMembrane = r * std::sin(sector * 0.5f - std::fabs(a));
    return std::max({r - 84, 4.0f - toMembrane, 12.0f - r});
  };
  c.Fill(segment, [&](V2 p) {
    const V2 d = p - o;
    const float r = Len(d);
    Rgba juice = Mix(Hex(0xffd35c), Hex(0xffa21f), r / 84);
    // Juice cells: soft lighter streaks pointing outwards.
    const float a = std::atan2(d.y, d.x);
    const float cell = ValueNoise(a * 40, r / 9, 3);
    return Shade(juice, 0.3f * Smooth(0.55f, 0.85f, cell));
  });
  c.Fill([&](V2 p) { return SdCircle(p, o, 9); }, Hex(0xfff4d9));
  // A shine on the rind.
  c.Fill(
      [&](V2 p) {
        return Intersect(SdRing(p, o, 99, 3), SdCircle(p, o + V2{-80, -80}, 70));
      },
      Rgba{1, 1, 1, 0.7f});
  return Finish(c);
}

Image FlavorPeach() {
  Canvas c(kIcon, kIcon);
  const Rgba ink = Hex(0x6b2330);
  auto body = [](V2 p) { return SmoothUnion(SdCircle(p, {106, 150}, 80), SdCircle(p, {150, 150}, 80), 14); };
  // The stem and leaf go behind the fruit's outline.
  c.Fill([](V2 p) { return SdSegment(p, {128, 80}, {136, 46}, 6) - kOutline; }, Hex(0x3b2416));
  c.Fill([](V2 p) { return SdSegment(p, {128, 80}, {136, 46}, 6); }, Hex(0x7a4a2a));
  auto leaf = [](V2 p) { return SdLens(p, {136, 62}, {206, 34}, 40); };
  Sticker(
      c, leaf, [](V2 p) { return Mix(Hex(0x8fd45a), Hex(0x3f9a3a), (p.y - 30) / 50); }, Hex(0x1f4a1f));
  c.Fill([](V2 p) { return SdSegment(p, {142, 60}, {198, 38}, 1.8f); }, Hex(0x2f7a2f));
  Sticker(
      c, body,
      [](V2 p) {
        // Golden where the light falls, blushing red away from it.
        const float t = Len(p - V2{88, 110}) / 170;
        return Mix(Mix(Hex(0xffd27a), Hex(0xff8a5c), t * 1.4f), Hex(0xe5484f), (t - 0.55f) * 2.2f);
      },
      ink);
  // The cleft, a soft darker curve.
  c.Fill(
      [](V2 p) {
        return SdPolyline(p, {{128, 84}, {120, 118}, {118, 160}, {124, 200}}, 3);
      },
      Rgba{0.75f, 0.2f, 0.25f, 0.45f}, 6);
  c.Fill([](V2 p) { return SdEllipse(p, {84, 120}, {18, 28}); }, Rgba{1, 1, 1, 0.45f}, 8);
  return Finish(c);
}

Image FlavorPeanut() {
  Canvas c(kIcon, kIcon);
  const V2 o{128, 128};
  // Along the axis the shell is turned 35 degrees; u runs along it, v across it.
  auto local = [&](V2 p) { return Rotate(p, o, 35) - o; };
  auto shell = [&](V2 p) {
    const V2 q = local(p);
    return SmoothUnion(SdCircle(q, {-50, 0}, 56), SdCircle(q, {50, 0}, 60), 22);
  };
  Sticker(
      c, shell,
      [&](V2 p) {
        const V2 q = local(p);
        Rgba tan = Mix(Hex(0xf0cc8a), Hex(0xc98f4e), (q.y + 60) / 120);
        // The shell's net: dimples on a staggered grid.
        const float gu = q.x / 17.0f,
                    gv = q.y / 17.0f + (static_cast<int>(std::floor(q.x / 17.0f)) % 2) * 0.5f;
        const float du = gu - std::floor(gu) - 0.5f, dv = gv - std::floor(gv) - 0.5f;
        const float dimple = std::sqrt(du * du + dv * dv);
        if (dimple < 0.22f) tan = Shade(tan, -0.16f);
        return tan;
      },
      Hex(0x5e3b17));
  // Lengthwise ridges.
  for (float v : {-28.0f, 0.0f, 28.0f})
    c.Fill(
        [&](V2 p) {
          const V2 q = local(p);
          return Intersect(std::fabs(q.y - v - 4 * std::sin(q.x / 18)) - 1.6f, shell(p) + 14);
        },
        Rgba{0.55f, 0.35f, 0.15f, 0.5f});
  c.Fill([&](V2 p) { return SdEllipse(local(p), {-60, -30}, {22, 10}); }, Rgba{1, 1, 1, 0.4f}, 6);
  return Finish(c);
}

Image FlavorRose() {
  Canvas c(kIcon, kIcon);
  const Rgba ink = Hex(0x4a0a1c);
  const Rgba green = Hex(0x4caf50);
  // Stem and leaves.
  c.Fill(
      [](V2 p) {
        return SdPolyline(p, {{128, 150}, {124, 200}, {130, 246}}, 6) - kOutline;
      },
      Hex(0x1f4a1f));
  c.Fill([](V2 p) { return SdPolyline(p, {{128, 150}, {124, 200}, {130, 246}}, 6); }, green);
  for (const std::pair<V2, V2>& leaf : {std::pair<V2, V2>{{126, 208}, {70, 186}}, {{128, 222}, {190, 200}}}) {
    const V2 a = leaf.first, b = leaf.second;
    Sticker(
        c, [&](V2 p) { return SdLens(p, a, b, 30); },
        [](V2 p) { return Mix(Hex(0x8fd45a), Hex(0x3f8f3a), (p.y - 180) / 50); }, Hex(0x1f4a1f));
    c.Fill([&](V2 p) { return SdSegment(p, a, a + (b - a) * 0.85f, 1.6f); }, Hex(0x2f7a2f));
  }
  // The bloom: a scalloped outer edge and a spiral of petals curling into the centre.
  const V2 o{128, 100};
  auto bloom = [&](V2 p) {
    const V2 d = p - o;
    const float a = std::atan2(d.y, d.x);
    return Len(d) - (78 + 6 * std::cos(5 * a + 0.6f));
  };
  Sticker(
      c, bloom,
      [&](V2 p) {
        const V2 d = p - o;
        const float r = Len(d);
        float a = std::atan2(d.y, d.x) + kPi;  // 0 .. 2 pi
        // Position along a spiral that grows 20 px per turn.
        const float turns = (r - 6) / 20.0f - a / (2 * kPi);
        const float band = turns - std::floor(turns);
        Rgba petal = Mix(Hex(0xff5a7a), Hex(0xc2123d), band);
        if (r > 66) petal = Mix(Hex(0xf23a5e), Hex(0xb00f36), (r - 66) / 16);
        return Mix(petal, Hex(0x8a0a2a), (r < 66 ? band : 0.0f) < 0.12f ? 0.55f : 0.0f);
      },
      ink);
  c.Fill([&](V2 p) { return SdEllipse(p, o + V2{-30, -34}, {16, 9}); }, Rgba{1, 1, 1, 0.35f}, 6);
  return Finish(c);
}

Image FlavorWood() {
  Canvas c(kIcon, kIcon);
  const V2 pivot{128, 128};
  // A log lying across, turned a little; its cut end faces the viewer on the right.
  auto local = [&](V2 p) { return Rotate(p, pivot, 14); };
  const V2 end{184, 128};
  const V2 endR{36, 54};
  auto side = [&](V2 p) {
    const V2 q = local(p);
    return Union(SdBox(q, {112, 128}, {72, 54}, 0), SdEllipse(q, {40, 128}, endR));
  };
  const Rgba ink = Hex(0x2e1a0e);
  Sticker(
      c, side,
      [&](V2 p) {
        const V2 q = local(p);
        // Bark: darker at the top and bottom, with ragged lengthwise grooves.
        Rgba bark = Mix(Hex(0x9c6a42), Hex(0x5e3a22), std::fabs(q.y - 118) / 60);
        const float groove = Fbm(q.x / 40, q.y / 5, 3, 11);
        if (groove < 0.38f) bark = Shade(bark, -0.3f);
        return bark;
      },
      ink);
  auto face = [&](V2 p) { return SdEllipse(local(p), end, endR); };
  c.Fill([&](V2 p) { return face(p) - kOutline; }, ink);
  c.Fill(face, Hex(0x6b4226));
  c.Fill(
      [&](V2 p) {
        return SdEllipse(local(p), end, endR - V2{7, 9});
      },
      [&](V2 p) {
        const V2 q = local(p) - end;
        const float r = std::sqrt((q.x / endR.x) * (q.x / endR.x) + (q.y / endR.y) * (q.y / endR.y));
        const float wobble = 0.04f * (ValueNoise(std::atan2(q.y, q.x) * 3, 0, 5) - 0.5f);
        const float ring = std::fabs(std::fmod((r + wobble) * 6.5f, 1.0f) - 0.5f);
        Rgba wood = Mix(Hex(0xf3cf97), Hex(0xd9a565), r);
        return ring < 0.12f ? Mix(wood, Hex(0xa86c3a), 0.8f) : wood;
      });
  // A crack from the centre.
  c.Fill(
      [&](V2 p) {
        return SdPolyline(local(p), {end, end + V2{10, -14}, end + V2{14, -30}}, 1.8f);
      },
      Hex(0x7a4a26));
  // A little sprout on top, so that the log reads as wood and not a pipe.
  c.Fill([&](V2 p) { return SdSegment(local(p), {96, 74}, {90, 50}, 4) - 5; }, Hex(0x1f4a1f));
  c.Fill([&](V2 p) { return SdLens(local(p), {90, 52}, {60, 34}, 22) - 5; }, Hex(0x1f4a1f));
  c.Fill([&](V2 p) { return SdSegment(local(p), {96, 74}, {90, 50}, 4); }, Hex(0x4caf50));
  c.Fill([&](V2 p) { return SdLens(local(p), {90, 52}, {60, 34}, 22); }, Hex(0x7fcf5a));
  return Finish(c);
}

Image Tick() {
  Canvas c(128, 128);
  c.Fill([](V2 p) { return SdCircle(p, {64, 64}, 60); }, Hex(0xffffff));
  c.Fill(
      [](V2 p) {
        return SdCircle(p, {64, 64}, 52);
      },
      [](V2 p) { return Mix(Hex(0x5be07c), Hex(0x22a64a), (p.y - 12) / 104); });
  c.Fill([](V2 p) { return SdPolyline(p, {{38, 66}, {56, 84}, {92, 44}}, 9); }, Hex(0xffffff));
  c.DropShadow({0, 3}, 6, Rgba{0, 0, 0, 0.3f});
  return c.ToImage();
}

// The tutorial hand: a pointing finger whose tip is at the top middle of the picture.
Image PointingHand() {
  Canvas c(128, 160);
  const Rgba skin = Hex(0xffd7b8), line = Hex(0x5a2a3c);
  auto finger = [](V2 p) { return SdSegment(p, {64, 20}, {64, 84}, 13); };
  auto palm = [](V2 p) { return SdBox(p, {70, 116}, {34, 32}, 16); };
  auto knuckles = [](V2 p) {
    return std::min({SdCircle(p, {86, 88}, 11), SdCircle(p, {100, 96}, 10), SdCircle(p, {44, 106}, 10)});
  };
  auto hand = [&](V2 p) { return std::min({finger(p), palm(p), knuckles(p)}); };
  c.Fill([&](V2 p) { return hand(p) - 5; }, line);
  c.Fill(hand, [&](V2 p) { return Mix(skin, Hex(0xf3b894), (p.y - 20) / 140); });
  c.Fill([](V2 p) { return SdSegment(p, {64, 22}, {64, 30}, 6); }, Hex(0xfff1e6));
  c.DropShadow({0, 4}, 6, Rgba{0, 0, 0, 0.35f});
  return c.ToImage();
}

Image IconBorder() {
  // A neutral ring (the interface tints it green or red), lighter towards its outer edge.
  Canvas c(kIcon, kIcon);
  const V2 o{128, 128};
  c.Fill([&](V2 p) { return SdRing(p, o, 114, 10); },
         [&](V2 p) {
           const float t = (Len(p - o) - 104) / 20;
           return Mix(Hex(0xb8b8b8), Hex(0xffffff), t);
         });
  c.Fill([&](V2 p) { return SdRing(p, o, 120, 1.2f); }, Rgba{1, 1, 1, 0.9f});
  return c.ToImage();
}

Image ConfettiPiece(bool coloured) {
  Canvas c(64, 64);
  const V2 o{32, 32};
  auto piece = [&](V2 p) { return SdBox(Rotate(p, o, -24), o, {22, 11}, 2); };
  c.Fill(piece, [&](V2 p) {
    const V2 q = Rotate(p, o, -24);
    // A fold across the middle: one half catches the light.
    const float lit = q.x < 32 ? 0.0f : -0.18f;
    const Rgba base = coloured ? Mix(Hex(0xff5c8a), Hex(0xffb03f), (q.x - 10) / 44) : Hex(0xffffff);
    return Shade(base, lit);
  });
  return c.ToImage();
}

}  // namespace art::draw
