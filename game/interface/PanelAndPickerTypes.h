#pragma once
// Registers for content the fading panels, the level-complete screen and its confetti, the
// bottle pick and the label pick, and the methods content may bind to their buttons.

#include "engine/content/TypeRegistry.h"

namespace game {
void RegisterPanelAndPickerTypes(engine::TypeRegistry& registry);
}
