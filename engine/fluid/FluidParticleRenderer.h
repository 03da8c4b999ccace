#pragma once
// Draws the liquid particles of one fluid emitter, in a colour and at a radius scale.

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class FluidParticleRenderer : public Behaviour {
 public:
  Color particleColor = {0.8f, 0.5f, 0.7f, 1.0f};
  float radiusScale = 1.0f;
  void VisitFields(FieldVisitor& v) override {
    v("particleColor", particleColor);
    v("radiusScale", radiusScale);
  }
};

}  // namespace engine
