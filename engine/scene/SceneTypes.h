#pragma once
// Registers the scene and physics components (camera, bodies, colliders) for content.

#include "engine/content/TypeRegistry.h"

namespace engine {
void RegisterSceneTypes(TypeRegistry& registry);
}
