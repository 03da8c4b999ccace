#pragma once
#include "engine/content/TypeRegistry.h"

namespace game {
// Registers the haptic behaviours (HapticUtility, TestTapticQuor) that content may name.
void RegisterHapticTypes(engine::TypeRegistry& registry);
}  // namespace game
