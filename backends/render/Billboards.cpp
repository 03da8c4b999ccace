/*
 * Walks a particle system's parallel arrays once, appending quads to the caller's list and summing
 * their centres; nothing is kept between calls.
 */
#include "render/Billboards.h"

#include <algorithm>
#include <cmath>

#include "engine/particles/ParticleSystem.h"

namespace render {

using engine::Color;
using engine::Vec3;

Vec3 AppendParticleBillboards(const engine::ParticleSystem& ps, Color tint, bool trail, std::vector<Billboard>& out) {
  const auto& pos = ps.positions();
  const auto& vel = ps.velocities();
  const auto& colors = ps.colors();
  const auto& sizes = ps.sizes();
  const auto& ages = ps.ages();
  const auto& lives = ps.lifetimes();
  constexpr int kTrailSteps = 3;
  constexpr float kTrailSpacing = 0.025f;  // seconds of travel between trail copies
  Vec3 centre{};
  for (std::size_t i = 0; i < pos.size(); ++i) {
    // The other arrays may be shorter than the positions: missing entries get defaults, and a
    // lifetime of zero or less becomes 1 so that the division below holds.
    const float life = i < lives.size() && lives[i] > 0 ? lives[i] : 1.0f;
    const float age = i < ages.size() ? ages[i] : 0.0f;
    const float t = std::clamp(age / life, 0.0f, 1.0f);
    // Opacity starts at 0.3, is full from t = 0.07 to 0.67, and is down to half at t = 0.835.
    const float fade = std::clamp((1 - t) / 0.33f, 0.0f, 1.0f) * std::clamp(t / 0.1f + 0.3f, 0.0f, 1.0f);
    const Color c = i < colors.size() ? colors[i] : Color::White();
    const float size = i < sizes.size() ? sizes[i] : 0.05f;
    // One NaN or infinite term makes the whole sum non-finite; such a particle would also spoil
    // the returned sum.
    if (!std::isfinite(pos[i].x + pos[i].y + pos[i].z + size)) continue;
    const Color rgb{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * fade};
    if (!trail) {
      out.push_back({pos[i].x, pos[i].y, pos[i].z, size, rgb.r, rgb.g, rgb.b, rgb.a});
      centre += pos[i];
      continue;
    }
    const Vec3 v = i < vel.size() ? vel[i] : Vec3{};
    // Without a usable velocity the copies would pile up on the particle itself, so it leaves no
    // trail.
    if (!std::isfinite(v.x + v.y + v.z) || v.Length() < 1e-4f) continue;
    for (int k = 1; k <= kTrailSteps; ++k) {
      const Vec3 at = pos[i] - v * (kTrailSpacing * static_cast<float>(k));
      // Steps 1, 2 and 3 give shares 0.75, 0.5 and 0.25: sizes of 0.7, 0.6 and 0.5, and opacities
      // of 0.45, 0.3 and 0.15 of the particle's.
      const float share = 1.0f - static_cast<float>(k) / (kTrailSteps + 1);
      out.push_back({at.x, at.y, at.z, size * (0.4f + 0.4f * share), rgb.r, rgb.g, rgb.b, rgb.a * share * 0.6f});
      centre += at;
    }
  }
  return centre;
}

}  // namespace render
