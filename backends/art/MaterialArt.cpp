// Surface textures of the 3D scene. A material multiplies its colour by its texture, so these
// are mostly pale and grey: the material gives the hue, the texture the pattern. Repeating
// patterns tile seamlessly.

#include "art/Catalog.h"
#include "art/Paint.h"

namespace art::draw {

namespace {

Rgba Grey(float v, float a = 1) { return {v, v, v, a}; }

}  // namespace

Image Tiles() {
  // Square floor tiles, four by four, each a touch different, with grout lines.
  Canvas c(256, 256);
  c.Cover([](V2 p) {
    const int tx = static_cast<int>(p.x / 64), ty = static_cast<int>(p.y / 64);
    const float lx = std::fmod(p.x, 64.0f), ly = std::fmod(p.y, 64.0f);
    const float edge = std::min({lx, ly, 64 - lx, 64 - ly});
    const float checker = (tx + ty) % 2 == 0 ? 1.0f : 0.9f;
    const float tone =
        checker * (0.95f + 0.05f * Hash(tx, ty, 61)) - 0.04f * Fbm(p.x / 16, p.y / 16, 3, 62, 16);
    const float grout = Smooth(1.0f, 2.5f, edge);
    return Grey(0.68f + (tone - 0.68f) * grout);
  });
  return c.ToImage();
}

Image Stripes() {
  // Wallpaper: wide stripes in two tones with a fine line between them.
  Canvas c(256, 256);
  c.Cover([](V2 p) {
    const float x = std::fmod(p.x, 64.0f);
    float v = x < 32 ? 1.0f : 0.92f;
    const float line = std::min(std::fabs(x - 32), std::min(x, 64 - x));
    v -= 0.08f * (1 - Smooth(0.5f, 1.5f, line));
    return Grey(v);
  });
  return c.ToImage();
}

Image WoodGrain() {
  // Wood: long wavy grain along X in light and darker bands, with fine fibres; tiles both ways.
  Canvas c(256, 256);
  c.Cover([](V2 p) {
    const float warp = Fbm(p.x / 32, p.y / 32, 3, 91, 8);
    const float bands = 0.5f + 0.5f * std::sin((p.y / 256) * 2 * kPi * 7 + warp * 7);
    const float fibres = Fbm(p.x / 64, p.y / 2, 2, 92, 4);
    return Grey(0.84f + 0.08f * bands + 0.06f * (fibres - 0.5f));
  });
  return c.ToImage();
}

Image Mirror() {
  // A mirror's face: the room's light as a soft vertical gradient with two diagonal glints.
  Canvas c(128, 256);
  c.Cover([](V2 p) {
    const float t = p.y / 256;
    float v = 0.78f + 0.18f * t;
    const float d = p.x + p.y * 0.45f;
    v += 0.2f * Smooth(14, 0, std::fabs(d - 96)) + 0.12f * Smooth(6, 0, std::fabs(d - 122));
    return Grey(std::min(v, 1.0f));
  });
  return c.ToImage();
}

Image Paper() {
  Canvas c(256, 256);
  c.Cover([](V2 p) {
    const float fibres = Fbm(p.x / 4, p.y / 24, 3, 71, 64);
    const float speckle = Fbm(p.x / 2, p.y / 2, 2, 72, 128);
    return Grey(0.9f + 0.09f * fibres + 0.05f * (speckle - 0.5f));
  });
  return c.ToImage();
}

Image Mist() {
  Canvas c(128, 128);
  c.Cover([](V2 p) {
    const float r = Len(p - V2{64, 64}) / 64;
    const float n = Fbm(p.x / 20, p.y / 20, 3, 81);
    return Grey(1, Smooth(1.0f, 0.1f, r + (n - 0.5f) * 0.3f) * 0.85f);
  });
  return c.ToImage();
}

Image SoftDot() {
  Canvas c(64, 64);
  c.Cover([](V2 p) {
    const float r = Len(p - V2{32, 32}) / 32;
    return Grey(1, std::exp(-r * r * 4.0f) * Smooth(1.0f, 0.85f, r));
  });
  return c.ToImage();
}

Image SprayLine() {
  // A vertical streak, bright in its core, fading at both ends.
  Canvas c(64, 64);
  c.Cover([](V2 p) {
    const float across = std::fabs(p.x - 32) / 32;
    const float along = std::fabs(p.y - 32) / 32;
    return Grey(1, std::exp(-across * across * 30.0f) * Smooth(1.0f, 0.3f, along));
  });
  return c.ToImage();
}

Image Heart() {
  Canvas c(128, 128);
  auto heart = [](V2 p) { return SdHeart(p, {64, 62}, 50); };
  c.Fill(heart, [](V2 p) { return Grey(1.0f - 0.25f * Smooth(20, 110, Len(p - V2{44, 36}))); });
  c.Fill([](V2 p) { return SdEllipse(p, {40, 42}, {12, 8}); }, Grey(1, 0.8f), 4);
  return c.ToImage();
}

Image FlavorLabel(Image (*icon)()) {
  Canvas c(256, 256);
  c.Fill([](V2 p) { return SdBox(p, {128, 128}, {128, 128}, 0); }, Grey(0.97f));
  c.Fill([](V2 p) { return std::fabs(SdBox(p, {128, 128}, {112, 112}, 14)) - 2; }, Grey(0.55f));
  c.Place(icon(), {40, 40}, 176.0f / 256.0f);
  c.Greyscale(0.3f);
  return c.ToImage();
}

}  // namespace art::draw
