#pragma once
// How the particles of the ParticleSystem on the same object are drawn: an ordered list of
// materials (for example the particles' own material first, then a trail or line material).
// Plain data that a renderer backend reads; game code may swap in its own material instances.

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/Shared.h"
#include "engine/render/RenderData.h"

namespace engine {

class ParticleSystemRenderer : public Component {
 public:
  List<Shared<Material>> materials;
  bool enabled = true;
  void VisitFields(FieldVisitor& v) override {
    v("materials", materials);
    v("enabled", enabled);
  }
};

}  // namespace engine
