#pragma once
#include "engine/content/TypeRegistry.h"

namespace game {
// Registers the sound cues and the settings menu that content may name.
void RegisterAudioTypes(engine::TypeRegistry& registry);
}  // namespace game
