#pragma once
// Registers the fluid components (emitter, particle renderer, colliders) under the names content
// uses for them.

namespace engine {

class TypeRegistry;

void RegisterFluidTypes(TypeRegistry& registry);

}  // namespace engine
