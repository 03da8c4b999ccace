#pragma once
// The small painting kit the generated art is drawn with: shapes as signed distances in pixels
// (negative inside), composited with one pixel of anti-aliasing onto a floating-point canvas.
// Everything is a pure function of its arguments, so every picture is deterministic.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/GeneratedImages.h"

namespace art {

constexpr float kPi = 3.14159265358979f;

struct V2 {
  float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float Len(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// `p` turned by `degrees` about `centre` (clockwise on screen, as y grows downwards).
inline V2 Rotate(V2 p, V2 centre, float degrees) {
  const float r = degrees * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
  const V2 d = p - centre;
  return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

// A straight (not premultiplied) colour with components in 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
inline Rgba Hex(std::uint32_t rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
          static_cast<float>(rgb & 255) / 255.0f, a};
}
inline Rgba Mix(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
// Lighter (amount > 0, towards white) or darker (amount < 0, towards black).
inline Rgba Shade(Rgba c, float amount) {
  return amount >= 0 ? Mix(c, Rgba{1, 1, 1, c.a}, amount) : Mix(c, Rgba{0, 0, 0, c.a}, -amount);
}

inline float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// ------------------------------------------------------------------ signed distances

inline float SdCircle(V2 p, V2 c, float r) { return Len(p - c) - r; }
// A box of half extents `half` with corners rounded by `radius`.
inline float SdBox(V2 p, V2 c, V2 half, float radius = 0) {
  const V2 d{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
  const V2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return Len(outside) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}
// A stroke of width 2r from a to b with round ends.
inline float SdSegment(V2 p, V2 a, V2 b, float r) {
  const V2 pa = p - a, ba = b - a;
  const float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
  return Len(pa - ba * h) - r;
}
// An ellipse of radii r (close to exact near the edge, which is all anti-aliasing needs).
inline float SdEllipse(V2 p, V2 c, V2 r) {
  const V2 q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
  const float k = Len(q);
  if (k < 1e-6f) return -std::min(r.x, r.y);
  const V2 grad{q.x / (r.x * k), q.y / (r.y * k)};
  return (k - 1) / std::max(Len(grad), 1e-6f);
}
// A closed polygon (any winding).
float SdPolygon(V2 p, const std::vector<V2>& points);
// A ring of radius r and half thickness w.
inline float SdRing(V2 p, V2 c, float r, float w) { return std::fabs(Len(p - c) - r) - w; }
// A polyline stroke of half width r.
float SdPolyline(V2 p, const std::vector<V2>& points, float r);
// A leaf or petal shape: the lens between two arcs from a to b, `width` at its widest.
float SdLens(V2 p, V2 a, V2 b, float width);
// An arc of radius r and half thickness w from angle a0 to a1 (radians, a0 < a1, measured
// from +x towards +y), with round ends.
float SdArc(V2 p, V2 c, float r, float w, float a0, float a1);
// A heart centred on c, about 2 * size wide.
float SdHeart(V2 p, V2 c, float size);

inline float Union(float a, float b) { return std::min(a, b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
inline float SmoothUnion(float a, float b, float k) {
  const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return b + (a - b) * h - k * h * (1 - h);
}

// ------------------------------------------------------------------ noise

// A hash of integer coordinates to 0..1.
float Hash(int x, int y, int seed = 0);
// Smooth value noise in 0..1, one cell per unit; `period` > 0 makes it tile every period units.
float ValueNoise(float x, float y, int seed = 0, int period = 0);
// Fractal sum of `octaves` value noises in 0..1.
float Fbm(float x, float y, int octaves, int seed = 0, int period = 0);

// ------------------------------------------------------------------ the canvas

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Paints `paint(p)` over the pixels where `shape(p)` is negative. The edge fades over
  // `softness` pixels (1: crisp anti-aliasing; more: a blurred edge).
  template <class Shape, class Paint>
  void Fill(Shape&& shape, Paint&& paint, float softness = 1.0f) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        const float d = shape(p);
        float coverage;
        if (softness <= 1.0f)
          coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
        else
          coverage = 1.0f - Smooth(-softness * 0.5f, softness * 0.5f, d);
        if (coverage <= 0) continue;
        Over(x, y, paint(p), coverage);
      }
  }
  template <class Shape>
  void Fill(Shape&& shape, Rgba colour, float softness = 1.0f) {
    Fill(
        std::forward<Shape>(shape), [colour](V2) { return colour; }, softness);
  }
  // Paints a colour per pixel over the whole canvas (alpha in the colour).
  template <class Paint>
  void Cover(Paint&& paint) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        Over(x, y, paint(V2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}), 1);
  }
  // The shape filled in `colour` beneath everything painted so far, offset by `offset`, as a
  // soft shadow.
  template <class Shape>
  void Shadow(Shape&& shape, V2 offset, float blur, Rgba colour) {
    Canvas shadow(width_, height_);
    shadow.Fill([&](V2 p) { return shape(p - offset); }, colour, blur);
    shadow.Composite(*this);
    *this = std::move(shadow);
  }

  // A soft shadow of everything painted so far, put beneath it: its alpha blurred by about
  // `blur` pixels, moved by `offset`, in `colour`.
  void DropShadow(V2 offset, int blur, Rgba colour);
  // Keeps only what lies inside `shape` (anti-aliased).
  template <class Shape>
  void Clip(Shape&& shape) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const float k = std::clamp(
            0.5f - shape(V2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}), 0.0f, 1.0f);
        float* p = &px_[static_cast<std::size_t>((y * width_ + x) * 4)];
        for (int i = 0; i < 4; ++i) p[i] *= k;
      }
  }
  // Composites an image over this canvas, its top-left corner at `at`, scaled by `scale`
  // (bilinear).
  void Place(const Image& image, V2 at, float scale);
  // Composites `top` over this canvas.
  void Composite(const Canvas& top);
  // Turns every pixel into its luminance (keeping alpha), lifted towards white by `lift`.
  void Greyscale(float lift);
  Rgba At(int x, int y) const;
  Image ToImage() const;

 private:
  void Over(int x, int y, Rgba c, float coverage);
  int width_, height_;
  std::vector<float> px_;  // premultiplied r, g, b, a
};

}  // namespace art
