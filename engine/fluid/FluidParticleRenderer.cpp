/*
 * Passes the emitter's particles on through a chain of checks: a zero radius empties the
 * positions, and empty positions empty the velocities.
 */
#include "engine/fluid/FluidParticleRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

Ref<FluidEmitter> FluidParticleRenderer::emitter() const {
  // Looked up again while empty, so an emitter added later is found.
  if (!emitter_) emitter_ = GetComponent<FluidEmitter>();
  return emitter_;
}

float FluidParticleRenderer::BaseRadius() const {
  if (auto e = emitter()) return e->particleRadius;
  return FluidEmitter::kDefaultRadius;
}

float FluidParticleRenderer::DrawnRadius() const {
  // Written so that a NaN scale also draws nothing.
  if (!(radiusScale > 0)) return 0;
  float r = BaseRadius() * radiusScale;
  // A product that overflows to infinity, or a negative particle radius, gives 0 too.
  return std::isfinite(r) && r > 0 ? r : 0.0f;
}

std::span<const Vec3> FluidParticleRenderer::Positions() const {
  if (!isActiveAndEnabled() || DrawnRadius() <= 0) return {};
  if (auto e = emitter()) return e->positions();
  return {};
}

std::span<const Vec3> FluidParticleRenderer::Velocities() const {
  const std::span<const Vec3> positions = Positions();
  if (positions.empty()) return {};
  if (auto e = emitter())
    if (e->velocities().size() == positions.size()) return e->velocities();
  // Counts that differ give nothing, so one index fits both spans.
  return {};
}

}  // namespace engine
