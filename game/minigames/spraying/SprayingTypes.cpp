/*
 * Fills the type registry with the component types of the spraying game, each under a string key
 * by which it can be looked up.
 */
#include "minigames/spraying/SprayingTypes.h"

#include "engine/particles/ParticleSystemRenderer.h"
#include "minigames/reactions/ArmReaction.h"
#include "minigames/reactions/ChestReaction.h"
#include "minigames/reactions/ReactionParticlesController.h"
#include "minigames/spraying/Perfume.h"
#include "minigames/spraying/PerfumeSprayController.h"

namespace game {

void RegisterSprayingTypes(engine::TypeRegistry& r) {
  // Left as it is when the engine's particle types register it themselves.
  if (!r.FindComponent("ParticleSystemRenderer"))
    r.RegisterComponent<engine::ParticleSystemRenderer>("ParticleSystemRenderer");
  // These strings are the lookup keys and do not follow the C++ class names, so renaming a class
  // leaves its key as it was.
  r.RegisterComponent<Perfume>("Perfume");
  r.RegisterComponent<PerfumeSprayController>("PerfumeSprayController");
  r.RegisterComponent<ReactionParticlesController>("ReactionParticlesController");
  r.RegisterComponent<ArmReaction>("ArmReaction");
  r.RegisterComponent<ChestReaction>("ChestReaction");
}

}  // namespace game
