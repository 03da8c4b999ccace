#include "render/MeshBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace render {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kSmoothSegments = 32;
// Below this many sides a round shape is drawn with flat sides (a square or faceted bottle).
constexpr int kFlatSidesBelow = 13;

int SidesOf(int segments) { return segments >= 3 ? std::min(segments, 256) : kSmoothSegments; }

void AddQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

std::uint32_t Add(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.vertices.push_back({p, n.Normalized(), uv});
  return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Repeats of a texture across an extent: once for small things, once a metre for large ones.
float Repeat(float extent) { return std::max(1.0f, std::round(std::fabs(extent))); }

void Box(MeshData& m, Vec3 size) {
  const Vec3 h = size * 0.5f;
  struct Face {
    Vec3 n, u, v;
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Face& f : faces) {
    const Vec3 c = Vec3::Scale(f.n, h), du = Vec3::Scale(f.u, h), dv = Vec3::Scale(f.v, h);
    const float ru = Repeat(Vec3::Dot(Vec3{std::fabs(f.u.x), std::fabs(f.u.y), std::fabs(f.u.z)}, size));
    const float rv = Repeat(Vec3::Dot(Vec3{std::fabs(f.v.x), std::fabs(f.v.y), std::fabs(f.v.z)}, size));
    const std::uint32_t a = Add(m, c - du - dv, f.n, {0, rv});
    const std::uint32_t b = Add(m, c + du - dv, f.n, {ru, rv});
    const std::uint32_t cc = Add(m, c + du + dv, f.n, {ru, 0});
    const std::uint32_t d = Add(m, c - du + dv, f.n, {0, 0});
    AddQuad(m, a, b, cc, d);
  }
}

// A point of a section across Y, at radius 1: where it is (x across X, y across Z), its outward
// normal there and its texture column.
struct SectionPoint {
  Vec2 at, normal;
  float u;
};

// The section a round shape is turned with: a circle of `sides` steps; below kFlatSidesBelow, a
// polygon whose flats sit at radius 1 (each flat with its own normal), its corners rounded by
// arcs of `bevel` (a fraction of the radius) when that is above zero. Angle 0 is +Z, turning
// towards +X.
std::vector<SectionPoint> Section(int sides, float bevel) {
  std::vector<SectionPoint> out;
  const float step = 2.0f * engine::kPi / static_cast<float>(sides);
  auto dir = [](float a) { return Vec2{std::sin(a), std::cos(a)}; };
  if (sides >= kFlatSidesBelow) {
    for (int s = 0; s <= sides; ++s) {
      const float a = step * static_cast<float>(s);
      out.push_back({dir(a), dir(a), static_cast<float>(s) / static_cast<float>(sides)});
    }
    return out;
  }
  // Rotated by half a side so that a square section is aligned with the axes: the corners lie
  // at (k + 0.5) steps round on the circumscribed circle, the sides face whole steps round. Each
  // corner is an arc about the corner pulled in by the bevel, its normal turning from the side
  // before to the side after (two points in one place when sharp); the sides join the arcs.
  const float b = std::clamp(std::isfinite(bevel) ? bevel : 0.0f, 0.0f, 1.0f);
  const float corner = 1.0f / std::cos(step * 0.5f);
  const int arc = b > 0 ? 4 : 1;  // steps across each corner
  for (int k = 0; k < sides; ++k) {
    const float ck = step * (static_cast<float>(k) + 0.5f);
    const Vec2 c = dir(ck) * ((1 - b) * corner);
    for (int i = 0; i <= arc; ++i) {
      const float phi = ck - step * 0.5f + step * static_cast<float>(i) / static_cast<float>(arc);
      out.push_back({b > 0 ? c + dir(phi) * b : dir(ck) * corner, dir(phi), 0});
    }
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i].u = static_cast<float>(i) / static_cast<float>(out.size());
  return out;
}

// A surface of revolution about Y: `points` are (radius, y) in metres, the radius stretched by
// `rx` across X and `rz` across Z; `normals` are the profile's outward normals (radial, y), two
// per segment (its lower and upper end). The section (above) is scaled by each point's radius.
void Revolve(MeshData& m, const std::vector<Vec2>& points, const std::vector<Vec2>& normals, float rx,
             float rz, int sides, float totalV, float bevel = 0) {
  const std::vector<SectionPoint> section = Section(sides, bevel);
  const bool flat = sides < kFlatSidesBelow;
  float v0 = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 p0 = points[i], p1 = points[i + 1];
    const float len = std::hypot(p1.x - p0.x, p1.y - p0.y);
    if (len < 1e-9f) continue;
    const float v1 = v0 + len / std::max(totalV, 1e-6f);
    auto pos = [&](Vec2 p, const SectionPoint& q) { return Vec3{q.at.x * p.x * rx, p.y, q.at.y * p.x * rz}; };
    auto nor = [&](Vec2 n, const SectionPoint& q) {
      // Normals of a surface scaled by (rx, 1, rz) scale by the inverse.
      return Vec3{q.normal.x * n.x / std::max(rx, 1e-6f), n.y, q.normal.y * n.x / std::max(rz, 1e-6f)};
    };
    for (std::size_t s = 0; s + 1 < section.size() + (flat ? 1 : 0); ++s) {
      const SectionPoint& q0 = section[s];
      const SectionPoint& q1 = section[(s + 1) % section.size()];
      // Across a sharp corner the two points are the same place with two normals: no face.
      if (flat && std::fabs(q0.at.x - q1.at.x) + std::fabs(q0.at.y - q1.at.y) < 1e-7f) continue;
      const float u1 = q1.u < q0.u ? 1.0f : q1.u;
      const std::uint32_t a = Add(m, pos(p0, q0), nor(normals[2 * i], q0), {q0.u, 1 - v0});
      const std::uint32_t b = Add(m, pos(p0, q1), nor(normals[2 * i], q1), {u1, 1 - v0});
      const std::uint32_t c = Add(m, pos(p1, q1), nor(normals[2 * i + 1], q1), {u1, 1 - v1});
      const std::uint32_t d = Add(m, pos(p1, q0), nor(normals[2 * i + 1], q0), {q0.u, 1 - v1});
      AddQuad(m, a, b, c, d);
    }
    v0 = v1;
  }
}

