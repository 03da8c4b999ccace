#include "render/LiquidSurface.h"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// The twelve edges of a cell as pairs of corners; corner bits are x (1), y (2), z (4).
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

constexpr int kRelaxPasses = 3;
constexpr float kRelax = 0.5f;

float Smooth01(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

bool Finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

float LiquidVessel::WidthAt(float y) const {
  if (profilePoints <= 0) return 1;
  if (y <= profile[0].x) return profile[0].y;
  for (int i = 1; i < profilePoints; ++i)
    if (y <= profile[i].x) {
      const Vec2 a = profile[i - 1], b = profile[i];
      const float t = b.x > a.x ? (y - a.x) / (b.x - a.x) : 1;
      return a.y + (b.y - a.y) * t;
    }
  return profile[profilePoints - 1].y;
}

float LiquidVessel::InsideWall(Vec3 l) const {
  const float f = WidthAt(l.y);
  if (!(halfX > 0) || !(halfZ > 0)) return -1;
  const float qx = std::fabs(l.x) / halfX, qz = std::fabs(l.z) / halfZ;
  const float x2 = qx * qx, z2 = qz * qz;
  float norm;
  switch (squareness) {
    case 2: norm = std::sqrt(x2 + z2); break;
    case 4: norm = std::sqrt(std::sqrt(x2 * x2 + z2 * z2)); break;
    case 6: norm = std::cbrt(std::sqrt(x2 * x2 * x2 + z2 * z2 * z2)); break;
    default: {
      const float p = static_cast<float>(std::max(squareness, 1));
      norm = std::pow(std::pow(qx, p) + std::pow(qz, p), 1 / p);
    }
  }
  return (f - norm) * std::min(halfX, halfZ);
}

float LiquidVessel::Widest() const {
  float widest = profilePoints > 0 ? 0.0f : 1.0f;
  for (int k = 0; k < profilePoints; ++k) widest = std::max(widest, profile[k].y);
  return widest;
}

float LiquidVessel::AreaAt(float y) const {
  const float f = WidthAt(y);
  // A superellipse's area over its bounding box's: pi / 4 when round, towards 1 when square.
  const float p = static_cast<float>(std::max(squareness, 2));
  const float fill = std::tgamma(1 + 1 / p) * std::tgamma(1 + 1 / p) / std::tgamma(1 + 2 / p);
  return 4 * halfX * halfZ * f * f * fill;
}

Vec3 LiquidSurface::Gradient(int x, int y, int z) const {
  const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, nx_ - 1);
  const int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, ny_ - 1);
  const int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, nz_ - 1);
  return {(density_[Index(x1, y, z)] - density_[Index(x0, y, z)]) / static_cast<float>(std::max(x1 - x0, 1)),
          (density_[Index(x, y1, z)] - density_[Index(x, y0, z)]) / static_cast<float>(std::max(y1 - y0, 1)),
          (density_[Index(x, y, z1)] - density_[Index(x, y, z0)]) / static_cast<float>(std::max(z1 - z0, 1))};
}

void LiquidSurface::Build(const std::vector<LiquidParticle>& particles, float radius,
                          const std::vector<LiquidVessel>& vessels) {
  vertices_.clear();
  indices_.clear();
  nx_ = ny_ = nz_ = 0;
  if (particles.empty() || !(radius > 0) || !std::isfinite(radius)) {
    // No liquid in view: the grids kept for the last one (megabytes for a wide spill) are let go.
    Release();
    return;
  }
  work_.clear();
  for (const LiquidParticle& p : particles)
    if (Finite(p.position)) work_.push_back(p);
  // What each vessel holds is a grid of its own (the bottle's small volume); the rest (the
  // stream, the funnel, drops on the floor) another, split where it spreads too wide.
  auto first = work_.begin();
  for (const LiquidVessel& v : vessels) {
    if (!(v.halfX > 0) || !(v.halfZ > 0) || !(v.rim > v.base)) continue;
    auto held = std::partition(first, work_.end(), [&](const LiquidParticle& p) {
      const Vec3 l = v.ToLocal(p.position);
      return l.y >= v.base && l.y <= v.rim && v.InsideWall(l) >= 0;
    });
    if (held != first) BuildGroup(first, held, radius, &v);
    first = held;
  }
  BuildSpread(first, work_.end(), radius);
}

