#pragma once
#include "engine/content/TypeRegistry.h"

namespace game {
// Registers every component and record type that content may name.
void RegisterGameTypes(engine::TypeRegistry& registry);
}  // namespace game