// Per segment end, the outward normal in the (radius, y) plane: smooth across gentle bends,
// split at corners sharper than about 40 degrees (a bottle's base edge, its shoulder).
std::vector<Vec2> ProfileNormals(const std::vector<Vec2>& pts) {
  const std::size_t n = pts.size();
  std::vector<Vec2> seg(n > 0 ? n - 1 : 0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    Vec2 d = pts[i + 1] - pts[i];
    float l = std::hypot(d.x, d.y);
    // Outward for a profile that goes up: (dy, -dx).
    seg[i] = l > 1e-9f ? Vec2{d.y / l, -d.x / l} : Vec2{1, 0};
  }
  std::vector<Vec2> out(seg.size() * 2);
  for (std::size_t i = 0; i < seg.size(); ++i) {
    out[2 * i] = out[2 * i + 1] = seg[i];
    if (i > 0 && seg[i].x * seg[i - 1].x + seg[i].y * seg[i - 1].y > 0.76f) {
      Vec2 avg{seg[i].x + seg[i - 1].x, seg[i].y + seg[i - 1].y};
      float l = std::hypot(avg.x, avg.y);
      if (l > 1e-9f) avg = {avg.x / l, avg.y / l};
      out[2 * i] = avg;
      out[2 * (i - 1) + 1] = avg;
    }
  }
  return out;
}

void Lathe(MeshData& m, const std::vector<Vec2>& profile, Vec3 size, int sides, float bevel) {
  // Fractions to metres about the centre: radius 1 is half the width, height 0..1 the full size.
  std::vector<Vec2> pts;
  pts.reserve(profile.size());
  for (Vec2 p : profile)
    pts.push_back({std::max(0.0f, std::isfinite(p.x) ? p.x : 0.0f) * 0.5f,
                   ((std::isfinite(p.y) ? p.y : 0.0f) - 0.5f) * size.y});
  if (pts.size() < 2) return;
  // Normals are found on the shape as drawn across X (radius scaled by size.x).
  std::vector<Vec2> scaled = pts;
  for (Vec2& p : scaled) p.x *= size.x;
  std::vector<Vec2> normals = ProfileNormals(scaled);
  float total = 0;
  for (std::size_t i = 0; i + 1 < scaled.size(); ++i)
    total += std::hypot(scaled[i + 1].x - scaled[i].x, scaled[i + 1].y - scaled[i].y);
  // Revolve in x-scaled metres; Z keeps its own ratio.
  const float rz = size.x > 1e-9f ? size.z / size.x : 1.0f;
  Revolve(m, scaled, normals, 1.0f, rz, sides, total, bevel);
  m.doubleSided = pts.front().x > 1e-6f || pts.back().x > 1e-6f;
}

std::vector<Vec2> ArcProfile(int rings, float y0, float y1, float r, bool bottomHalf, bool topHalf) {
  // Quarter arcs of a sphere of radius r: the lower from the pole up, the upper to the pole.
  std::vector<Vec2> pts;
  if (bottomHalf)
    for (int i = 0; i <= rings; ++i) {
      float a = -engine::kPi / 2 + engine::kPi / 2 * static_cast<float>(i) / static_cast<float>(rings);
      pts.push_back({std::cos(a) * r, y0 + std::sin(a) * r});
    }
  if (topHalf)
    for (int i = 0; i <= rings; ++i) {
      float a = engine::kPi / 2 * static_cast<float>(i) / static_cast<float>(rings);
      pts.push_back({std::cos(a) * r, y1 + std::sin(a) * r});
    }
  return pts;
}

