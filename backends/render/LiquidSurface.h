#pragma once
// The liquid's surface, built on the CPU each frame from its particles (no GL, so it can be
// checked in tests).
//
// Every particle adds a smooth bump (a kernel reaching kReach particle radii) to a density field
// on a grid over the particles' box; the surface is where the field crosses kIso, polygonised by
// surface nets (one vertex per grid cell the surface passes through, placed at the mean of its
// edge crossings, then relaxed towards its neighbours a little so that a heap of particles
// settles into a flat-ish top). Normals come from the field's gradient, so the surface shades
// smoothly; colours are the particles' colours carried by the same kernel.
//
// A vessel (a cup's inner volume) gathers the particles it holds into a pool with a flat top
// and a slight meniscus, filled to the level their volume reaches, and holds the field inside
// its wall and above its base below its rim: the liquid in a bottle never shows through the
// glass however the particles bulge. Above the rim, and away from the wall, the field is left
// alone (the stream pouring in).
//
// The buffers are kept from frame to frame: once they have grown to a scene's size, Build does
// not touch the heap.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace render {

struct LiquidParticle {
  engine::Vec3 position;
  engine::Color color;
  // How much it adds to the field. Below 1: a sample drawn along a moving drop's path (so that
  // a stream reads as one), which does not count towards what a vessel holds.
  float weight = 1;
};

// The inside of a vessel in its own frame (origin on the axis, +Y up the axis), from `base` to
// `rim` along the axis. Its section is a rounded shape of half widths `halfX` by `halfZ`: round
// for a `squareness` of 2, a square with rounded corners for larger even numbers (the exponent
// of the section's norm); up the axis the half widths follow `profile` (points of height and width
// fraction, heights rising; none: straight sides).
struct LiquidVessel {
  engine::Vec3 origin;
  engine::Quat rotation;
  float halfX = 0, halfZ = 0, base = 0, rim = 0;
  int squareness = 2;
  static constexpr int kMaxProfile = 16;
  engine::Vec2 profile[kMaxProfile] = {};
  int profilePoints = 0;

  engine::Vec3 ToLocal(engine::Vec3 world) const { return rotation.Conjugate() * (world - origin); }
  // The width fraction at a height of the vessel's frame.
  float WidthAt(float y) const;
  // How far a point of the vessel's frame lies inside its side wall (negative outside), roughly
  // in metres; the base and rim are not counted.
  float InsideWall(engine::Vec3 local) const;
  // The largest width fraction.
  float Widest() const;
  // The section's area at a height.
  float AreaAt(float y) const;
};

struct LiquidVertex {
  engine::Vec3 position, normal;
  engine::Color color;
};

class LiquidSurface {
 public:
  static constexpr float kReach = 2.4f;  // kernel support, in particle radii
  static constexpr float kIso = 0.3f;    // the surface's level of the summed kernels
  static constexpr float kCell = 0.75f;  // grid step, in particle radii
  // A settled particle's share of a pool's volume, in cubes of its diameter.
  static constexpr float kPacking = 1.6f;
  static constexpr int kMaxPoints = 96 * 96 * 96;  // a grid coarsens beyond this
  static constexpr int kSplitPoints = 40000;       // particles spread wider split into groups

  // Builds the surface of `particles` of `radius` (those not finite are left out), kept inside
  // `vessels`. An empty list, a radius of zero or below, or one that is not a number, gives an
  // empty surface and frees the buffers kept for the last one.
  void Build(const std::vector<LiquidParticle>& particles, float radius, const std::vector<LiquidVessel>& vessels);

  const std::vector<LiquidVertex>& vertices() const { return vertices_; }
  // Triangles; seen from outside, the same winding as the procedural meshes' front faces.
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  bool empty() const { return indices_.empty(); }
  float cell() const { return cell_; }

 private:
  using Particles = std::vector<LiquidParticle>::iterator;
  void Release();
  void BuildSpread(Particles first, Particles last, float radius);
  void BuildGroup(Particles first, Particles last, float radius, const LiquidVessel* vessel);
  int Index(int x, int y, int z) const { return (z * ny_ + y) * nx_ + x; }
  engine::Vec3 Gradient(int x, int y, int z) const;

  int nx_ = 0, ny_ = 0, nz_ = 0;
  float cell_ = 0;
  engine::Vec3 origin_{};
  std::vector<float> density_;
  std::vector<float> colour_;  // r, g, b per grid point, weighted by the kernel
  std::vector<std::int32_t> cellVertex_;
  std::vector<int> vertexCell_;  // the cell of each of a group's vertices
  std::vector<engine::Vec3> relaxed_;
  std::vector<float> heights_;
  std::vector<std::uint8_t> rowSides_;  // per row of grid points: 1 some at or under the level, 2 some over
  // The field's gradient at grid points, each taken when first needed in a build: valid where
  // gradientStamp_ holds this build's stamp_.
  std::vector<engine::Vec3> gradients_;
  std::vector<std::uint32_t> gradientStamp_;
  std::uint32_t stamp_ = 0;
  std::vector<LiquidParticle> work_;
  std::vector<LiquidVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace render
