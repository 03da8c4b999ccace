#pragma once
// Registers the scene services for content: camera views and their manager, bottle poses'
// manager, the fog, light, emitter and environment behaviours, and the engine's camera,
// physics and fluid-renderer components they stand on.

#include "engine/content/TypeRegistry.h"

namespace game {
void RegisterSceneServiceTypes(engine::TypeRegistry& registry);
}
