#pragma once
// Registers the character types content may name: the animation and particle components of the
// engine, the expression records, and the face, woman, man, ring box and facade behaviours.

#include "engine/content/TypeRegistry.h"

namespace game {
void RegisterCharacterTypes(engine::TypeRegistry& registry);
}
