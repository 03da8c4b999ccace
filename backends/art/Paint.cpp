/*
 * Implements the larger distance functions, the noise and the pixel work of the canvas. A distance
 * function returns how far a point lies from an outline, and Canvas::Fill turns that into
 * coverage, which Over blends into the buffer. The buffer holds premultiplied floats throughout,
 * so layers combine with one formula, and colours are divided by alpha again only in At, Greyscale
 * and ToImage. The noise hashes integer lattice points and keeps no state, so equal arguments give
 * equal pictures.
 */
#include "art/Paint.h"

namespace art {

// Takes the smallest squared distance to any edge, with one square root at the end, and flips the
// sign for each edge that a ray from p towards +x crosses. An odd number of crossings means
// inside. Fewer than three points count as far outside everything.
float SdPolygon(V2 p, const std::vector<V2>& v) {
  if (v.size() < 3) return 1e9f;
  float d = Dot(p - v[0], p - v[0]);
  float sign = 1;
  // j trails i and starts at the last vertex, so the closing edge is included.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const V2 e = v[j] - v[i], w = p - v[i];
    // Clamping keeps the nearest point on the edge itself, and the floor on the divisor covers
    // repeated vertices, whose edge has zero length.
    const float h = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-9f), 0.0f, 1.0f);
    const V2 b = w - e * h;
    d = std::min(d, Dot(b, b));
    // Pairing >= with < counts a vertex level with p once, not twice. For the square (0,0) (4,0)
    // (4,4) (0,4) and p = (1,1), only the edge at x = 4 flips the sign, so the result is -1.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

// With fewer than two points there is no segment, and the result stays at 1e9, which paints
// nothing.
float SdPolyline(V2 p, const std::vector<V2>& points, float r) {
  float d = 1e9f;
  for (std::size_t i = 1; i < points.size(); ++i) d = std::min(d, SdSegment(p, points[i - 1], points[i], r));
  return d;
}

float SdHeart(V2 p, V2 c, float size) {
  // Two circles for the lobes over a rounded point: a union that reads as a heart at any size.
  const float r = size * 0.52f;
  const float lobes = std::min(SdCircle(p, c + V2{-size * 0.48f, -size * 0.25f}, r),
                               SdCircle(p, c + V2{size * 0.48f, -size * 0.25f}, r));
  const std::vector<V2> point{c + V2{-size * 0.97f, -size * 0.12f}, c + V2{size * 0.97f, -size * 0.12f},
                              c + V2{0, size * 0.98f}};
  return SmoothUnion(lobes, SdPolygon(p, point), size * 0.08f);
}

float SdLens(V2 p, V2 a, V2 b, float width) {
  const V2 m = (a + b) * 0.5f, ab = b - a;
  const float half = Len(ab) * 0.5f, w = width * 0.5f;
  const V2 n = V2{-ab.y, ab.x} * (1.0f / std::max(Len(ab), 1e-6f));
  // The radius that takes both circles through a and b while they overlap by `width`. With a and b
  // 8 apart and width 4, half is 4 and w is 2, so r = (16 + 4) / 4 = 5 and the centres sit 3 from
  // the middle on either side. `width` must be above zero, as it ends up in the divisor.
  const float r = (half * half + w * w) / (2 * w);
  return Intersect(SdCircle(p, m + n * (r - w), r), SdCircle(p, m - n * (r - w), r));
}

float SdArc(V2 p, V2 c, float r, float w, float a0, float a1) {
  const V2 d = p - c;
  // atan2 answers in -pi..pi, so the angle is raised by full turns until it reaches a0. For an arc
  // from 3 to 4, a point at -2.5 becomes about 3.78 and lies within the span.
  float a = std::atan2(d.y, d.x);
  while (a < a0) a += 2 * kPi;
  if (a <= a1) return std::fabs(Len(d) - r) - w;
  // Beyond the span the nearer end point decides, which gives the round ends.
  const V2 e0 = c + V2{std::cos(a0), std::sin(a0)} * r, e1 = c + V2{std::cos(a1), std::sin(a1)} * r;
  return std::min(Len(p - e0), Len(p - e1)) - w;
}

