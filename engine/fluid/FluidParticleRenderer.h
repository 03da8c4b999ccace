#pragma once
// Draws the liquid particles of one fluid emitter, in a colour and at a radius scale.
//
// The renderer reads the FluidEmitter on its own object. What it draws: that emitter's particle
// positions, each a sphere of DrawnRadius() = the emitter's particle radius x radiusScale. A
// radiusScale of zero or below (or not a number) draws nothing, as does a renderer that is not
// active and enabled or an object without an emitter. The camera's fluid renderer and the light's
// shadow map read these through Positions() and DrawnRadius().

#include <span>

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/fluid/FluidEmitter.h"

namespace engine {

class FluidParticleRenderer : public Behaviour {
 public:
  Color particleColor = {0.8f, 0.5f, 0.7f, 1.0f};
  float radiusScale = 1.0f;
  void VisitFields(FieldVisitor& v) override {
    v("particleColor", particleColor);
    v("radiusScale", radiusScale);
  }

  // The emitter on the same object, or an empty handle.
  Ref<FluidEmitter> emitter() const;
  // The emitter's particle radius (FluidEmitter's default radius when there is no emitter).
  float BaseRadius() const;
  // BaseRadius() x radiusScale; 0 when radiusScale is zero or below.
  float DrawnRadius() const;
  // The particle positions drawn this frame; empty when nothing is drawn (see above). The view
  // stays valid until the next fluid step.
  std::span<const Vec3> Positions() const;
  int DrawnCount() const { return static_cast<int>(Positions().size()); }
  // The velocities of those particles, one for each (empty when nothing is drawn).
  std::span<const Vec3> Velocities() const;

 private:
  mutable Ref<FluidEmitter> emitter_;  // cached lookup
};

}  // namespace engine