void LiquidSurface::Release() {
  for (auto* v : {&density_, &colour_, &heights_}) std::vector<float>().swap(*v);
  std::vector<std::int32_t>().swap(cellVertex_);
  std::vector<std::uint8_t>().swap(rowSides_);
  std::vector<engine::Vec3>().swap(gradients_);
  std::vector<std::uint32_t>().swap(gradientStamp_);
  std::vector<int>().swap(vertexCell_);
  std::vector<engine::Vec3>().swap(relaxed_);
  std::vector<LiquidParticle>().swap(work_);
  std::vector<LiquidVertex>().swap(vertices_);
  std::vector<std::uint32_t>().swap(indices_);
}

void LiquidSurface::BuildSpread(Particles first, Particles last, float radius) {
  if (first == last) return;
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (auto p = first; p != last; ++p) {
    lo = {std::min(lo.x, p->position.x), std::min(lo.y, p->position.y), std::min(lo.z, p->position.z)};
    hi = {std::max(hi.x, p->position.x), std::max(hi.y, p->position.y), std::max(hi.z, p->position.z)};
  }
  const float pad = 2 * (kReach + kCell) * radius;
  const Vec3 extent = hi - lo + Vec3{pad, pad, pad};
  const double cells = static_cast<double>(extent.x) * extent.y * extent.z / std::pow(kCell * radius, 3.0);
  if (cells > kSplitPoints && last - first > 1) {
    // Halves along the widest side, at the median.
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    const auto mid = first + (last - first) / 2;
    std::nth_element(first, mid, last, [axis](const LiquidParticle& a, const LiquidParticle& b) {
      return axis == 0 ? a.position.x < b.position.x : axis == 1 ? a.position.y < b.position.y : a.position.z < b.position.z;
    });
    BuildSpread(first, mid, radius);
    BuildSpread(mid, last, radius);
    return;
  }
  BuildGroup(first, last, radius, nullptr);
}

