// The four perfume labels (shown on the label buttons and printed on the bottles) and the
// thumbnails of the four bottles, each after its bottle's silhouette in the shop.

#include <functional>

#include "art/Catalog.h"
#include "art/Paint.h"

namespace art::draw {

namespace {

// Paints four square labels and four bottle pictures by stacking filled shapes on a canvas, so the
// order of fills decides what shows. Each shape is a function of a point that is negative inside:
// subtracting from it grows the shape, adding shrinks it, and taking its absolute value minus a
// width turns the edge into a line. The labels share one outline and one frame helper. Each bottle
// hands its own body shape to the glass helper, after the neck and before the collar and cap, and
// ends by adding the shadow and converting to an image.
constexpr int kLabel = 256;
const V2 kMid{128, 128};

// Spans 4 to 252 on the 256 canvas, leaving a margin of 4 pixels on each side.
float LabelShape(V2 p) { return SdBox(p, kMid, {124, 124}, 16); }

// A frame line inset by `inset` from the label's edge.
float Frame(V2 p, float inset, float width, float radius = 10) {
  return std::fabs(SdBox(p, kMid, V2{124, 124} - V2{inset, inset}, radius)) - width;
}

// A four-pointed sparkle.
float Sparkle(V2 p, V2 c, float size) {
  const V2 d = p - c;
  // Along an axis the star reaches `size` pixels, but on the diagonal only a quarter of that each
  // way: size 8 gives tips at 8 and a waist at (2, 2). The result is in square-root units, not
  // pixels.
  return std::sqrt(std::fabs(d.x)) + std::sqrt(std::fabs(d.y)) - std::sqrt(size);
}

}  // namespace

Image LabelGold() {
  Canvas c(kLabel, kLabel);
  c.Fill(LabelShape, [](V2 p) {
    // A diagonal metallic sheen.
    const float t = (p.x + p.y) / 512;
    // The angle runs from 0 to 9 radians across the diagonal, almost one and a half waves, so
    // bright bands fall near x + y = 89 and 447.
    const float sheen = 0.5f + 0.5f * std::sin(t * 9.0f);
    return Mix(Mix(Hex(0xc8952a), Hex(0xf7dc85), sheen), Hex(0xfff1b8), Smooth(0.9f, 1.0f, sheen) * 0.5f);
  });
  const Rgba ink = Hex(0x6e4e0c);
  c.Fill([](V2 p) { return Frame(p, 12, 2.5f); }, ink);
  c.Fill([](V2 p) { return Frame(p, 22, 1.2f, 6); }, ink);
  // Art-deco fans in the corners.
  for (V2 corner : {V2{28, 28}, V2{228, 28}, V2{28, 228}, V2{228, 228}}) {
    c.Fill(
        [&](V2 p) {
          const V2 d = p - corner;
          const float r = Len(d);
          const float a = std::atan2(d.y, d.x);
          // The sine is zero every 30 degrees, which gives the spokes; multiplying by r stops them
          // widening outwards. The box used below has its corners exactly on the four fan centres,
          // so it cuts each fan to one quarter.
          const float spokes = std::fabs(std::sin(a * 6)) * r - 1.2f;
          // Only the quarter that faces the middle, inside the inner frame.
          return Intersect(Intersect(Union(spokes, std::fabs(r - 30) - 1.2f), r - 31),
                           SdBox(p, kMid, {100, 100}, 0));
        },
        ink);
  }
  // A diamond medallion with rays.
  c.Fill(
      [](V2 p) {
        const V2 d = p - kMid;
        const float r = Len(d);
        const float a = std::atan2(d.y, d.x);
        // The sine is zero every 15 degrees, giving 24 rays, kept between radius 44 and 78. The
        // diamond is painted later and its points, about 48 from the middle, cover the start of
        // the rays there.
        return Intersect(Intersect(std::fabs(std::sin(a * 12)) * r - 1.4f, r - 78), 44 - r);
      },
      WithAlpha(ink, 0.8f));
  // The factor 0.7071 turns the sum into the distance to a slanted side, so 34 is the distance
  // from the middle to a side and the constants added below are insets in pixels.
  auto diamond = [](V2 p) { return (std::fabs(p.x - 128) + std::fabs(p.y - 128)) * 0.7071f - 34; };
  c.Fill([&](V2 p) { return diamond(p) + 0; }, ink);
  c.Fill([&](V2 p) { return diamond(p) + 5; },
         [](V2 p) { return Mix(Hex(0xfff2b0), Hex(0xd9a640), (p.y - 90) / 76); });
  c.Fill([&](V2 p) { return std::fabs(diamond(p) + 14) - 1.2f; }, ink);
  return c.ToImage();
}

Image LabelRose() {
  Canvas c(kLabel, kLabel);
  c.Fill(LabelShape, [](V2 p) { return Mix(Hex(0xfbc6d4), Hex(0xf191ae), p.y / 256); });
  // Polka dots, then a scalloped cream window in the middle.
  c.Fill(
      [](V2 p) {
        // Odd columns move down by half a cell, which staggers the dots.
        const float gx = p.x / 24, gy = p.y / 24 + 0.5f * (static_cast<int>(std::floor(p.x / 24)) % 2);
        // Measured in cells of 24 pixels and scaled back at the end, so a dot's radius is 0.13 *
        // 24, about 3 pixels.
        return (Len(V2{gx - std::floor(gx) - 0.5f, gy - std::floor(gy) - 0.5f}) - 0.13f) * 24;
      },
      Rgba{1, 1, 1, 0.35f});
  auto scallop = [](V2 p) {
    const V2 d = p - kMid;
    const float a = std::atan2(d.y, d.x);
    // The radius swings between 79 and 89. The lobe count must be whole, or the edge would show a
    // step on the left, where atan2 jumps from pi to -pi.
    return Len(V2{d.x / 1.0f, d.y / 1.1f}) - (84 + 5 * std::cos(a * 14));
  };
  c.Fill([&](V2 p) { return scallop(p) - 5; }, Hex(0xc2406a));
  c.Fill(scallop, Hex(0xfff6ee));
  // A rose: leaves, then the bloom as a curling spiral.
  for (const std::pair<V2, V2>& leaf : {std::pair<V2, V2>{{118, 150}, {72, 172}}, {{138, 150}, {184, 172}}}) {
    const V2 a = leaf.first, b = leaf.second;
    // Both leaves start inside the bloom's radius of 42, so the bloom painted afterwards hides
    // their inner ends.
    c.Fill([&](V2 p) { return SdLens(p, a, b, 26); }, Hex(0x5fae54));
    c.Fill([&](V2 p) { return SdSegment(p, a, a + (b - a) * 0.85f, 1.2f); }, Hex(0x3c7f37));
  }
  const V2 o{128, 122};
  c.Fill([&](V2 p) { return SdCircle(p, o, 42); },
         [&](V2 p) {
           const V2 d = p - o;
           const float r = Len(d);
           const float a = std::atan2(d.y, d.x) + kPi;
           // One trip round the centre changes this by exactly one turn, so the jump in the angle
           // vanishes once the whole part is dropped. Petal edges lie 12 pixels apart: with a = 0,
           // r = 9 and r = 21 both give a band of 0.5.
           const float turns = (r - 3) / 12.0f - a / (2 * kPi);
           // Near the centre `turns` is negative; floor still gives a fraction from 0 to 1, where
           // a cast to int would not.
           const float band = turns - std::floor(turns);
           return band < 0.14f ? Hex(0x8e0f33) : Mix(Hex(0xf2557a), Hex(0xc2183f), band);
         });
  c.Fill([&](V2 p) { return SdRing(p, o, 42, 1.5f); }, Hex(0x8e0f33));
  c.Fill([](V2 p) { return Frame(p, 10, 1.5f); }, Rgba{1, 1, 1, 0.8f});
  return c.ToImage();
}

Image LabelMidnight() {
  Canvas c(kLabel, kLabel);
  c.Fill(LabelShape, [](V2 p) { return Mix(Hex(0x2c3366), Hex(0x0c0f26), Len(p - V2{100, 80}) / 260); });
  const Rgba silver = Hex(0xdfe4f2);
  c.Fill([](V2 p) { return Frame(p, 12, 1.5f); }, silver);
  // Stars of several sizes, placed by a fixed hash.
  for (int i = 0; i < 26; ++i) {
    const V2 s{28 + Hash(i, 1, 41) * 200, 28 + Hash(i, 2, 41) * 200};
    // Keeps stars off the moon, whose radius is 50. The point repeats `moon` below, so move both
    // together. Skipped stars are not replaced, so 26 is an upper limit.
    if (Len(s - V2{128, 118}) < 66) continue;
    const float size = 2 + Hash(i, 3, 41) * 7;
    c.Fill([&](V2 p) { return Sparkle(p, s, size); }, WithAlpha(silver, 0.6f + 0.4f * Hash(i, 4, 41)), 1.2f);
  }
  // A crescent moon with a soft halo.
  const V2 moon{128, 118};
  c.Fill([&](V2 p) { return SdCircle(p, moon, 70); }, Rgba{0.7f, 0.75f, 1, 0.18f}, 40);
  c.Fill(
      [&](V2 p) {
        // The cutting disc sits about 26 pixels to the upper right and reaches past the moon's rim
        // there, leaving a crescent some 32 pixels thick at the lower left.
        return Subtract(SdCircle(p, moon, 50), SdCircle(p, moon + V2{22, -14}, 44));
      },
      [](V2 p) { return Mix(Hex(0xfff6d6), Hex(0xd6c48a), (p.y - 70) / 100); });
  // A thin rule below, where the name would be.
  c.Fill([](V2 p) { return SdSegment(p, {78, 200}, {178, 200}, 1.2f); }, silver);
  c.Fill([](V2 p) { return Sparkle(p, {128, 200}, 8); }, silver, 1.2f);
  return c.ToImage();
}

Image LabelIvory() {
  Canvas c(kLabel, kLabel);
  c.Fill(LabelShape, [](V2 p) {
    const float grain = Fbm(p.x / 6, p.y / 6, 2, 51);
    return Shade(Mix(Hex(0xfbf6ea), Hex(0xeee3c8), p.y / 256), (grain - 0.5f) * 0.06f);
  });
  const Rgba ink = Hex(0x16130f);
  c.Fill([](V2 p) { return Frame(p, 10, 3); }, ink);
  c.Fill([](V2 p) { return Frame(p, 20, 0.9f, 4); }, ink);
  // A black band across the middle carrying an ivory lozenge, fine rules above and below.
  c.Fill([](V2 p) { return SdBox(p, kMid, {92, 30}, 2); }, ink);
  // Zero on the edge, with half axes 40 and 20. A side lies about 18 pixels from the middle, so
  // multiplying by 18 gives rough pixels and the + 7 below insets by about 7.
  auto lozenge = [](V2 p) { return std::fabs(p.x - 128) / 40 + std::fabs(p.y - 128) / 20 - 1; };
  c.Fill([&](V2 p) { return lozenge(p) * 18; }, Hex(0xf4ecd8));
  c.Fill([&](V2 p) { return lozenge(p) * 18 + 7; }, ink);
  for (float y : {70.0f, 80.0f, 176.0f, 186.0f}) {
    // The outer rules, at 70 and 186, get half-length 60; the inner ones, at 80 and 176, get 40.
    const float half = y < 128 ? (y < 75 ? 60.0f : 40.0f) : (y < 180 ? 40.0f : 60.0f);
    c.Fill([&](V2 p) { return SdSegment(p, {128 - half, y}, {128 + half, y}, 1.3f); }, ink);
  }
  return c.ToImage();
}

// ------------------------------------------------------------------ bottles

namespace {

// The bottles stand on the centre line x = 128 and their bodies end between y = 298 and 308, which
// leaves room for the shadow.
constexpr int kBottleW = 256, kBottleH = 320;

using Shape = std::function<float(V2)>;

// Glass over a liquid, with a bright edge on the left and a darker outline.
void Glass(Canvas& c, const Shape& body, Rgba liquid, float liquidTop) {
  c.Fill([&](V2 p) { return body(p) - 3; }, Rgba{0.25f, 0.2f, 0.3f, 0.55f});
  c.Fill(body, [](V2 p) {
    return Mix(Rgba{0.93f, 0.96f, 1, 0.75f}, Rgba{0.82f, 0.88f, 0.95f, 0.75f}, p.x / 256);
  });
  // Y grows downwards, so the second term keeps what lies below `liquidTop`. The inset of 9 leaves
  // a rim of bare glass: a body of radius 92 holds liquid of radius 83.
  c.Fill([&](V2 p) { return Intersect(body(p) + 9, liquidTop - p.y); },
         [&](V2 p) { return Mix(Shade(liquid, 0.2f), Shade(liquid, -0.15f), (p.x - 40) / 180); });
  // The liquid's surface line and the glass's highlights.
  c.Fill([&](V2 p) { return Intersect(body(p) + 9, std::fabs(p.y - liquidTop) - 1.5f); },
         Shade(liquid, 0.5f));
}

void Highlight(Canvas& c, V2 a, V2 b, float width) {
  c.Fill([&](V2 p) { return SdSegment(p, a, b, width); }, Rgba{1, 1, 1, 0.7f}, 3);
}

Rgba Gold(V2 p, float left, float right) {
  // The lower bound of 1 keeps a zero width from dividing by zero.
  const float t = (p.x - left) / std::max(right - left, 1.0f);
  // Light gold reaches mid gold at t = 0.625, while the dark tone sets in at 0.6 and is full at
  // the right edge.
  return Mix(Mix(Hex(0xfbe08a), Hex(0xd4a437), t * 1.6f), Hex(0x9a7018), (t - 0.6f) * 2.5f);
}

void GoldCylinder(Canvas& c, V2 centre, V2 half, float radius) {
  c.Fill([&](V2 p) { return SdBox(p, centre, half, radius) - 2.5f; }, Hex(0x6e4e0c));
  c.Fill([&](V2 p) { return SdBox(p, centre, half, radius); },
         [&](V2 p) { return Gold(p, centre.x - half.x, centre.x + half.x); });
}

void GoldBall(Canvas& c, V2 centre, float r) {
  c.Fill([&](V2 p) { return SdCircle(p, centre, r) - 2.5f; }, Hex(0x6e4e0c));
  c.Fill([&](V2 p) { return SdCircle(p, centre, r); },
         [&](V2 p) {
           // The pale spot lies 0.35 r up and left of the centre and fades out over 0.6 r: for r =
           // 32, about 11 pixels off and 19 wide. The inner mix darkens towards the rim.
           return Mix(Hex(0xfff0b0), Mix(Hex(0xd8a83a), Hex(0x8a6214), Len(p - centre) / r - 0.3f),
                      Len(p - (centre + V2{-r * 0.35f, -r * 0.35f})) / (r * 0.6f));
         });
}

void Neck(Canvas& c, float top, float bottom) {
  // A liquid top of 1e9 lies far below the canvas, so neither liquid nor surface line appears and
  // the neck stays empty glass.
  Glass(
      c,
      [&](V2 p) {
        return SdBox(p, {128, (top + bottom) / 2}, {15, (bottom - top) / 2}, 3);
      },
      Hex(0xffffff), 1e9f);
}

// A small printed label: a paint function over a rounded rectangle.
template <class Paint>
void BottleLabel(Canvas& c, V2 centre, V2 half, Paint&& paint, Rgba edge) {
  c.Fill([&](V2 p) { return SdBox(p, centre, half, 4) - 2; }, edge);
  // `paint` receives canvas coordinates, not positions within the label, so a gradient must name
  // the label's real edges, such as 88 to 168 for a centre of 128 and half width of 40.
  c.Fill([&](V2 p) { return SdBox(p, centre, half, 4); }, paint);
}

Image FinishBottle(Canvas& c) {
  c.DropShadow({0, 6}, 10, Rgba{0.15f, 0.1f, 0.15f, 0.35f});
  return c.ToImage();
}

}  // namespace

Image BottleAurevo() {
  // Round, with a gold ball cap.
  Canvas c(kBottleW, kBottleH);
  Neck(c, 96, 128);
  const V2 o{128, 212};
  Glass(
      c, [&](V2 p) { return SdCircle(p, o, 92); }, Hex(0xf4b648), 168);
  Highlight(c, {74, 182}, {70, 236}, 5);
  BottleLabel(
      c, {128, 226}, {40, 26}, [](V2 p) { return Gold(p, 88, 168); }, Hex(0x6e4e0c));
  c.Fill([](V2 p) { return (std::fabs(p.x - 128) + std::fabs(p.y - 226)) * 0.7071f - 9; }, Hex(0x6e4e0c));
  GoldCylinder(c, {128, 100}, {26, 7}, 3);
  // The ball's lowest point, 62 + 32 = 94, just overlaps the collar's top at 93, so no gap shows.
  GoldBall(c, {128, 62}, 32);
  // A ribbon bow at the neck.
  for (float side : {-1.0f, 1.0f})
    c.Fill([&](V2 p) { return SdLens(p, {128, 120}, {128 + side * 44, 136}, 18); }, Hex(0xb0305a));
  // Painted after both halves of the bow to cover the point where they meet.
  c.Fill([](V2 p) { return SdCircle(p, {128, 121}, 7); }, Hex(0x8a1f44));
  return FinishBottle(c);
}

Image BottleMarivelNo5() {
  // A broad square flask with a gold block cap.
  Canvas c(kBottleW, kBottleH);
  Neck(c, 98, 122);
  Glass(
      c,
      [](V2 p) {
        return SdBox(p, {128, 212}, {84, 90}, 10);
      },
      Hex(0xe9c27a), 150);
  Highlight(c, {62, 136}, {62, 286}, 4);
  BottleLabel(
      c, {128, 214}, {48, 30}, [](V2) { return Hex(0xf7f0dd); }, Hex(0x16130f));
  c.Fill([](V2 p) { return std::fabs(SdBox(p, {128, 214}, {42, 24}, 2)) - 0.9f; }, Hex(0x16130f));
  c.Fill([](V2 p) { return SdBox(p, {128, 214}, {24, 5}, 1); }, Hex(0x16130f));
  GoldCylinder(c, {128, 104}, {24, 6}, 2);
  // Ends at y = 98, exactly where the collar begins; change the two together.
  GoldCylinder(c, {128, 66}, {34, 32}, 4);
  c.Fill([](V2 p) { return SdBox(p, {110, 66}, {5, 26}, 3); }, Rgba{1, 1, 1, 0.45f}, 3);
  return FinishBottle(c);
}

Image BottleMissVelmira() {
  // Tall and slim, a chrome pump under a tall gold cap.
  Canvas c(kBottleW, kBottleH);
  Neck(c, 108, 132);
  Glass(
      c,
      [](V2 p) {
        return SdBox(p, {128, 220}, {52, 88}, 18);
      },
      Hex(0xf27ba0), 156);
  Highlight(c, {90, 150}, {90, 288}, 4);
  BottleLabel(
      c, {128, 228}, {34, 30}, [](V2 p) { return Mix(Hex(0xfbc6d4), Hex(0xf191ae), (p.y - 198) / 60); },
      Hex(0xc2406a));
  c.Fill([](V2 p) { return SdCircle(p, {128, 226}, 12); }, Hex(0xd81b45));
  c.Fill([](V2 p) { return SdArc(p, {128, 226}, 6, 1.4f, 0, kPi * 1.5f); }, Hex(0x8e0f33));
  GoldCylinder(c, {128, 112}, {20, 6}, 2);
  // The chrome pump, then the cap.
  c.Fill(
      [](V2 p) {
        return SdBox(p, {128, 96}, {10, 10}, 2);
      },
      [](V2 p) { return Mix(Hex(0xf2f4f7), Hex(0x8a9099), (p.x - 118) / 20); });
  // The cap reaches down to y = 90 and the pump starts at 86, so painting the cap second hides the
  // pump's top.
  GoldCylinder(c, {128, 56}, {26, 34}, 6);
  c.Fill([](V2 p) { return SdBox(p, {114, 56}, {4, 28}, 3); }, Rgba{1, 1, 1, 0.45f}, 3);
  return FinishBottle(c);
}

Image BottlePerfume35() {
  // A faceted octagonal body and a gold ball cap.
  Canvas c(kBottleW, kBottleH);
  Neck(c, 100, 128);
  const std::vector<V2> octagon{{82, 124},  {174, 124}, {212, 164}, {212, 258},
                                {174, 298}, {82, 298},  {44, 258},  {44, 164}};
  // Holds the octagon by reference, so the corner list must outlive each use of `body`.
  Shape body = [&](V2 p) { return SdPolygon(p, octagon); };
  Glass(c, body, Hex(0x9d7be8), 166);
  // Facets: the side panels darker, the middle brighter.
  c.Fill([&](V2 p) { return Intersect(body(p) + 3, p.x - 82); }, Rgba{0.1f, 0.05f, 0.3f, 0.16f});
  // The limits 82 and 174 are the x positions of the octagon's upper and lower corners, so shading
  // and edge lines follow the facets. The middle looks brighter only because it is left unshaded.
  c.Fill([&](V2 p) { return Intersect(body(p) + 3, 174 - p.x); }, Rgba{0.1f, 0.05f, 0.3f, 0.26f});
  for (float x : {82.0f, 174.0f})
    c.Fill([&](V2 p) { return Intersect(body(p) + 4, std::fabs(p.x - x) - 1.2f); }, Rgba{1, 1, 1, 0.6f});
  Highlight(c, {60, 176}, {60, 246}, 3);
  BottleLabel(
      c, {128, 222}, {36, 30}, [](V2) { return Hex(0x1f2340); }, Hex(0xdfe4f2));
  c.Fill(
      [](V2 p) {
        return Subtract(SdCircle(p, {128, 220}, 14), SdCircle(p, {135, 214}, 12));
      },
      Hex(0xfff1c8));
  GoldCylinder(c, {128, 106}, {24, 6}, 2);
  GoldBall(c, {128, 70}, 30);
  return FinishBottle(c);
}

}  // namespace art::draw