// Orders every triangle so that it faces outwards (along its vertices' normals) for GL's default
// counter-clockwise front faces. With the engine's left-handed axes a triangle that GL sees
// counter-clockwise has its right-handed cross product pointing away from the viewer, so the
// cross product of a front face points inwards.
void OrientAndBound(MeshData& m) {
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                 &c = m.vertices[m.indices[t + 2]];
    const Vec3 cross = Vec3::Cross(b.position - a.position, c.position - a.position);
    if (Vec3::Dot(cross, a.normal + b.normal + c.normal) > 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
  if (m.vertices.empty()) return;
  m.boundsMin = m.boundsMax = m.vertices[0].position;
  for (const Vertex& v : m.vertices) {
    m.boundsMin = {std::min(m.boundsMin.x, v.position.x), std::min(m.boundsMin.y, v.position.y),
                   std::min(m.boundsMin.z, v.position.z)};
    m.boundsMax = {std::max(m.boundsMax.x, v.position.x), std::max(m.boundsMax.y, v.position.y),
                   std::max(m.boundsMax.z, v.position.z)};
  }
}

}  // namespace

const std::vector<Vec2>& DefaultLatheProfile() {
  static const std::vector<Vec2> profile = {{0, 0},       {0.92f, 0},    {1, 0.06f}, {1, 0.62f},
                                            {0.8f, 0.8f}, {0.36f, 0.9f}, {0.36f, 1}, {0, 1}};
  return profile;
}

MeshShape MeshShape::Of(const engine::Mesh& mesh) {
  MeshShape s;
  s.Assign(mesh);
  return s;
}

void MeshShape::Assign(const engine::Mesh& mesh) {
  shape = mesh.shape;
  for (char& c : shape) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto finite = [](float v) { return std::isfinite(v) ? std::fabs(v) : 1.0f; };
  size = {finite(mesh.size.x), finite(mesh.size.y), finite(mesh.size.z)};
  profile.clear();
  for (int i = 0; i < mesh.profile.Count(); ++i) profile.push_back(mesh.profile[i]);
  segments = mesh.segments;
  bevel = std::isfinite(mesh.bevel) ? std::clamp(mesh.bevel, 0.0f, 1.0f) : 0.0f;
}

bool MeshShape::Known() const {
  return shape == "box" || shape == "sphere" || shape == "cylinder" || shape == "capsule" ||
         shape == "cone" || shape == "lathe";
}

std::string MeshShape::Key() const {
  std::string k;
  AppendKey(k);
  return k;
}

void MeshShape::AppendKey(std::string& out) const {
  // Numbers as a stream writes them by default (six significant digits), so that sizes closer
  // than that share a mesh.
  char buffer[48];
  auto number = [&](char before, float v) {
    const int n = std::snprintf(buffer, sizeof buffer, "%c%g", before, static_cast<double>(v));
    out.append(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
  };
  out += shape;
  number(':', size.x);
  number(',', size.y);
  number(',', size.z);
  const int n = std::snprintf(buffer, sizeof buffer, ":%d", segments);
  out.append(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
  if (bevel > 0) number('b', bevel);
  for (Vec2 p : profile) {
    number(';', p.x);
    number(',', p.y);
  }
}

MeshData BuildMesh(const MeshShape& s) {
  MeshData m;
  const Vec3 size = s.size;
  const int sides = SidesOf(s.segments);
  const float rx = size.x * 0.5f, rz = size.x > 1e-9f ? size.z / size.x : 1.0f;
  const float hy = size.y * 0.5f;
  auto revolve = [&](const std::vector<Vec2>& pts) {
    float total = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      total += std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
    Revolve(m, pts, ProfileNormals(pts), 1.0f, rz, sides, total, s.bevel);
  };
  if (s.shape == "sphere") {
    // An ellipsoid of the size: a unit profile scaled by the half height.
    std::vector<Vec2> pts = ArcProfile(8, 0, 0, 1, true, true);
    pts.erase(pts.begin() + 9);  // the equator appears twice
    for (Vec2& p : pts) p = {p.x * rx, p.y * hy};
    // Smooth normals of the ellipsoid rather than of the polygon.
    std::vector<Vec2> normals;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      for (std::size_t j : {i, i + 1}) {
        Vec2 p = pts[j];
        normals.push_back({p.x / std::max(rx * rx, 1e-12f), p.y / std::max(hy * hy, 1e-12f)});
        float l = std::hypot(normals.back().x, normals.back().y);
        if (l > 1e-12f) normals.back() = {normals.back().x / l, normals.back().y / l};
      }
    float total = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      total += std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
    Revolve(m, pts, normals, 1.0f, rz, sides, total);
  } else if (s.shape == "cylinder") {
    revolve({{0, -hy}, {rx, -hy}, {rx, hy}, {0, hy}});
  } else if (s.shape == "capsule") {
    const float r = std::min(rx, hy);
    revolve(ArcProfile(6, -hy + r, hy - r, r, true, true));
  } else if (s.shape == "cone") {
    revolve({{0, -hy}, {rx, -hy}, {0, hy}});
  } else if (s.shape == "lathe") {
    Lathe(m, s.profile.size() >= 2 ? s.profile : DefaultLatheProfile(), size, sides, s.bevel);
  } else {
    Box(m, size);
  }
  OrientAndBound(m);
  return m;
}

}  // namespace render