void LiquidSurface::BuildGroup(Particles first, Particles last, float radius, const LiquidVessel* vessel) {
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (auto p = first; p != last; ++p) {
    lo = {std::min(lo.x, p->position.x), std::min(lo.y, p->position.y), std::min(lo.z, p->position.z)};
    hi = {std::max(hi.x, p->position.x), std::max(hi.y, p->position.y), std::max(hi.z, p->position.z)};
  }

  // What a vessel holds: how many, their mean colour, and the level they fill it to: the
  // section's area summed up from the base until it holds their volume, or where the most of
  // them lie below if that is higher (a heap in a narrow stream, or a vessel drawn larger than
  // the particles in it).
  int held = 0;
  float mr = 0, mg = 0, mb = 0, level = 0;
  if (vessel) {
    const LiquidVessel& v = *vessel;
    heights_.clear();
    for (auto it = first; it != last; ++it) {
      const Vec3 l = v.ToLocal(it->position);
      if (it->weight < 1 || l.y < v.base || l.y > v.rim || v.InsideWall(l) < 0) continue;
      ++held;
      heights_.push_back(l.y);
      mr += it->color.r;
      mg += it->color.g;
      mb += it->color.b;
    }
    if (held > 0) {
      mr /= static_cast<float>(held);
      mg /= static_cast<float>(held);
      mb /= static_cast<float>(held);
      float volume = static_cast<float>(held) * 8 * radius * radius * radius * kPacking;
      const float step = 0.25f * kCell * radius;
      for (level = v.base; level < v.rim && volume > 0; level += step) volume -= v.AreaAt(level + 0.5f * step) * step;
      auto nth = heights_.begin() + static_cast<std::ptrdiff_t>(heights_.size() * 3 / 4);
      std::nth_element(heights_.begin(), nth, heights_.end());
      level = std::min(std::max(level, *nth + radius), v.rim);
      // The grid reaches over the whole pool, out to the glass.
      const float widest = v.Widest();
      const float top = std::min(level + 2 * kCell * radius, v.rim);
      for (int c = 0; c < 8; ++c) {
        const Vec3 w = v.origin + v.rotation * Vec3{(c & 1) ? v.halfX * widest : -v.halfX * widest,
                                                    (c & 2) ? top : v.base, (c & 4) ? v.halfZ * widest : -v.halfZ * widest};
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
      }
    }
  }

  // A grid over the particles and a margin of the kernel's reach and a cell, so that its
  // outermost points are empty and the surface closes; coarser if it would still be too large.
  const float reach = kReach * radius, reach2 = reach * reach;
  cell_ = kCell * radius;
  for (;;) {
    const float pad = reach + cell_;
    const Vec3 extent = hi - lo + Vec3{2 * pad, 2 * pad, 2 * pad};
    const double nx = std::ceil(extent.x / cell_) + 1, ny = std::ceil(extent.y / cell_) + 1,
                 nz = std::ceil(extent.z / cell_) + 1;
    if (nx * ny * nz <= kMaxPoints) {
      nx_ = static_cast<int>(nx);
      ny_ = static_cast<int>(ny);
      nz_ = static_cast<int>(nz);
      origin_ = lo - Vec3{pad, pad, pad};
      break;
    }
    cell_ *= 1.25f;
  }
  const std::size_t points = static_cast<std::size_t>(nx_) * ny_ * nz_;
  density_.assign(points, 0.0f);
  colour_.assign(points * 3, 0.0f);

  // The particles' kernels: (1 - d^2 / reach^2)^3, smooth and zero at the reach.
  const float inv = 1.0f / cell_;
  for (auto it = first; it != last; ++it) {
    const LiquidParticle& p = *it;
    const Vec3 g = (p.position - origin_) * inv;
    const float span = reach * inv;
    const int x0 = std::max(static_cast<int>(std::ceil(g.x - span)), 0),
              x1 = std::min(static_cast<int>(std::floor(g.x + span)), nx_ - 1);
    const int y0 = std::max(static_cast<int>(std::ceil(g.y - span)), 0),
              y1 = std::min(static_cast<int>(std::floor(g.y + span)), ny_ - 1);
    const int z0 = std::max(static_cast<int>(std::ceil(g.z - span)), 0),
              z1 = std::min(static_cast<int>(std::floor(g.z + span)), nz_ - 1);
    for (int z = z0; z <= z1; ++z) {
      const float dz = (static_cast<float>(z) - g.z) * cell_;
      for (int y = y0; y <= y1; ++y) {
        const float dy = (static_cast<float>(y) - g.y) * cell_;
        const float dyz = dy * dy + dz * dz;
        if (dyz >= reach2) continue;
        for (int x = x0; x <= x1; ++x) {
          const float dx = (static_cast<float>(x) - g.x) * cell_;
          const float d2 = dx * dx + dyz;
          if (d2 >= reach2) continue;
          const float t = 1 - d2 / reach2;
          const float w = t * t * t * p.weight;
          const int i = Index(x, y, z);
          density_[i] += w;
          colour_[3 * i] += w * p.color.r;
          colour_[3 * i + 1] += w * p.color.g;
          colour_[3 * i + 2] += w * p.color.b;
        }
      }
    }
  }

  // Vessels. What a vessel holds settles into a pool with a flat top: its particles' volume
  // fills the cylinder to a level, rising a little at the wall (a meniscus). Above the level
  // the particles' own bumps fade out over half the kernel's reach, so that the top reads
  // as one surface while drops falling in still show. Below the rim the field fades to
  // nothing over a cell inside the wall and the base.
  if (vessel) {
    const LiquidVessel& v = *vessel;
    const float meniscus = 0.8f * cell_, fade = 0.5f * reach, fadeFrom = level - cell_;
    const float out = std::max(v.halfX, v.halfZ) * v.Widest() + reach + cell_;
    const float bottom = v.base - reach - cell_;
    // The grid points the vessel's neighbourhood could touch: its box's corners on the grid.
    Vec3 blo{1e30f, 1e30f, 1e30f}, bhi{-1e30f, -1e30f, -1e30f};
    for (int c = 0; c < 8; ++c) {
      const Vec3 l{(c & 1) ? out : -out, (c & 2) ? v.rim : bottom, (c & 4) ? out : -out};
      const Vec3 w = v.origin + v.rotation * l;
      blo = {std::min(blo.x, w.x), std::min(blo.y, w.y), std::min(blo.z, w.z)};
      bhi = {std::max(bhi.x, w.x), std::max(bhi.y, w.y), std::max(bhi.z, w.z)};
    }
    const Vec3 a = (blo - origin_) * inv, b = (bhi - origin_) * inv;
    const int x0 = std::max(static_cast<int>(std::floor(a.x)), 0), x1 = std::min(static_cast<int>(std::ceil(b.x)), nx_ - 1);
    const int y0 = std::max(static_cast<int>(std::floor(a.y)), 0), y1 = std::min(static_cast<int>(std::ceil(b.y)), ny_ - 1);
    const int z0 = std::max(static_cast<int>(std::floor(a.z)), 0), z1 = std::min(static_cast<int>(std::ceil(b.z)), nz_ - 1);
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const Vec3 l = v.ToLocal(origin_ + Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)} * cell_);
          if (l.y > v.rim || l.y < bottom) continue;
          const float inside = v.InsideWall(l);
          if (inside < -(reach + cell_)) continue;
          const int i = Index(x, y, z);
          float* rgb = &colour_[3 * i];
          if (held > 0) {
            if (l.y > fadeFrom) {
              const float keep = 1 - Smooth01((l.y - fadeFrom) / fade);
              density_[i] *= keep;
              rgb[0] *= keep;
              rgb[1] *= keep;
              rgb[2] *= keep;
            }
            const float top = level + meniscus * Smooth01(1 - inside / (2 * cell_));
            const float pool = 2 * kIso * Smooth01((top - l.y) * inv + 0.5f);
            density_[i] += pool;
            rgb[0] += pool * mr;
            rgb[1] += pool * mg;
            rgb[2] += pool * mb;
          }
          const float keep = Smooth01(std::min(inside, l.y - v.base) * inv);
          if (keep >= 1) continue;
          density_[i] *= keep;
          rgb[0] *= keep;
          rgb[1] *= keep;
          rgb[2] *= keep;
        }
  }

  // A vertex in each cell the surface passes through.
  if (gradientStamp_.size() < points) {
    gradientStamp_.assign(points, 0);
    gradients_.resize(points);
  }
  if (++stamp_ == 0) {  // wrapped: every stamp is stale again
    std::fill(gradientStamp_.begin(), gradientStamp_.end(), 0u);
    stamp_ = 1;
  }
  const std::size_t firstVertex = vertices_.size();
  vertexCell_.clear();
  const int cx = nx_ - 1, cy = ny_ - 1, cz = nz_ - 1;
  cellVertex_.assign(static_cast<std::size_t>(cx) * cy * cz, -1);
  auto cellIndex = [&](int x, int y, int z) { return (z * cy + y) * cx + x; };
  // Whether each row of grid points (along x) has points on both sides of the level: a row of
  // cells whose four rows of corners all lie on one side (the air above, the margins, deep in a
  // pool) holds no surface and is passed over.
  rowSides_.resize(static_cast<std::size_t>(ny_) * nz_);
  for (int z = 0; z < nz_; ++z)
    for (int y = 0; y < ny_; ++y) {
      const float* row = &density_[static_cast<std::size_t>(Index(0, y, z))];
      std::uint8_t sides = 0;
      for (int x = 0; x < nx_; ++x) sides |= row[x] > kIso ? 2 : 1;
      rowSides_[static_cast<std::size_t>(z) * ny_ + y] = sides;
    }
  for (int z = 0; z < cz; ++z)
    for (int y = 0; y < cy; ++y) {
      const std::size_t r = static_cast<std::size_t>(z) * ny_ + y, up = r + static_cast<std::size_t>(ny_);
      if ((rowSides_[r] | rowSides_[r + 1] | rowSides_[up] | rowSides_[up + 1]) != 3) continue;
      for (int x = 0; x < cx; ++x) {
        float d[8];
        int inside = 0;
        for (int c = 0; c < 8; ++c) {
          d[c] = density_[Index(x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1))];
          inside += d[c] > kIso;
        }
        if (inside == 0 || inside == 8) continue;
        Vec3 sum{};
        int crossings = 0;
        for (const auto& e : kEdges) {
          const float a = d[e[0]], b = d[e[1]];
          if ((a > kIso) == (b > kIso)) continue;
          const float t = (kIso - a) / (b - a);
          const Vec3 pa{static_cast<float>(e[0] & 1), static_cast<float>((e[0] >> 1) & 1), static_cast<float>((e[0] >> 2) & 1)};
          const Vec3 pb{static_cast<float>(e[1] & 1), static_cast<float>((e[1] >> 1) & 1), static_cast<float>((e[1] >> 2) & 1)};
          sum += pa + (pb - pa) * t;
          ++crossings;
        }
        const Vec3 f = sum / static_cast<float>(crossings);
        // Normal and colour: the corners' gradients and colours, weighted trilinearly.
        Vec3 grad{};
        float weight = 0, r = 0, g = 0, bl = 0;
        for (int c = 0; c < 8; ++c) {
          const int ix = x + (c & 1), iy = y + ((c >> 1) & 1), iz = z + ((c >> 2) & 1);
          const float w = ((c & 1) ? f.x : 1 - f.x) * (((c >> 1) & 1) ? f.y : 1 - f.y) * (((c >> 2) & 1) ? f.z : 1 - f.z);
          const int i = Index(ix, iy, iz);
          // Each point's gradient once a build: up to eight surface cells share it.
          const auto at = static_cast<std::size_t>(i);
          if (gradientStamp_[at] != stamp_) {
            gradients_[at] = Gradient(ix, iy, iz);
            gradientStamp_[at] = stamp_;
          }
          grad += gradients_[at] * w;
          weight += density_[i] * w;
          r += colour_[3 * i] * w;
          g += colour_[3 * i + 1] * w;
          bl += colour_[3 * i + 2] * w;
        }
        const float len = grad.Length();
        const Vec3 n = len > 1e-12f ? grad * (-1.0f / len) : Vec3{0, 1, 0};
        const Color col = weight > 1e-9f ? Color{r / weight, g / weight, bl / weight, 1} : Color{1, 1, 1, 1};
        const auto self = static_cast<std::uint32_t>(vertices_.size());
        cellVertex_[cellIndex(x, y, z)] = static_cast<std::int32_t>(self);
        vertexCell_.push_back(cellIndex(x, y, z));
        vertices_.push_back({origin_ + (Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)} + f) * cell_, n, col});

        // A quad across each of the three grid edges from this cell's lowest corner that the
        // surface crosses, joining the four cells around the edge (this one and three made
        // before it); it faces away from the dense end.
        const int c[3] = {x, y, z};
        for (int axis = 0; axis < 3; ++axis) {
          const int u = (axis + 1) % 3, w = (axis + 2) % 3;  // u x w = axis
          if (c[u] < 1 || c[w] < 1) continue;
          const bool in0 = d[0] > kIso, in1 = d[1 << axis] > kIso;
          if (in0 == in1) continue;
          // The four cells, counter-clockwise about the axis: (-1,-1), (0,-1), (0,0), (-1,0) in (u, w).
          static constexpr int du[4] = {-1, 0, 0, -1}, dw[4] = {-1, -1, 0, 0};
          std::uint32_t v[4];
          bool ok = true;
          for (int k = 0; k < 4 && ok; ++k) {
            int q[3] = {x, y, z};
            q[u] += du[k];
            q[w] += dw[k];
            const std::int32_t vi = cellVertex_[cellIndex(q[0], q[1], q[2])];
            ok = vi >= 0;
            v[k] = static_cast<std::uint32_t>(vi);
          }
          if (!ok) continue;
          // Counter-clockwise about +axis faces +axis (right-handed); the meshes' front faces
          // wind the other way, so a surface facing +axis (dense at the lower end) is reversed.
          if (in0)
            indices_.insert(indices_.end(), {v[0], v[3], v[2], v[0], v[2], v[1]});
          else
            indices_.insert(indices_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
      }
    }

  // Relaxed towards the mean of the face-neighbouring cells' vertices: the beads of a heap of
  // particles even out into one surface. Each vertex stays a blend of points inside the
  // vessel, which is convex, so it stays inside too.
  for (int pass = 0; pass < kRelaxPasses; ++pass) {
    relaxed_.resize(vertices_.size());
    for (std::size_t vi = firstVertex; vi < vertices_.size(); ++vi) {
      const int ci = vertexCell_[vi - firstVertex];
      const int x = ci % cx, y = (ci / cx) % cy, z = ci / (cx * cy);
      Vec3 sum{};
      int count = 0;
      auto add = [&](bool inGrid, int neighbour) {
        if (!inGrid) return;
        const std::int32_t ni = cellVertex_[static_cast<std::size_t>(neighbour)];
        if (ni < 0) return;
        sum += vertices_[static_cast<std::size_t>(ni)].position;
        ++count;
      };
      add(x > 0, ci - 1);
      add(x + 1 < cx, ci + 1);
      add(y > 0, ci - cx);
      add(y + 1 < cy, ci + cx);
      add(z > 0, ci - cx * cy);
      add(z + 1 < cz, ci + cx * cy);
      const Vec3 p = vertices_[vi].position;
      relaxed_[vi] = count > 0 ? p + (sum / static_cast<float>(count) - p) * kRelax : p;
    }
    for (std::size_t i = firstVertex; i < vertices_.size(); ++i) vertices_[i].position = relaxed_[i];
  }

}

}  // namespace render
