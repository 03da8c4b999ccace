#pragma once
// Camera-facing quads of the scene renderer's particles and liquid, one per instance, built on
// the CPU from a particle system: each particle grows in over the first tenth of its life and
// fades out over the last third; a trail is three fainter, smaller copies behind a moving
// particle along its velocity (the streaks of a spray). No GL here, so tests can check them.

#include <vector>

#include "engine/core/Math.h"

namespace engine {
class ParticleSystem;
}

namespace render {

struct Billboard {
  float x, y, z, size;
  float r, g, b, a;
};

// Appends the billboards of `ps`'s live particles, tinted, as trails with `trail`; returns the
// sum of their centres (for sorting the batch by depth).
engine::Vec3 AppendParticleBillboards(const engine::ParticleSystem& ps, engine::Color tint, bool trail,
                                      std::vector<Billboard>& out);

}  // namespace render
