#pragma once
#include "engine/content/TypeRegistry.h"

namespace game {
// Registers the flavour pick's behaviours (manager and bottles) and the customer request panel's
// (panel and flavour icon).
void RegisterFlavorPickTypes(engine::TypeRegistry& registry);
}  // namespace game
