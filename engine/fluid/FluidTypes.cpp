/*
 * Ties each concrete fluid component class to a string key in the type registry; the keys are
 * separate literals, so renaming a class in C++ does not by itself change the name content must
 * use.
 */
#include "engine/fluid/FluidTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/fluid/FluidColliders.h"
#include "engine/fluid/FluidEmitter.h"
#include "engine/fluid/FluidParticleRenderer.h"

namespace engine {

void RegisterFluidTypes(TypeRegistry& r) {
  r.RegisterComponent<FluidEmitter>("FluidEmitter");
  r.RegisterComponent<FluidParticleRenderer>("FluidParticleRenderer");
  r.RegisterComponent<FluidColliderPlane>("FluidColliderPlane");
  r.RegisterComponent<FluidColliderBox>("FluidColliderBox");
  r.RegisterComponent<FluidColliderSphere>("FluidColliderSphere");
  r.RegisterComponent<FluidColliderFunnel>("FluidColliderFunnel");
  r.RegisterComponent<FluidColliderCup>("FluidColliderCup");
}

}  // namespace engine
