/*
 * Registers the perfume bottle, its spray controller and the reactions to the spray, plus the
 * engine's particle renderer if it is still absent.
 */
#include "_game/Scripts/Spraying/SprayingTypes.h"

#include "_game/Scripts/Reactions/ArmReaction.h"
#include "_game/Scripts/Reactions/ChestReaction.h"
#include "_game/Scripts/Reactions/ReactionParticlesController.h"
#include "_game/Scripts/Spraying/Perfume.h"
#include "_game/Scripts/Spraying/PerfumeSprayController.h"
#include "engine/particles/ParticleSystemRenderer.h"

namespace game {

// The lookup sees only earlier registrations, so this has to run after any engine call that may
// add ParticleSystemRenderer; RegisterGameTypes calls it last.
void RegisterSprayingTypes(engine::TypeRegistry& r) {
  // Left as it is when the engine's particle types register it themselves.
  if (!r.FindComponent("ParticleSystemRenderer"))
    r.RegisterComponent<engine::ParticleSystemRenderer>("ParticleSystemRenderer");
  r.RegisterComponent<Perfume>("Perfume");
  r.RegisterComponent<PerfumeSprayController>("PerfumeSprayController");
  r.RegisterComponent<ReactionParticlesController>("ReactionParticlesController");
  r.RegisterComponent<ArmReaction>("ArmReaction");
  r.RegisterComponent<ChestReaction>("ChestReaction");
}

}  // namespace game
