#pragma once
// A half-line in world space: an origin and a unit direction.

#include "engine/core/Math.h"

namespace engine {

struct Ray {
  Vec3 origin{};
  Vec3 direction{0, 0, 1};

  Ray() = default;
  // The direction is normalised; a zero direction stays zero and hits nothing.
  Ray(Vec3 o, Vec3 d) : origin(o), direction(d.Normalized()) {}
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
