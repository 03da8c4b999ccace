#pragma once
#include "engine/content/TypeRegistry.h"

namespace game {
// The perfume bottle, its spray, the spray reactions and their effects, with the particle
// renderer the mist is drawn by.
void RegisterSprayingTypes(engine::TypeRegistry& registry);
}  // namespace game