float Hash(int x, int y, int seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates and large products are well
  // defined.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits are what a float holds exactly, so the quotient runs from 0 to 1 inclusive.
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

float ValueNoise(float x, float y, int seed, int period) {
  const float fx = std::floor(x), fy = std::floor(y);
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  int x1 = x0 + 1, y1 = y0 + 1;
  if (period > 0) {
    // % keeps the sign of its left side, hence the second step: with period 4, -1 becomes 3. Cell
    // 3 then uses corners 3 and 0, which closes the seam.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
  }
  const float tx = x - fx, ty = y - fy;
  // The easing has zero slope at both ends, so neighbouring cells meet without a visible crease.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = Hash(x0, y0, seed), b = Hash(x1, y0, seed), c = Hash(x0, y1, seed), d = Hash(x1, y1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Fbm(float x, float y, int octaves, int seed, int period) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + i * 17, period) * amplitude;
    total += amplitude;
    x *= 2, y *= 2, amplitude *= 0.5f;
    // The period doubles along with the coordinates, so each octave still repeats over the
    // original span: period 4 over 0..4 becomes period 8 over 0..8.
    if (period > 0) period *= 2;
  }
  // Dividing by the summed weights restores the range 0..1; three octaves add up to 0.875. At
  // least one octave is needed, or the divisor is zero.
  return sum / total;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<std::size_t>(width * height * 4), 0.0f) {}

// Source-over blending of a straight colour onto a premultiplied pixel. White at half coverage
// over opaque black gives 0.5 in each colour and alpha 0.5 + 1 * 0.5 = 1. There is no bounds
// check, so x and y must lie on the canvas.
void Canvas::Over(int x, int y, Rgba c, float coverage) {
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  float* p = &px_[static_cast<std::size_t>((y * width_ + x) * 4)];
  const float keep = 1 - a;
  p[0] = c.r * a + p[0] * keep;
  p[1] = c.g * a + p[1] * keep;
  p[2] = c.b * a + p[2] * keep;
  p[3] = a + p[3] * keep;
}

// Works on a shifted copy of the alpha channel, so the picture is not touched until the blur is
// finished. The offset is rounded to whole pixels, and what would come from off the canvas counts
// as transparent.
void Canvas::DropShadow(V2 offset, int blur, Rgba colour) {
  std::vector<float> a(static_cast<std::size_t>(width_ * height_), 0.0f);
  const int ox = static_cast<int>(std::lround(offset.x)), oy = static_cast<int>(std::lround(offset.y));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const int sx = x - ox, sy = y - oy;
      if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_)
        a[static_cast<std::size_t>(y * width_ + x)] =
            px_[static_cast<std::size_t>((sy * width_ + sx) * 4 + 3)];
    }
  // Three box blurs come close to a Gaussian.
  std::vector<float> tmp(a.size());
  // The window is 2r + 1 wide: a blur of 6 gives r = 3 and averages 7 pixels. Each pass goes
  // across from `a` into `tmp` and then down back into `a`.
  const int r = std::max(1, blur / 2);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        float sum = 0;
        for (int k = -r; k <= r; ++k)
          sum += a[static_cast<std::size_t>(y * width_ + std::clamp(x + k, 0, width_ - 1))];
        tmp[static_cast<std::size_t>(y * width_ + x)] = sum / static_cast<float>(2 * r + 1);
      }
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        float sum = 0;
        for (int k = -r; k <= r; ++k)
          sum += tmp[static_cast<std::size_t>(std::clamp(y + k, 0, height_ - 1) * width_ + x)];
        a[static_cast<std::size_t>(y * width_ + x)] = sum / static_cast<float>(2 * r + 1);
      }
  }
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      float* p = &px_[static_cast<std::size_t>((y * width_ + x) * 4)];
      const float sa = a[static_cast<std::size_t>(y * width_ + x)] * colour.a;
      // The shadow shows only through what the picture leaves uncovered, so opaque pixels stay
      // unchanged. This must be read before p[3] is raised below.
      const float keep = 1 - p[3];
      p[0] += colour.r * sa * keep;
      p[1] += colour.g * sa * keep;
      p[2] += colour.b * sa * keep;
      p[3] += sa * keep;
    }
}

