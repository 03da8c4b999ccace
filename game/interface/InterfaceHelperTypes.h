#pragma once
// Registers for content the interface helpers: the typewriter and the hovering text, the banner,
// the button bounce, the container resizers and their manager, and the tutorial hand, with the
// methods content may bind to buttons.

#include "engine/content/TypeRegistry.h"

namespace game {
void RegisterInterfaceHelperTypes(engine::TypeRegistry& registry);
}
