#pragma once
// Procedural meshes, built on the CPU from an engine::Mesh description (see
// engine/render/RenderData.h): box, sphere, cylinder, capsule, cone and lathe, centred on the
// origin at their size. No GL here, so the shapes can be checked in tests.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderData.h"

namespace render {

struct Vertex {
  engine::Vec3 position;
  engine::Vec3 normal;
  engine::Vec2 uv;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
  // Open shapes (a lathe whose profile does not close) show their inside too.
  bool doubleSided = false;
  engine::Vec3 boundsMin{}, boundsMax{};
};

// What a mesh description asks for, as a value (shape names are case-insensitive).
struct MeshShape {
  std::string shape = "box";
  engine::Vec3 size = engine::Vec3::One();
  std::vector<engine::Vec2> profile;
  int segments = 0;
  float bevel = 0;  // corner rounding of a flat-sided section, 0 to 1

  static MeshShape Of(const engine::Mesh& mesh);
  // Of into this shape, keeping its buffers (no allocation once they are big enough).
  void Assign(const engine::Mesh& mesh);
  // A key that is equal for equal shapes, for caches; AppendKey adds it to `out`.
  std::string Key() const;
  void AppendKey(std::string& out) const;
  bool Known() const;
};

// The mesh of a shape; an unknown shape name gives a box (the caller warns).
MeshData BuildMesh(const MeshShape& shape);

// The profile a lathe without one is turned from: a plain bottle (base, shoulder, neck).
const std::vector<engine::Vec2>& DefaultLatheProfile();

}  // namespace render