void Canvas::Place(const Image& image, V2 at, float scale) {
  if (image.width <= 0 || image.height <= 0 || scale <= 0) return;
  auto texel = [&](int x, int y, int k) {
    x = std::clamp(x, 0, image.width - 1), y = std::clamp(y, 0, image.height - 1);
    const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
    // Premultiplied, so that filtering does not darken the edges.
    const float a = static_cast<float>(p[3]) / 255.0f;
    return k == 3 ? a : static_cast<float>(p[k]) / 255.0f * a;
  };
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // Maps the centre of a canvas pixel to image coordinates in which whole numbers are texel
      // centres. At scale 2 and position 0, pixel 0 lands on -0.25.
      const float u = (static_cast<float>(x) + 0.5f - at.x) / scale - 0.5f;
      const float v = (static_cast<float>(y) + 0.5f - at.y) / scale - 0.5f;
      if (u < -1 || v < -1 || u > static_cast<float>(image.width) || v > static_cast<float>(image.height))
        continue;
      const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
      float s[4];
      for (int k = 0; k < 4; ++k) {
        const float top = texel(x0, y0, k) * (1 - fx) + texel(x0 + 1, y0, k) * fx;
        const float bottom = texel(x0, y0 + 1, k) * (1 - fx) + texel(x0 + 1, y0 + 1, k) * fx;
        s[k] = top * (1 - fy) + bottom * fy;
      }
      if (u < 0 || v < 0 || u > static_cast<float>(image.width - 1) ||
          v > static_cast<float>(image.height - 1)) {
        // Outside the image's texel centres the clamped edge fades out.
        const float inside = std::clamp(std::min({u + 1, v + 1, static_cast<float>(image.width) - u,
                                                  static_cast<float>(image.height) - v}),
                                        0.0f, 1.0f);
        // All four channels shrink together because they are premultiplied. At u = -0.25 the
        // factor is 0.75.
        for (float& k : s) k *= inside;
      }
      if (s[3] <= 0) continue;
      float* p = &px_[static_cast<std::size_t>((y * width_ + x) * 4)];
      const float keep = 1 - s[3];
      for (int k = 0; k < 4; ++k) p[k] = s[k] + p[k] * keep;
    }
}

void Canvas::Composite(const Canvas& top) {
  // Pixels are paired by buffer index, so the canvases line up only when their widths match. The
  // smaller size bounds the loop.
  const std::size_t n = std::min(px_.size(), top.px_.size());
  for (std::size_t i = 0; i < n; i += 4) {
    const float keep = 1 - top.px_[i + 3];
    for (std::size_t k = 0; k < 4; ++k) px_[i + k] = top.px_[i + k] + px_[i + k] * keep;
  }
}

void Canvas::Greyscale(float lift) {
  for (std::size_t i = 0; i < px_.size(); i += 4) {
    const float a = px_[i + 3];
    if (a <= 0) continue;
    // Luminance is taken from the straight colour, so the division by alpha comes first and fully
    // transparent pixels are skipped above. A value of 0.4 with lift 0.5 becomes 0.7, and is then
    // premultiplied again.
    float l = (0.3f * px_[i] + 0.59f * px_[i + 1] + 0.11f * px_[i + 2]) / a;
    l = l + (1 - l) * lift;
    px_[i] = px_[i + 1] = px_[i + 2] = l * a;
  }
}

Rgba Canvas::At(int x, int y) const {
  const float* p = &px_[static_cast<std::size_t>((y * width_ + x) * 4)];
  if (p[3] <= 0) return {};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

Image Canvas::ToImage() const {
  Image image{width_, height_, std::vector<std::uint8_t>(px_.size())};
  auto byte = [](float v) {
    // Rounds to the nearest step, so 0.5 becomes 128, and clamps first so that nothing wraps
    // around.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Rgba c = At(x, y);
      std::uint8_t* o = &image.rgba[static_cast<std::size_t>((y * width_ + x) * 4)];
      o[0] = byte(c.r), o[1] = byte(c.g), o[2] = byte(c.b), o[3] = byte(c.a);
    }
  return image;
}

}  // namespace art
