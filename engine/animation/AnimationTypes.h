#pragma once
// Registers the animation and particle types content may name: AnimatorController (record),
// Animator, SkinnedMeshRenderer and ParticleSystem (components).

#include "engine/content/TypeRegistry.h"

namespace engine {
void RegisterAnimationTypes(TypeRegistry& registry);
}
