#pragma once
// The camera's fluid renderer and the light's shadow-map component: each draws (or casts the
// shadows of) the particle renderers it is handed, as a whole array that callers replace.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fluid/FluidParticleRenderer.h"

namespace engine {

using FluidRendererArray = std::vector<Ref<FluidParticleRenderer>>;

class CameraFluidRenderer : public Behaviour {
 public:
  FluidRendererArray particleRenderers;
};

class FluidShadowMap : public Behaviour {
 public:
  FluidRendererArray particleRenderers;
};

}  // namespace engine
