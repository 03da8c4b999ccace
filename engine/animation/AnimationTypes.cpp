/*
 * Enters one record type and three component types in the given registry; the strings are the
 * names they are registered under, so renaming one changes that name.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

void RegisterAnimationTypes(TypeRegistry& r) {
  r.RegisterRecord<AnimatorController>("AnimatorController");
  r.RegisterComponent<Animator>("Animator");
  r.RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  r.RegisterComponent<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
