// Buttons, the rounded panel, the two end-of-level screens, the fog, the blush and the
// customer's portrait.

#include "art/Catalog.h"
#include "art/Paint.h"

namespace art::draw {

namespace {

constexpr int kButtonW = 480, kButtonH = 176;

struct ButtonColours {
  Rgba top, bottom, lip;
};

// A glossy pill standing on a darker lip, as casual games draw their buttons.
Canvas ButtonBase(const ButtonColours& colours) {
  Canvas c(kButtonW, kButtonH);
  const V2 centre{240, 80};
  const V2 half{226, 70};
  c.Fill([&](V2 p) { return SdBox(p, centre + V2{0, 10}, half, 70); }, colours.lip);
  c.Fill([&](V2 p) { return SdBox(p, centre, half, 70); },
         [&](V2 p) { return Mix(colours.top, colours.bottom, (p.y - 10) / 140); });
  // The gloss over the upper half and a thin light rim.
  c.Fill(
      [&](V2 p) {
        return Intersect(SdBox(p, centre + V2{0, -4}, half - V2{18, 18}, 52), p.y - 72);
      },
      Rgba{1, 1, 1, 0.22f});
  c.Fill(
      [&](V2 p) {
        return Subtract(SdBox(p, centre, half, 70), SdBox(p, centre, half - V2{4, 4}, 66));
      },
      Rgba{1, 1, 1, 0.35f});
  return c;
}

Image FinishButton(Canvas& c) {
  c.DropShadow({0, 5}, 8, Rgba{0, 0, 0, 0.3f});
  return c.ToImage();
}

// A symbol in white with a faint darker edge beneath, so it stands off the pill.
template <class Shape>
void Symbol(Canvas& c, Shape&& shape, Rgba edge) {
  c.Fill([&](V2 p) { return shape(p - V2{0, 4}); }, WithAlpha(edge, 0.6f));
  c.Fill(shape, Hex(0xffffff));
}

}  // namespace

Image ButtonOk() {
  Canvas c = ButtonBase({Hex(0x6fe07a), Hex(0x2ea84a), Hex(0x1c7434)});
  // A tick badge on the right; the centre is left for the caption.
  const V2 badge{400, 80};
  c.Fill([&](V2 p) { return SdCircle(p, badge, 40); }, Rgba{0.1f, 0.45f, 0.2f, 0.35f});
  Symbol(
      c,
      [&](V2 p) {
        return SdPolyline(p, {badge + V2{-20, 2}, badge + V2{-6, 16}, badge + V2{20, -14}}, 7);
      },
      Hex(0x1c7434));
  return FinishButton(c);
}

Image ButtonNext() {
  Canvas c = ButtonBase({Hex(0x5cc8ff), Hex(0x1b7fdc), Hex(0x11559a)});
  const V2 o{240, 80};
  Symbol(
      c,
      [&](V2 p) {
        const float shaft = SdSegment(p, o + V2{-70, 0}, o + V2{52, 0}, 15);
        const float head = SdPolyline(p, {o + V2{14, -42}, o + V2{60, 0}, o + V2{14, 42}}, 15);
        return Union(shaft, head);
      },
      Hex(0x11559a));
  return FinishButton(c);
}

Image ButtonRetry() {
  Canvas c = ButtonBase({Hex(0xffb347), Hex(0xf0641c), Hex(0xa8420e)});
  const V2 o{240, 80};
  // A circular arrow: an open ring with a head at its upper end.
  Symbol(
      c,
      [&](V2 p) {
        const float ring = SdArc(p, o, 40, 11, -kPi * 0.35f, kPi * 1.35f);
        const V2 tip = o + V2{std::cos(-kPi * 0.35f), std::sin(-kPi * 0.35f)} * 40.0f;
        const float head = SdPolygon(p, {tip + V2{-22, -18}, tip + V2{26, -14}, tip + V2{6, 30}});
        return Union(ring, head);
      },
      Hex(0xa8420e));
  return FinishButton(c);
}

Image PanelRounded() {
  Canvas c(128, 128);
  const V2 o{64, 64};
  c.Fill([&](V2 p) { return SdBox(p, o, {63, 63}, 40); }, Hex(0xe6dade));
  c.Fill(
      [&](V2 p) {
        return SdBox(p, o, {60, 60}, 37);
      },
      [&](V2 p) { return Mix(Hex(0xffffff), Hex(0xfbf5f7), (p.y - 4) / 120); });
  return c.ToImage();
}

// The ring round a chosen button: a bold pink outline with a white edge inside, drawn
// nine-sliced like the panel.
Image SelectFrame() {
  Canvas c(128, 128);
  const V2 o{64, 64};
  c.Fill([&](V2 p) { return std::fabs(SdBox(p, o, {58, 58}, 36)) - 5; }, Hex(0xe0307a));
  c.Fill([&](V2 p) { return std::fabs(SdBox(p, o, {52, 52}, 31)) - 1.5f; }, Hex(0xffffff));
  return c.ToImage();
}

Image BackgroundSunburst() {
  Canvas c(360, 640);
  const V2 o{180, 205};
  c.Cover([&](V2 p) {
    const V2 d = p - o;
    const float r = Len(d);
    const float a = std::atan2(d.y, d.x);
    // Rays, with an anti-aliased edge measured in pixels across the ray boundary.
    constexpr float kRays = 16;
    const float phase = std::sin(a * kRays + r * 0.004f);
    const float across = phase * r / kRays;
    const float ray = std::clamp(0.5f + across, 0.0f, 1.0f);
    Rgba base = Mix(Hex(0xffb627), Hex(0xffd24a), ray);
    // A warm glow at the centre and a rosier edge.
    base = Mix(Hex(0xffe6a0), base, Smooth(10, 150, r));
    base = Mix(base, Hex(0xff7a45), Smooth(260, 560, r) * 0.85f);
    return base;
  });
  // Sparkles: four-pointed stars.
  for (int i = 0; i < 14; ++i) {
    const V2 s{20 + Hash(i, 1, 7) * 320, 30 + Hash(i, 2, 7) * 580};
    if (Len(s - o) < 90) continue;
    const float size = 6 + Hash(i, 3, 7) * 10;
    c.Fill(
        [&](V2 p) {
          const V2 d = p - s;
          const float ax = std::fabs(d.x), ay = std::fabs(d.y);
          // An astroid-like star: thin arms along both axes.
          return std::sqrt(ax) + std::sqrt(ay) - std::sqrt(size);
        },
        Rgba{1, 1, 0.95f, 0.9f}, 1.5f);
  }
  return c.ToImage();
}

Image BackgroundRain() {
  Canvas c(360, 640);
  c.Cover([](V2 p) { return Mix(Hex(0x46536f), Hex(0x1a2030), p.y / 640); });
  // Rain: slanted streaks of different lengths in columns.
  c.Cover([](V2 p) {
    const float u = p.x + p.y * 0.22f;
    const int column = static_cast<int>(std::floor(u / 11));
    const float offset = Hash(column, 0, 21), speed = 60 + Hash(column, 1, 21) * 80;
    const float dx =
        std::fabs(u - (static_cast<float>(column) + 0.5f) * 11 - (Hash(column, 2, 21) - 0.5f) * 6);
    const float along = p.y / speed + offset;
    const float t = along - std::floor(along);
    if (t > 0.28f || dx > 1.6f) return Rgba{};
    const float fade = Smooth(0.0f, 0.28f, t) * (1 - dx / 1.6f);
    return Rgba{0.78f, 0.86f, 1.0f, 0.32f * fade};
  });
  // Heavy clouds along the top.
  auto clouds = [](V2 p) {
    float d = 1e9f;
    for (int i = 0; i < 9; ++i) {
      const V2 centre{static_cast<float>(i) * 45.0f - 10, 30 + Hash(i, 5, 9) * 40};
      d = SmoothUnion(d, SdCircle(p, centre, 42 + Hash(i, 6, 9) * 22), 18);
    }
    return Union(d, p.y - 40);
  };
  c.Fill([&](V2 p) { return clouds(p - V2{0, -6}); }, Hex(0x252b3b));
  c.Fill(clouds, [](V2 p) {
    const float billow = Fbm(p.x / 40, p.y / 30, 3, 23);
    return Shade(Mix(Hex(0x8d96ac), Hex(0x474f63), (p.y - 10) / 100), (billow - 0.5f) * 0.5f);
  });
  // Ripples on a puddle at the bottom.
  for (int i = 0; i < 6; ++i) {
    const V2 r{40 + Hash(i, 8, 3) * 280, 560 + Hash(i, 9, 3) * 60};
    const float size = 12 + Hash(i, 10, 3) * 18;
    c.Fill(
        [&](V2 p) {
          return std::fabs(SdEllipse(p, r, {size, size * 0.3f})) - 0.8f;
        },
        Rgba{0.8f, 0.88f, 1, 0.3f});
  }
  return c.ToImage();
}

Image Fog() {
  Canvas c(256, 256);
  const V2 o{128, 128};
  c.Cover([&](V2 p) {
    const float r = Len(p - o) / 128;
    const float n = Fbm(p.x / 48, p.y / 48, 4, 31);
    const float a = Smooth(1.0f, 0.35f, r + (n - 0.5f) * 0.35f) * (0.45f + 0.55f * n);
    return Rgba{1, 1, 1, a};
  });
  return c.ToImage();
}

Image Blush() {
  // White, so that the interface's colour tints it; a soft oval with three little strokes.
  Canvas c(256, 176);
  c.Fill([](V2 p) { return SdEllipse(p, {128, 88}, {96, 52}); }, Rgba{1, 1, 1, 0.75f}, 70);
  for (int i = 0; i < 3; ++i) {
    const float x = 96 + static_cast<float>(i) * 32;
    c.Fill([&](V2 p) { return SdSegment(p, {x + 8, 70}, {x - 8, 104}, 3.5f); }, Rgba{1, 1, 1, 0.9f});
  }
  return c.ToImage();
}

Image CustomerPhoto() {
  Canvas c(256, 256);
  const V2 o{128, 128};
  const Rgba skin = Hex(0xf7cfb3), skinShade = Hex(0xe6ae92);
  const Rgba hair = Hex(0x4a2a24), hairLight = Hex(0x6e4034);
  c.Fill([&](V2 p) { return SdCircle(p, o, 124); },
         [](V2 p) { return Mix(Hex(0xd3f0e8), Hex(0x9fd9cc), p.y / 256); });
  // Hair behind the head, falling to the shoulders.
  auto hairBack = [](V2 p) {
    return SmoothUnion(SdEllipse(p, {128, 118}, {84, 90}), SdBox(p, {128, 190}, {80, 60}, 30), 20);
  };
  c.Fill(hairBack, [&](V2 p) { return Mix(hairLight, hair, (p.y - 30) / 200); });
  // Shoulders in a rose dress, the neck.
  c.Fill(
      [](V2 p) {
        return SdEllipse(p, {128, 272}, {104, 66});
      },
      [](V2 p) { return Mix(Hex(0xf07a98), Hex(0xd24a70), (p.y - 200) / 60); });
  c.Fill([](V2 p) { return SdBox(p, {128, 196}, {19, 26}, 8); }, skinShade);
  // The face.
  c.Fill(
      [](V2 p) {
        return SdEllipse(p, {128, 132}, {56, 68});
      },
      [&](V2 p) {
        return Mix(skin, skinShade, Smooth(30, 70, Len(p - V2{120, 120})));
      });
  // A side-swept fringe: the top of the head above a slanted line.
  c.Fill(
      [](V2 p) {
        return Intersect(SdEllipse(p, {128, 118}, {62, 70}), (p.y - 98) + 0.45f * (p.x - 128));
      },
      [&](V2 p) { return Mix(hairLight, hair, (p.y - 50) / 60); });
  // Eyes with lashes and highlights, brows.
  for (float x : {106.0f, 150.0f}) {
    const float side = x < 128 ? -1.0f : 1.0f;
    c.Fill([&](V2 p) { return SdEllipse(p, {x, 140}, {7.5f, 10}); }, Hex(0x2b1b1e));
    c.Fill([&](V2 p) { return SdCircle(p, {x + 2.5f, 136}, 2.8f); }, Hex(0xffffff));
    c.Fill(
        [&](V2 p) {
          return SdSegment(p, {x + side * 6, 134}, {x + side * 10, 131}, 1.4f);
        },
        Hex(0x2b1b1e));
    c.Fill([&](V2 p) { return SdArc(p, {x, 130}, 16, 1.8f, kPi * 1.25f, kPi * 1.75f); }, hair);
    // Cheeks.
    c.Fill([&](V2 p) { return SdCircle(p, {x + side * 8, 164}, 10); }, Rgba{1, 0.45f, 0.5f, 0.45f}, 10);
  }
  // Nose and a smile.
  c.Fill([](V2 p) { return SdSegment(p, {126, 150}, {130, 158}, 1.6f); }, skinShade);
  c.Fill([](V2 p) { return SdArc(p, {128, 166}, 14, 2.8f, kPi * 0.15f, kPi * 0.85f); }, Hex(0xc2415a));
  // Little gold earrings.
  for (float x : {74.0f, 182.0f}) c.Fill([&](V2 p) { return SdRing(p, {x, 168}, 6, 2); }, Hex(0xe0b040));
  c.Clip([&](V2 p) { return SdCircle(p, o, 124); });
  c.Fill([&](V2 p) { return SdRing(p, o, 123, 4); }, Hex(0xffffff));
  return c.ToImage();
}

}  // namespace art::draw
